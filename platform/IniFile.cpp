// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniFile.h"

#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// CrLf is also the line end kept for a new file or one without any line break.
const QString CrLf = QStringLiteral("\r\n");
const QString Lf = QStringLiteral("\n");

// Only space and tab count as blanks, so other whitespace stays part of keys and values.
bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView TrimBlanks(QStringView s) {
    while (!s.isEmpty() && IsBlank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && IsBlank(s.back()))
        s.chop(1);
    return s;
}

// Trimmed, then case-folded, so " Port " and "PORT" become the same lookup key.
QString Fold(QStringView name) {
    return TrimBlanks(name).toString().toCaseFolded();
}

// The position of the "=" of an entry line, or -1 for headers, comments, blank lines
// and lines without a key.
qsizetype EntryEquals(QStringView line) {
    const QStringView trimmed = TrimBlanks(line);
    if (trimmed.isEmpty() || trimmed.front() == u';' || trimmed.front() == u'#' ||
        trimmed.front() == u'[')
        return -1;
    // The search runs on the untrimmed line, so eq indexes the original text that AddLine slices
    // the key from.
    const qsizetype eq = line.indexOf(u'=');
    // A line like "=5" or "  =5" has no key and is not an entry.
    if (eq < 0 || TrimBlanks(line.left(eq)).isEmpty())
        return -1;
    return eq;
}

// The section name of a header line, or nothing.
std::optional<QStringView> HeaderName(QStringView line) {
    const QStringView trimmed = TrimBlanks(line);
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    QStringView name = trimmed.mid(1);
    // A header without "]" takes the rest of the line as its name: "[Main" names Main.
    const qsizetype close = name.indexOf(u']');
    if (close >= 0)
        name = name.left(close);
    return TrimBlanks(name);
}

// Every leading byte order mark goes: one left in the text would become the mark of the
// saved file and vanish at the next reading, changing what the first line says.
QString DecodeFileText(QByteArray bytes) {
    // The marks are stripped as raw bytes before decoding, so both readings below see text without
    // them.
    while (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The whole file is decoded at once. Any invalid UTF-8 sequence sends the whole file through
    // the ANSI code page instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return AnsiCodePage().ToUnicode(bytes);
}

bool NeedsEscapedForm(const QString& value) {
    if (value.isEmpty())
        return false;
    // Blanks at either end would be trimmed away on reading.
    if (value.front() == u' ' || value.back() == u' ')
        return true;
    // A value like "x" with its own quotes would lose them on reading. It is written as "\"x\""
    // instead.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return true;
    for (QChar c : value) {
        if (c.unicode() < 0x20)
            return true;
    }
    return false;
}

void AppendEscaped(QString& out, QChar c) {
    static const char digits[] = "0123456789ABCDEF";
    switch (c.unicode()) {
    case u'\\':
        out += u"\\\\";
        return;
    case u'"':
        out += u"\\\"";
        return;
    case u'\r':
        out += u"\\r";
        return;
    case u'\n':
        out += u"\\n";
        return;
    case u'\t':
        out += u"\\t";
        return;
    default:
        break;
    }
    // Other control characters become two hex digits: U+001B gives high nibble 1 and low nibble B,
    // so the output is \x1B.
    if (c.unicode() < 0x20) {
        out += u"\\x";
        out += QLatin1Char(digits[c.unicode() >> 4]);
        out += QLatin1Char(digits[c.unicode() & 0xF]);
        return;
    }
    out += c;
}

int HexDigitValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// Decodes the escape at body[i] (a backslash) into out; returns the characters it took,
// or 0 when the backslash starts no escape.
qsizetype DecodeEscape(QStringView body, qsizetype i, QString& out) {
    // A backslash at the very end of the body starts no escape and is kept as it is.
    if (i + 1 >= body.size())
        return 0;
    switch (body[i + 1].unicode()) {
    case u'\\':
        out += u'\\';
        return 2;
    case u'"':
        out += u'"';
        return 2;
    case u'r':
        out += u'\r';
        return 2;
    case u'n':
        out += u'\n';
        return 2;
    case u't':
        out += u'\t';
        return 2;
    case u'x': {
        // Both hex digits must lie inside the body; "\x4" at the end is taken literally.
        if (i + 3 >= body.size())
            return 0;
        const int high = HexDigitValue(body[i + 2]);
        const int low = HexDigitValue(body[i + 3]);
        if (high < 0 || low < 0)
            return 0;
        // For \x1b: 1 * 16 + 11 = 27, the character U+001B.
        out += QChar(static_cast<char16_t>(high * 16 + low));
        return 4;
    }
    default:
        return 0;
    }
}

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString TooLarge() {
    // The limit is shown in MiB: 256 for the current MaxFileSize.
    return QStringLiteral("dosya %1 MiB'tan büyük").arg(TIniFile::MaxFileSize >> 20);
}

// Everything up to the end; the file may grow while it is read, never past the limit.
QString ReadToEnd(int fd, QByteArray& bytes) {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SystemError(errno);
        if (n == 0)
            return {};
        // The check comes before the append, so bytes never exceed MaxFileSize. It also catches a
        // file that grew after fstat reported its size.
        if (bytes.size() + n > TIniFile::MaxFileSize)
            return TooLarge();
        bytes.append(chunk, n);
    }
}

// Reads the whole file when it is a regular file of a sane size; the reason when not. A FIFO
// would block the start for ever and a device (a link to /dev/zero) never end, so neither is
// read: the descriptor is opened without blocking and looked at before anything is read.
QString ReadRegularFile(const QString& fileName, QByteArray& bytes) {
    // O_NONBLOCK makes opening a FIFO without a writer return at once. O_NOCTTY keeps a terminal
    // from becoming the controlling terminal. O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SystemError(errno);
    struct stat info {};
    QString reason;
    // The checks go in order: stat failure, then not a regular file, then too large. Only a file
    // that passes all three is read.
    if (fstat(fd, &info) != 0)
        reason = SystemError(errno);
    else if (!S_ISREG(info.st_mode))
        reason = QStringLiteral("düzenli bir dosya değil");
    else if (info.st_size > TIniFile::MaxFileSize)
        reason = TooLarge();
    else {
        bytes.reserve(qsizetype(info.st_size));
        reason = ReadToEnd(fd, bytes);
    }
    ::close(fd);
    // On any failure the partial bytes are dropped, so a caller never sees part of a file.
    if (!reason.isEmpty())
        bytes.clear();
    return reason;
}

QString WriteFailure(const QString& fileName, const QString& reason) {
    return QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(fileName, reason);
}

} // namespace

QString TIniFile::EncodeValue(const QString& value) {
    // Most values need no escaping and are returned unchanged.
    if (!NeedsEscapedForm(value))
        return value;
    QString out;
    out.reserve(value.size() + 8);
    out += u'"';
    for (QChar c : value)
        AppendEscaped(out, c);
    out += u'"';
    return out;
}

QString TIniFile::DecodeValue(QStringView raw) {
    // Anything shorter than two characters or not quoted at both ends is literal; a lone double
    // quote stays one.
    if (raw.size() < 2 || raw.front() != u'"' || raw.back() != u'"')
        return raw.toString();
    const QStringView body = raw.mid(1, raw.size() - 2);
    QString out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size();) {
        if (body[i] == u'\\') {
            // When DecodeEscape returns 0, the backslash falls through and is copied as an
            // ordinary character. The next character is then handled normally, so "C:\dir" reads
            // C:\dir.
            if (const qsizetype taken = DecodeEscape(body, i, out)) {
                i += taken;
                continue;
            }
        }
        out += body[i++];
    }
    return out;
}

// Section 0 must exist before Load, because AddLine appends lines that come before any header to
// it.
TIniFile::TIniFile(const QString& fileName) : FFileName(fileName), FLineEnd(CrLf) {
    FSections.emplace_back();
    Load();
}

void TIniFile::Load() {
    // A missing file is not a read error, so a later save simply creates it.
    FExisted = QFileInfo::exists(FFileName);
    if (!FExisted)
        return;
    QByteArray bytes;
    // A read failure is recorded, not thrown. The object stays usable, and UpdateFile refuses to
    // overwrite the file.
    FReadError = ReadRegularFile(FFileName, bytes);
    if (FReadError.isEmpty())
        Parse(DecodeFileText(bytes));
}

void TIniFile::Parse(const QString& text) {
    // Only the first line break decides the line end for the whole file; a file without any break
    // keeps CrLf.
    const qsizetype firstBreak = text.indexOf(u'\n');
    if (firstBreak >= 0)
        FLineEnd = firstBreak > 0 && text[firstBreak - 1] == u'\r' ? CrLf : Lf;
    QStringView rest(text);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(u'\n');
        QStringView line = end < 0 ? rest : rest.left(end);
        // A final "\n" leaves rest empty, so "a\n" yields one line and no empty trailing line.
        // Serialize restores the break.
        rest = end < 0 ? QStringView() : rest.mid(end + 1);
        if (line.endsWith(u'\r'))
            line.chop(1);
        AddLine(line.toString());
    }
}

void TIniFile::AddLine(const QString& line) {
    // Each header, even a repeated one, opens a new TSection so the file's order is kept. Only the
    // first of a name is indexed, so later duplicates are preserved but never read or written.
    if (const auto name = HeaderName(line)) {
        const QString folded = Fold(*name);
        if (!FSectionIndex.contains(folded))
            FSectionIndex.insert(folded, static_cast<int>(FSections.size()));
        FSections.emplace_back();
    }
    TSection& section = FSections.back();
    section.Lines.append(line);
    const int lineIndex = static_cast<int>(section.Lines.size()) - 1;
    const qsizetype eq = EntryEquals(line);
    // Lines before the first header never become entries.
    if (FSections.size() == 1 || eq < 0)
        return;
    const QString key = Fold(QStringView(line).left(eq));
    // The first occurrence of a key wins; later ones are kept as text only.
    if (!section.Keys.contains(key))
        section.Keys.insert(key, lineIndex);
    // LastEntry follows every entry line, duplicates included. In a section without entries it
    // stays 0, the header line.
    section.LastEntry = lineIndex;
}

TIniFile::TEntryRef TIniFile::FindEntry(const QString& section, const QString& key) const {
    // Three outcomes: {-1, -1} for no such section, {section, -1} for a section without the key,
    // or both indices. WriteString relies on the middle case.
    const auto s = FSectionIndex.constFind(Fold(section));
    if (s == FSectionIndex.cend())
        return {-1, -1};
    const TSection& found = FSections[*s];
    const auto k = found.Keys.constFind(Fold(key));
    return {*s, k == found.Keys.cend() ? -1 : *k};
}

QString TIniFile::RawValue(TEntryRef ref) const {
    const QString& line = FSections[ref.Section].Lines[ref.Line];
    // The value starts after the first "=", the same one EntryEquals found, so a value may itself
    // contain "=".
    return TrimBlanks(QStringView(line).mid(line.indexOf(u'=') + 1)).toString();
}

bool TIniFile::SectionExists(const QString& section) const {
    return FSectionIndex.contains(Fold(section));
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return FindEntry(section, key).Line >= 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    const TEntryRef ref = FindEntry(section, key);
    if (ref.Line < 0)
        return def;
    return DecodeValue(RawValue(ref));
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    const TEntryRef ref = FindEntry(section, key);
    if (ref.Line < 0)
        return def;
    // Text that is not a number gives def, just as a missing key does.
    return TryStrToInt(DecodeValue(RawValue(ref))).value_or(def);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    const QString encoded = EncodeValue(value);
    const TEntryRef ref = FindEntry(section, key);
    if (ref.Line >= 0) {
        // Values are compared after decoding, so writing the value already held leaves the file
        // unmodified, whatever form it is stored in.
        if (DecodeValue(RawValue(ref)) == value)
            return;
        QString& line = FSections[ref.Section].Lines[ref.Line];
        // The key's spelling and any blanks before "=" are kept; everything after "=" is replaced.
        line = line.left(line.indexOf(u'=') + 1) + encoded;
    } else if (ref.Section >= 0) {
        TSection& found = FSections[ref.Section];
        // Every entry line sits at or before LastEntry, so inserting at LastEntry + 1 shifts no
        // line that Keys points to. Comments after the last entry stay after the new key.
        const int at = found.LastEntry + 1;
        found.Lines.insert(at, TrimBlanks(key).toString() + u'=' + encoded);
        found.Keys.insert(Fold(key), at);
        found.LastEntry = at;
    } else {
        // A new section goes through AddLine, which indexes both the section and its key. Its
        // LastEntry then points at the new entry.
        AddLine(u'[' + TrimBlanks(section).toString() + u']');
        AddLine(TrimBlanks(key).toString() + u'=' + encoded);
    }
    FModified = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

QByteArray TIniFile::Serialize() const {
    QString text;
    for (const TSection& section : FSections) {
        for (const QString& line : section.Lines) {
            text += line;
            // A line that ends in CR itself came with CR LF: with a bare LF behind it, the
            // next reading would take that CR for part of the line end.
            text += line.endsWith(u'\r') ? CrLf : FLineEnd;
        }
    }
    // The output is UTF-8 with no byte order mark, whatever encoding the file was read in.
    return text.toUtf8();
}

void TIniFile::UpdateFile() {
    if (!FModified)
        return;
    // An unreadable file is treated as empty, so overwriting it would lose whatever it holds.
    if (!FReadError.isEmpty())
        throw EFileError(WriteFailure(FFileName, QStringLiteral("okunamadı: ") + FReadError));
    // QSaveFile writes to a temporary file, and commit renames it over the target. A save that
    // fails before commit leaves the old file in place.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(WriteFailure(FFileName, file.errorString()));
    const QByteArray bytes = Serialize();
    // A short write or a failed commit are both reported, with the device's error text.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EFileError(WriteFailure(FFileName, file.errorString()));
    FModified = false;
    FExisted = true;
}
