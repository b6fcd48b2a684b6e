// SPDX-License-Identifier: GPL-3.0-or-later
// The receive log: every chunk that arrives, as text or hex pairs, on a new line or
// appended, with the response time of the last timed send before the first reply.

#include "log/LogView.h"
#include "log/TimeStamp.h"
#include "platform/CodePage.h"
#include "window/ExtHost.h"
#include "window/HexText.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <array>

namespace {

// The text form of a byte: read in the ANSI code page (ANSI rule), or the character of the
// same code, shown as "?" where the page lacks it (serial rule).
TLogCharTable MakeCharTable(const TCodePage& page, TByteRule rule) {
    TLogCharTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        const QChar same(byte);
        if (rule == TByteRule::Ansi)
            table[size_t(byte)] = page.ToChar(uchar(byte)).unicode();
        else
            table[size_t(byte)] = page.Contains(same) ? same.unicode() : u'?';
    }
    return table;
}

// The log keeps the bytes and the table they are read by; the tables are made once per
// code page, which the settings choose at start.
const TLogCharTable& CharTable(TByteRule rule) {
    struct TCache {
        const TCodePage* page = nullptr;
        TLogCharTable serial{};
        TLogCharTable ansi{};
    };
    static TCache cache;
    const TCodePage& page = AnsiCodePage();
    if (cache.page != &page) {
        cache.serial = MakeCharTable(page, TByteRule::Serial);
        cache.ansi = MakeCharTable(page, TByteRule::Ansi);
        cache.page = &page;
    }
    return rule == TByteRule::Ansi ? cache.ansi : cache.serial;
}

// The form bytes are logged in: read by the byte rule's table when text is chosen, else hex.
TLogByteForm ByteForm(bool asText, TByteRule rule, TLogTone tone = ltPlain) {
    return asText ? TLogByteForm::Text(CharTable(rule), tone) : TLogByteForm::Hex(tone);
}

char16_t UnitAt(QByteArrayView bytes, qsizetype i) {
    return char16_t(uchar(bytes[i]));
}
char16_t UnitAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}
// The end of the line that begins at a place of text-form bytes or text: after its break, or
// the end.
template <typename TView> qsizetype EndOfLine(TView bytes, qsizetype at) {
    auto is = [&bytes](qsizetype i, char16_t c) { return UnitAt(bytes, i) == c; };
    for (; at < bytes.size(); ++at) {
        if (is(at, u'\n'))
            return at + 1;
        if (is(at, u'\r'))
            return at + 1 < bytes.size() && is(at + 1, u'\n') ? at + 2 : at + 1;
    }
    return at;
}

// Received bytes continuing the log, with the time before each line they begin. A piece that
// is only a line break begins nothing (it may even end a break that began in the last chunk).
void AppendStamped(TLogView& log, QByteArrayView bytes, TLogByteForm form) {
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = form.Table ? EndOfLine(bytes, at) : bytes.size();
        const QByteArrayView piece = bytes.sliced(at, end - at);
        const bool content = !form.Table || (piece.front() != '\r' && piece.front() != '\n');
        if (content && log.LastLineEmpty())
            log.AppendText(LogTimeStamp(), form.Tone);
        log.AppendBytes(piece, form);
        at = end;
    }
}

// Received text continuing the log, with the time before each line it begins.
template <typename TAppend>
void AppendStampedText(TLogView& log, QStringView text, const TAppend& append) {
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = EndOfLine(text, at);
        const QStringView piece = text.sliced(at, end - at);
        if (piece.front() != u'\r' && piece.front() != u'\n' && log.LastLineEmpty())
            log.AppendText(LogTimeStamp());
        append(piece);
        at = end;
    }
}

// The code page's byte of each character its table shows: decoded text kept as these bytes
// reads back through the table as the same characters.
struct TPageBytes {
    TByteRuns::TOneByteChars Shown;
    std::array<uchar, 0x10000> ByteOf{};

    QByteArray Of(QStringView text) const {
        QByteArray bytes(text.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            bytes[i] = char(ByteOf[text[i].unicode()]);
        return bytes;
    }
};

// Made again when the settings choose another code page.
const TPageBytes& PageBytes() {
    static TLogCharTable madeFrom{};
    static TPageBytes bytes;
    const TLogCharTable& table = CharTable(TByteRule::Ansi);
    if (madeFrom != table) {
        bytes.Shown.reset();
        for (int byte = 255; byte >= 0; --byte) {
            bytes.Shown.set(table[size_t(byte)]);
            bytes.ByteOf[table[size_t(byte)]] = uchar(byte);
        }
        madeFrom = table;
    }
    return bytes;
}

} // namespace

void TForm1::ComPort1ReceiveCallBack(const QString& Data) {
    ShowReceived(Data.toLatin1(), TByteRule::Serial);
}

void TForm1::ShowReceived(const QByteArray& bytes, TByteRule rule) {
    emit ExtensionHost->Received(bytes);
    if (!bytes.isEmpty())
        FLogHoldsOtherTransportData = true;
    sw->Stop();
    ExtensionHost->NoteReply(sw->ElapsedMiliseconds());
    const QString stamp = LogTimestamps ? LogTimeStamp() : QString();
    if (CheckBoxSureGoster->isChecked() && sureyaz) {
        Memo1->AddLine(stamp + QStringLiteral("[%1 msn] ").arg(sw->ElapsedMiliseconds()));
        sureyaz = false;
    }
    if (LogDump) {
        ShowReceivedDump(bytes, stamp);
        return;
    }
    // Shown in another form, the bytes still take their places in a later dump's offsets.
    Memo1->CountReceived(bytes.size());
    if (TextUtf8 && CheckBoxAlmaHexString->isChecked()) {
        ShowReceivedText(ReceivedUtf8.Decode(bytes));
        return;
    }
    const TLogByteForm form = ByteForm(CheckBoxAlmaHexString->isChecked(), rule);
    if (CheckBoxYeniSatiraEkle->isChecked()) {
        Memo1->AddLine(stamp);
        Memo1->AppendBytes(bytes, form);
    } else if (LogTimestamps) {
        AppendStamped(*Memo1, bytes, form);
    } else {
        Memo1->AppendBytes(bytes, form);
    }
    Memo1->ScrollToEnd();
}

// A dump line holds received bytes only: the time goes on a line of its own before each
// chunk, and "Yeni satıra ekle" begins each chunk on a dump line of its own (at its offset).
void TForm1::ShowReceivedDump(QByteArrayView bytes, const QString& stamp) {
    if (bytes.isEmpty())
        return;
    if (CheckBoxYeniSatiraEkle->isChecked() || LogTimestamps)
        Memo1->AddLine(stamp);
    Memo1->AppendBytes(bytes, TLogByteForm::HexDump());
    Memo1->ScrollToEnd();
}

void TForm1::ShowReceivedText(const QString& text) {
    if (CheckBoxYeniSatiraEkle->isChecked()) {
        Memo1->AddLine(LogTimestamps ? LogTimeStamp() : QString());
        AppendDecodedText(text);
    } else if (LogTimestamps) {
        AppendStampedText(*Memo1, text, [this](QStringView piece) { AppendDecodedText(piece); });
    } else {
        AppendDecodedText(text);
    }
    Memo1->ScrollToEnd();
}

// A character the code page lacks has no byte to be read by a table: it is kept as UTF-16,
// long runs of the others as the page's bytes.
void TForm1::AppendDecodedText(QStringView text) {
    const TPageBytes& page = PageBytes();
    for (const TByteRuns::TPiece& piece : ReceivedRuns.Split(text, page.Shown)) {
        if (piece.Bytes)
            Memo1->AppendBytes(page.Of(piece.Text), TLogByteForm::Text(CharTable(TByteRule::Ansi)));
        else
            Memo1->AppendText(piece.Text);
    }
}

// A send reads as one side of a dialogue: "> " and its bytes in the form received data are
// shown in, on a line of their own in the second colour; what comes next starts below it.
void TForm1::ShowSent(const QByteArray& bytes, TByteRule rule) {
    if (!LogSentData)
        return;
    const TLogByteForm form = ByteForm(CheckBoxAlmaHexString->isChecked(), rule, ltSent);
    const QString stamp = LogTimestamps ? LogTimeStamp() : QString();
    Memo1->AddLine(stamp + QStringLiteral("> "), ltSent);
    if (TextUtf8 && CheckBoxAlmaHexString->isChecked())
        Memo1->AppendText(Utf8ToText(bytes), ltSent);
    else
        Memo1->AppendBytes(bytes, form);
    if (!Memo1->LastLineEmpty())
        Memo1->AppendText(u"\n", ltSent);
    Memo1->ScrollToEnd();
}

QString TForm1::DisplayText(const QByteArray& bytes, TByteRule rule) const {
    if (!CheckBoxAlmaHexString->isChecked())
        return BytesToHexText(bytes);
    if (TextUtf8)
        return Utf8ToText(bytes);
    const TLogCharTable& table = CharTable(rule);
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (char byte : bytes)
        *out++ = table[uchar(byte)];
    return text;
}

void TForm1::PlaceInLog(const QString& text) {
    if (CheckBoxYeniSatiraEkle->isChecked())
        Memo1->AddLine(text);
    else
        Memo1->AppendText(text);
    Memo1->ScrollToEnd();
}

void TForm1::LogLine(const QString& line) {
    Memo1->AddLine(line);
    Memo1->ScrollToEnd();
}
