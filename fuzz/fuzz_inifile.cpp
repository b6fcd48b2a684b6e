// SPDX-License-Identifier: GPL-3.0-or-later
// INI files. Any file is read as a plain reference reading of the profile rules reads it;
// after writes of arbitrary values under arbitrary sections and keys (those a line can
// name), each reads back what was written, the saved file reads back the same entries,
// every line that was not written to stays in its order, and a file whose values did not
// change is not touched.
//
// Input: the file's bytes, then n bytes that describe the writes, then the byte n.

#include "FuzzSupport.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <map>

namespace {

const QString Missing = QStringLiteral("\x01missing");

// In memory where the system has a RAM folder: the harness writes a file per input.
QString FileName() {
    static const QTemporaryDir dir((QDir(QStringLiteral("/dev/shm")).exists()
                                        ? QStringLiteral("/dev/shm")
                                        : QDir::tempPath()) +
                                   QStringLiteral("/telyolu-fuzz-ini-XXXXXX"));
    static const QString name = dir.filePath(QStringLiteral("fuzz.ini"));
    FUZZ_CHECK(dir.isValid());
    return name;
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView Trimmed(QStringView s) {
    while (!s.isEmpty() && IsBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && IsBlank(s.back()))
        s.chop(1);
    return s;
}

QString Folded(QStringView s) {
    return Trimmed(s).toString().toCaseFolded();
}

int HexDigit(QChar c) {
    const int value = QStringLiteral("0123456789ABCDEF").indexOf(c, 0, Qt::CaseInsensitive);
    return c.unicode() < 0x80 ? value : -1;
}

// A value as it stands on a line (see the escaped form in IniFile.h).
QString ReferenceDecode(const QString& raw) {
    if (raw.size() < 2 || !raw.startsWith(u'"') || !raw.endsWith(u'"'))
        return raw;
    const QString body = raw.mid(1, raw.size() - 2);
    const QHash<QChar, QChar> simple{
        {u'\\', u'\\'}, {u'"', u'"'}, {u'r', u'\r'}, {u'n', u'\n'}, {u't', u'\t'}};
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar next = i + 1 < body.size() ? body[i + 1] : QChar();
        if (body[i] == u'\\' && simple.contains(next)) {
            out += simple[next];
            ++i;
        } else if (body[i] == u'\\' && next == u'x' && i + 3 < body.size() &&
                   HexDigit(body[i + 2]) >= 0 && HexDigit(body[i + 3]) >= 0) {
            out += QChar(char16_t(HexDigit(body[i + 2]) * 16 + HexDigit(body[i + 3])));
            i += 3;
        } else {
            out += body[i];
        }
    }
    return out;
}

QString DecodeFile(QByteArray bytes) {
    while (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? AnsiCodePage().ToUnicode(bytes) : text;
}

// The lines of a file as the reader sees them: split at LF, one CR before it dropped.
QStringList Lines(const QByteArray& bytes) {
    QStringList lines = DecodeFile(bytes).split(u'\n');
    if (lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

using TEntries = std::map<std::pair<QString, QString>, QString>; // folded section and key

struct TReading {
    QStringList Lines;
    QSet<QString> Sections;
    TEntries Entries;
    QHash<int, std::pair<QString, QString>> EntryLines; // line -> the entry it holds
};

TReading ReferenceRead(const QByteArray& bytes) {
    TReading r;
    r.Lines = Lines(bytes);
    std::optional<QString> section; // none before the first header and in repeated sections
    for (int i = 0; i < r.Lines.size(); ++i) {
        const QString& line = r.Lines[i];
        const QStringView t = Trimmed(line);
        if (t.startsWith(u'[')) {
            const QStringView name = t.mid(1).left(t.mid(1).indexOf(u']'));
            const QString folded = Folded(name);
            section = r.Sections.contains(folded) ? std::nullopt : std::optional(folded);
            r.Sections.insert(folded);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!section || t.isEmpty() || t.front() == u';' || t.front() == u'#' || eq < 0)
            continue;
        const std::pair<QString, QString> entry{*section, Folded(QStringView(line).left(eq))};
        if (entry.second.isEmpty() || r.Entries.count(entry))
            continue;
        r.Entries[entry] = ReferenceDecode(Trimmed(QStringView(line).mid(eq + 1)).toString());
        r.EntryLines[i] = entry;
    }
    return r;
}

// Names a line can hold: no line break; a section without "]"; a key without "=", not
// empty and not starting as a comment or a header does.
bool Representable(const QString& section, const QString& key) {
    const QStringView k = Trimmed(key);
    return !section.contains(u'\r') && !section.contains(u'\n') && !section.contains(u']') &&
           !key.contains(u'\r') && !key.contains(u'\n') && !key.contains(u'=') && !k.isEmpty() &&
           !k.startsWith(u';') && !k.startsWith(u'#') && !k.startsWith(u'[');
}

QString ConsumeName(FuzzedDataProvider& data) {
    static const QString Known[] = {QStringLiteral("Genel"),     QStringLiteral("GENEL"),
                                    QStringLiteral(" Durum\t"),  QStringLiteral("Component"),
                                    QStringLiteral("formWidth"), QStringLiteral("EditXData1"),
                                    QStringLiteral("İsim"),      QStringLiteral("a")};
    if (data.ConsumeBool())
        return Known[data.ConsumeIntegralInRange<size_t>(0, std::size(Known) - 1)];
    return ConsumeText(data, 12, true);
}

struct TWrite {
    QString Section;
    QString Key;
    QString Value;
    std::optional<int> Integer;
};

std::vector<TWrite> ConsumeWrites(FuzzedDataProvider& data) {
    std::vector<TWrite> writes(data.ConsumeIntegralInRange(0, 6));
    for (TWrite& w : writes) {
        w.Section = ConsumeName(data);
        w.Key = ConsumeName(data);
        if (data.ConsumeBool()) {
            w.Integer = data.ConsumeIntegral<int>();
            w.Value = QString::number(*w.Integer);
        } else {
            w.Value = ConsumeText(data, 48, true);
        }
    }
    return writes;
}

void CheckReads(const TIniFile& ini, const TReading& expected) {
    for (const auto& [entry, value] : expected.Entries) {
        FUZZ_CHECK_EQUAL(ini.ReadString(entry.first, entry.second, Missing), value);
        FUZZ_CHECK(ini.ValueExists(entry.first, entry.second));
        FUZZ_CHECK(ini.ReadInteger(entry.first, entry.second, 7) == TryStrToInt(value).value_or(7));
    }
    for (const QString& section : expected.Sections)
        FUZZ_CHECK(ini.SectionExists(section));
}

// Names that may or may not be there: what is not there reads as the default.
void CheckLookups(const TIniFile& ini, const TReading& expected, FuzzedDataProvider& ops) {
    for (int i = 0; i < 2; ++i) {
        const QString section = ConsumeName(ops);
        const QString key = ConsumeName(ops);
        const auto found = expected.Entries.find({Folded(section), Folded(key)});
        const bool present = found != expected.Entries.end();
        FUZZ_CHECK_EQUAL(ini.ReadString(section, key, Missing), present ? found->second : Missing);
        FUZZ_CHECK(ini.ValueExists(section, key) == present);
        FUZZ_CHECK(ini.SectionExists(section) == expected.Sections.contains(Folded(section)));
    }
}

// Every line not written to is still there, in its order.
void CheckUntouchedLinesStay(const TReading& before, const QStringList& after,
                             const QSet<std::pair<QString, QString>>& written) {
    qsizetype at = 0;
    for (int i = 0; i < before.Lines.size(); ++i) {
        if (before.EntryLines.contains(i) && written.contains(before.EntryLines[i]))
            continue;
        while (at < after.size() && after[at] != before.Lines[i])
            ++at;
        if (at == after.size())
            std::fprintf(stderr, "line %d gone: %s\n", i, Shown(before.Lines[i]).constData());
        FUZZ_CHECK(at < after.size());
        ++at;
    }
}

QByteArray FileBytes() {
    QFile file(FileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void RunCase(const QByteArray& fileBytes, FuzzedDataProvider& ops) {
    {
        QFile file(FileName());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(fileBytes) == fileBytes.size());
    }
    TIniFile ini(FileName());
    const TReading before = ReferenceRead(fileBytes);
    CheckReads(ini, before);

    TReading expected = before;
    QSet<std::pair<QString, QString>> written;
    bool changed = false;
    for (const TWrite& w : ConsumeWrites(ops)) {
        if (!Representable(w.Section, w.Key))
            continue;
        const std::pair<QString, QString> entry{Folded(w.Section), Folded(w.Key)};
        const auto old = expected.Entries.find(entry);
        changed |= old == expected.Entries.end() || old->second != w.Value;
        if (w.Integer)
            ini.WriteInteger(w.Section, w.Key, *w.Integer);
        else
            ini.WriteString(w.Section, w.Key, w.Value);
        expected.Entries[entry] = w.Value;
        expected.Sections.insert(entry.first);
        written.insert(entry);
        if (w.Integer)
            FUZZ_CHECK(ini.ReadInteger(w.Section, w.Key, 7) == *w.Integer);
        FUZZ_CHECK_EQUAL(ini.ReadString(w.Section, w.Key, Missing), w.Value);
    }
    CheckReads(ini, expected);
    CheckLookups(ini, expected, ops);

    ini.UpdateFile();
    const QByteArray saved = FileBytes();
    if (!changed)
        FUZZ_CHECK_EQUAL(saved, fileBytes);
    const TReading after = ReferenceRead(saved);
    FUZZ_CHECK(after.Entries == expected.Entries);
    FUZZ_CHECK(after.Sections == expected.Sections);
    CheckReads(TIniFile(FileName()), expected);
    CheckUntouchedLinesStay(before, after.Lines, written);
}

void CheckValueForms(const QString& value) {
    const QString encoded = TIniFile::EncodeValue(value);
    FUZZ_CHECK_EQUAL(TIniFile::DecodeValue(encoded), value);
    FUZZ_CHECK_EQUAL(ReferenceDecode(encoded), value);
    FUZZ_CHECK_EQUAL(Trimmed(encoded).toString(), encoded);
    FUZZ_CHECK(!encoded.contains(u'\n') && !encoded.contains(u'\r'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0)
        return 0;
    const size_t opsSize = std::min<size_t>(bytes[size - 1], size - 1);
    const size_t fileSize = size - 1 - opsSize;
    const QByteArray fileBytes(reinterpret_cast<const char*>(bytes), qsizetype(fileSize));
    FuzzedDataProvider ops(bytes + fileSize, opsSize);
    CheckValueForms(ConsumeText(ops, 32));
    FUZZ_CHECK_EQUAL(TIniFile::DecodeValue(QString::fromUtf8(fileBytes)),
                     ReferenceDecode(QString::fromUtf8(fileBytes)));
    RunCase(fileBytes, ops);
    return 0;
}
