// Where typed data goes: the fixed send line to the serial port or the UDP endpoint, and a
// send row to every transport that is switched on, in a fixed order.

#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "serial/ComPort.h"
#include "window/HexText.h"
#include "log/LogView.h"
#include "window/RowNames.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <QLineEdit>

// Marks a row send as under way, for as long as it may wait (HTTP, the line exchange, USB,
// its message and error boxes), so that timer ticks and keys do not start another one from
// the event loop meanwhile.
class TSendGuard {
public:
    explicit TSendGuard(TForm1* form) : FForm(form) { ++FForm->FSendDepth; }
    ~TSendGuard() { --FForm->FSendDepth; }
    TSendGuard(const TSendGuard&) = delete;
    TSendGuard& operator=(const TSendGuard&) = delete;

private:
    TForm1* FForm;
};

namespace {

// The character form: one character per byte, code = byte.
QString CharacterForm(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// The bytes of a character-form text: the low 8 bits of each code.
QByteArray LowBytes(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(text[i].unicode() & 0xFF);
    return out;
}

} // namespace

void TForm1::SendToOpenPort(const QString& Data, bool Hex) {
    auto outgoing = [&] {
        return Hex ? CharacterForm(HexTextToBytes(Data))
                   : Data + CharacterForm(HexTextToBytes(EditCRLF->text()));
    };
    if (SerialPortOpen) {
        if (Data.isEmpty())
            return;
        QString text = outgoing();
        sureyaz = true;
        sw->Start();
        ComPort1->Send(text);
    } else if (ethernetsoket) {
        if (Data.isEmpty())
            return;
        QString text = outgoing();
        if (EditIP->text().isEmpty()) {
            Dialogs().ShowMessage(QStringLiteral("IP giriniz"));
            return;
        }
        SendUdpDatagram(LowBytes(text));
    } else {
        LogLine(QStringLiteral("Portu, tcp, usb  ya da udp'yi Aç"));
        return;
    }
    if (CheckBoxGonderSonrasiSatirEkle->isChecked())
        Memo1->AddLine(QString());
}

void TForm1::Button9Click(QObject*) {
    SendToOpenPort(Edit4->text(), CheckBox13->isChecked());
}

// The two spare send lines have no action.
void TForm1::Button11Click(QObject*) {}
void TForm1::Button7Click(QObject*) {}

namespace {

// The transports a row serves, read once at the start of the send.
struct TRowTransports {
    bool TcpClient, TcpServer, Usb, IdTcp, Http;
    bool Any() const { return TcpClient || TcpServer || Usb || IdTcp || Http; }
};

TRowTransports RowTransportsOf(const TForm1& form) {
    return {form.CheckBoxTcpClient->isChecked(), form.CheckBoxTcpServer->isChecked(),
            form.USBDeviceOpen, form.CheckBoxIdTcp->isChecked(),
            form.CheckBoxHttpRequest->isChecked()};
}

// Every switched-on transport gets the same bytes, in this order; an error ends the send
// there, before the later transports.
void ServeRowTransports(TForm1& form, const TRowTransports& on, const QByteArray& D) {
    if (on.Http) {
        QString reply = form.SendHttpRequest(QStringLiteral("http://") + form.EditIP->text(),
                                             AnsiCodePage().ToUnicode(D));
        form.LogLine(reply);
    }
    if (on.TcpClient)
        form.ClientSocketSend(D);
    if (on.TcpServer)
        form.ServerPeerSend(D);
    if (on.IdTcp && form.IdTcpConnected()) {
        // The reply is shown by the display rules but is no response to time.
        form.PlaceInLog(form.DisplayText(form.IdTcpLineExchange(D), TByteRule::Ansi));
    }
    if (on.Usb)
        form.USBWrite(AnsiCodePage().ToUnicode(D));
}

void SendRow(TForm1& form, const QObject* sendButton) {
    const QChar side = RowSide(sendButton, QStringLiteral("ButtonX"));
    const QString index = RowIndex(sendButton, SendButtonPrefix);
    auto* dataField = form.Find<QLineEdit>(RowMemberName("Edit%1Data", side, index));
    auto* hexBox = form.Find<QCheckBox>(RowMemberName("CheckBox%1Hex", side, index));
    if (!dataField || !hexBox)
        return;
    const QString text = dataField->text();
    const bool hex = hexBox->isChecked();

    const TRowTransports on = RowTransportsOf(form);
    if (!on.Any()) {
        form.SendToOpenPort(text, hex);
        return;
    }
    const QByteArray D = hex ? HexTextToBytes(text) : AnsiCodePage().FromUnicode(text) + "\r\n";
    form.sureyaz = true;
    form.sw->Start();
    if (side == u'Y' || !form.USBDeviceOpen) {
        form.Memo1->AppendText(QStringLiteral("*"));
        form.Memo1->ScrollToEnd();
    }
    ServeRowTransports(form, on, D);
    if (form.CheckBoxGonderSonrasiSatirEkle->isChecked())
        form.Memo1->AddLine(QString());
}

} // namespace

// A send that waits (an HTTP request, the line exchange, a USB write, a message box) runs the
// event loop: a timer tick or a key that comes meanwhile is skipped, so sends never nest. The
// send's error box is shown while the send still counts as under way, so a row timer cannot
// pile error boxes onto one another.
void TForm1::ButtonXGonderClick(QObject* Sender) {
    if (SendInProgress())
        return;
    TSendGuard guard(this);
    Guarded([&] { SendRow(*this, Sender); });
}
