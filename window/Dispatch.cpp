// Where typed data goes: the fixed send line to the serial port or the UDP endpoint, and a
// send row to every transport that is switched on, in a fixed order.

#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "serial/ComPort.h"
#include "window/HexText.h"
#include "window/LogView.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <QLineEdit>

// Marks a send that may wait (HTTP, the line exchange, USB) so that timer ticks and keys do
// not start another one from the event loop meanwhile.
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
        Memo1->AddLine(QStringLiteral("Portu, tcp, usb  ya da udp'yi Aç"));
        Memo1->ScrollToEnd();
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

void TForm1::ButtonXGonderClick(QObject* Sender) {
    if (SendInProgress())
        return; // a blocking send is under way; its event loop must not start another
    const QChar side = Sender->objectName().contains(QStringLiteral("ButtonX")) ? u'X' : u'Y';
    // The whole index after the 13-character prefix, so rows 1000 and above find their own
    // members rather than those of the row named by the first three digits.
    const QString index = Sender->objectName().mid(13);
    auto* dataField = Find<QLineEdit>(QStringLiteral("Edit%1Data%2").arg(side).arg(index));
    auto* hexBox = Find<QCheckBox>(QStringLiteral("CheckBox%1Hex%2").arg(side).arg(index));
    if (!dataField || !hexBox)
        return;
    const QString text = dataField->text();
    const bool hex = hexBox->isChecked();

    const bool tcpClient = CheckBoxTcpClient->isChecked();
    const bool tcpServer = CheckBoxTcpServer->isChecked();
    const bool idtcp = CheckBoxIdTcp->isChecked();
    const bool http = CheckBoxHttpRequest->isChecked();
    if (!(tcpClient || tcpServer || USBDeviceOpen || idtcp || http)) {
        SendToOpenPort(text, hex);
        return;
    }

    const QByteArray D = hex ? HexTextToBytes(text) : AnsiCodePage().FromUnicode(text) + "\r\n";
    sureyaz = true;
    sw->Start();
    if (side == u'Y' || !USBDeviceOpen) {
        Memo1->AppendText(QStringLiteral("*"));
        Memo1->ScrollToEnd();
    }

    TSendGuard guard(this);
    if (http) {
        QString reply = SendHttpRequest(QStringLiteral("http://") + EditIP->text(),
                                        AnsiCodePage().ToUnicode(D));
        Memo1->AddLine(reply);
        Memo1->ScrollToEnd();
    }
    if (tcpClient)
        ClientSocketSend(D);
    if (tcpServer)
        ServerPeerSend(D);
    if (idtcp && IdTcpConnected()) {
        // The reply is shown by the display rules but is no response to time.
        PlaceInLog(DisplayText(IdTcpLineExchange(D), TByteRule::Ansi));
    }
    if (USBDeviceOpen)
        USBWrite(AnsiCodePage().ToUnicode(D));
    if (CheckBoxGonderSonrasiSatirEkle->isChecked())
        Memo1->AddLine(QString());
}
