// The receive log: every chunk that arrives, as text or hex pairs, on a new line or
// appended, with the response time of the last timed send before the first reply.

#include "platform/CodePage.h"
#include "window/HexText.h"
#include "log/LogView.h"
#include "window/Unit1.h"

#include <QCheckBox>

namespace {

// The text form of a chunk: the bytes read in the ANSI code page. Serial chunks carry one
// character per byte (code = byte); shown through the code page, a character the page lacks
// becomes "?".
QString TextForm(const QByteArray& bytes, TByteRule rule) {
    const TCodePage& page = AnsiCodePage();
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (char b : bytes) {
        uchar u = uchar(b);
        if (rule == TByteRule::Ansi) {
            *dst++ = page.ToChar(u);
        } else {
            QChar c(u);
            *dst++ = page.Contains(c) ? c : QChar(u'?');
        }
    }
    return out;
}

} // namespace

void TForm1::ComPort1ReceiveCallBack(const QString& Data) {
    ShowReceived(Data.toLatin1(), TByteRule::Serial);
}

void TForm1::ShowReceived(const QByteArray& bytes, TByteRule rule) {
    sw->Stop();
    if (CheckBoxSureGoster->isChecked() && sureyaz) {
        Memo1->AddLine(QStringLiteral("[%1 msn] ").arg(sw->ElapsedMiliseconds()));
        sureyaz = false;
    }
    PlaceInLog(DisplayText(bytes, rule));
}

QString TForm1::DisplayText(const QByteArray& bytes, TByteRule rule) const {
    if (CheckBoxAlmaHexString->isChecked())
        return TextForm(bytes, rule);
    QString hex;
    AppendHexText(hex, bytes);
    return hex;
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
