// SPDX-License-Identifier: GPL-3.0-or-later
// Where typed data goes: the fixed send line to the serial port or the UDP endpoint, and a
// send row to every transport that is switched on, in a fixed order.

#include "log/LogView.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "serial/ComPort.h"
#include "window/ExtHost.h"
#include "window/HexText.h"
#include "window/HttpAddress.h"
#include "window/RowNames.h"
#include "window/RowSend.h"
#include "window/Unit1.h"
#include "window/UnitStopWatch.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTcpSocket>
#include <optional>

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
QByteArray LowBytes(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(text[i].unicode() & 0xFF);
    return out;
}

} // namespace

void TForm1::SendToOpenPort(const QString& Data, bool Hex, TSendOrigin origin, const QString& row) {
    // The serial component takes one character per byte: UTF-8 goes as its bytes' codes.
    auto outgoing = [&] {
        const TTextEncoder encode = [this](QStringView text) {
            return TextUtf8 ? TextToUtf8(text) : LowBytes(text);
        };
        return Hex ? CharacterForm(HexTextToBytes(Data))
                   : CharacterForm(ExtensionHost->TextSendBytes(Data, encode)) +
                         CharacterForm(HexTextToBytes(EditCRLF->text()));
    };
    if (SerialPortOpen) {
        if (Data.isEmpty())
            return;
        QString text = outgoing();
        if (!OutputFits(ComPort1->OutputQueued(), text.size(), ComPort1->OutputBound())) {
            RefuseSend(origin);
            return;
        }
        sureyaz = true;
        sw->Start();
        ExtensionHost->NoteSendStarted();
        ComPort1->Send(text);
        ExtensionHost->NoteSent(LowBytes(text), TTransport::Serial, row, true);
        ShowSent(LowBytes(text), TByteRule::Serial);
    } else if (ethernetsoket) {
        if (Data.isEmpty())
            return;
        QString text = outgoing();
        if (EditIP->text().isEmpty()) {
            Dialogs().ShowMessage(QStringLiteral("IP giriniz"));
            return;
        }
        SendUdpDatagram(LowBytes(text));
        ExtensionHost->NoteSent(LowBytes(text), TTransport::Udp, row, false);
        ShowSent(LowBytes(text), TByteRule::Serial);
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

// A synchronous exchange's time from request to reply, told to the extensions; one that
// brings nothing back, or ends in an error, has no reply.
class TExchangeTiming {
public:
    TExchangeTiming(TExtensionHost& host, TTransport transport, const QString& row)
        : FHost(host), FTransport(transport), FRow(row) {
        FWatch.Start();
    }
    ~TExchangeTiming() {
        if (!FEnded)
            FHost.NoteExchange(FTransport, FRow, std::nullopt);
    }
    TExchangeTiming(const TExchangeTiming&) = delete;
    TExchangeTiming& operator=(const TExchangeTiming&) = delete;

    void Ended(bool replied) {
        FWatch.Stop();
        FEnded = true;
        FHost.NoteExchange(FTransport, FRow,
                           replied ? std::optional(FWatch.ElapsedMiliseconds()) : std::nullopt);
    }

private:
    TExtensionHost& FHost;
    TTransport FTransport;
    QString FRow;
    TStopWatch FWatch;
    bool FEnded = false;
};

// The request line of the line exchange: a text row's bytes end in CR LF already, which is
// its line end; a hex row's bytes are data, whatever their last byte, and get one.
QByteArray IdTcpRequestLine(const QByteArray& D, bool hex) {
    return hex ? D + "\r\n" : D;
}

} // namespace

TRowTransports TForm1::RowTransportsOn() const {
    return {CheckBoxTcpClient->isChecked(), CheckBoxTcpServer->isChecked(), USBDeviceOpen,
            CheckBoxIdTcp->isChecked(), CheckBoxHttpRequest->isChecked()};
}

// The sockets that keep what the peer has not taken yet can take size more bytes. The other
// row transports wait until their bytes are out (or fail) and hold nothing afterwards.
bool TForm1::RowQueuesTake(const TRowTransports& on, qint64 size) const {
    if (on.TcpClient && !OutputFits(ClientSocket1->bytesToWrite(), size, SocketOutputBound))
        return false;
    if (on.TcpServer && Tempsocket &&
        !OutputFits(Tempsocket->bytesToWrite(), size, SocketOutputBound))
        return false;
    return true;
}

// Every switched-on transport gets the same bytes, in this order; an error ends the send
// there, before the later transports. The log's prefix times only replies that reach it as
// received data; the HTTP answer and the "idtcp" reply are each timed on their own, from
// request to reply, for the extensions.
void TForm1::ServeRowTransports(const TRowTransports& on, const QByteArray& D, bool hex,
                                const QString& row) {
    TExtensionHost& host = *ExtensionHost;
    ShowSent(D, TByteRule::Ansi);
    if (on.Http) {
        host.NoteSent(D, TTransport::Http, row, false);
        TExchangeTiming timing(host, TTransport::Http, row);
        QString reply = SendHttpRequest(HttpUrlOfAddress(EditIP->text()), TextOfSentBytes(D));
        timing.Ended(true);
        LogLine(reply);
    }
    if (on.TcpClient) {
        ClientSocketSend(D);
        host.NoteSent(D, TTransport::TcpClient, row, true);
    }
    if (on.TcpServer) {
        ServerPeerSend(D);
        host.NoteSent(D, TTransport::TcpServer, row, true);
    }
    if (on.IdTcp && IdTcpConnected()) {
        host.NoteSent(D, TTransport::IdTcp, row, false);
        // The reply is shown by the display rules but is no response to time.
        TExchangeTiming timing(host, TTransport::IdTcp, row);
        const QByteArray reply = IdTcpLineExchange(IdTcpRequestLine(D, hex));
        timing.Ended(!reply.isEmpty());
        PlaceInLog(DisplayText(reply, TByteRule::Ansi));
    }
    if (on.Usb) {
        host.NoteSent(D, TTransport::Usb, row, true);
        if (TextUtf8)
            USBWriteBytes(D);
        else
            USBWrite(AnsiCodePage().ToUnicode(D));
    }
}

// The row of a send button, read now.
std::optional<TRowSend> TForm1::ReadRow(QObject* sendButton) const {
    const QChar side = RowSide(sendButton, QStringLiteral("ButtonX"));
    const QString index = RowIndex(sendButton, SendButtonPrefix);
    auto* dataField = Find<QLineEdit>(RowMemberName("Edit%1Data", side, index));
    auto* hexBox = Find<QCheckBox>(RowMemberName("CheckBox%1Hex", side, index));
    if (!dataField || !hexBox)
        return std::nullopt;
    return TRowSend{sendButton, dataField->text(), hexBox->isChecked()};
}

void TForm1::SendRow(const TRowSend& send, TSendOrigin origin) {
    if (!send.Button)
        return;
    const QChar side = RowSide(send.Button, QStringLiteral("ButtonX"));
    const TRowTransports on = RowTransportsOn();
    if (!on.Any()) {
        SendToOpenPort(send.Text, send.Hex, origin, send.Button->objectName());
        return;
    }
    const QByteArray D = send.Hex
                             ? HexTextToBytes(send.Text)
                             : ExtensionHost->TextSendBytes(send.Text, [this](QStringView text) {
                                   return TextSendBytes(text.toString());
                               }) + "\r\n";
    if (!RowQueuesTake(on, D.size())) {
        RefuseSend(origin);
        return;
    }
    sureyaz = true;
    sw->Start();
    ExtensionHost->NoteSendStarted();
    if (side == u'Y' || !USBDeviceOpen) {
        Memo1->AppendText(QStringLiteral("*"));
        Memo1->ScrollToEnd();
    }
    ServeRowTransports(on, D, send.Hex, send.Button->objectName());
    if (CheckBoxGonderSonrasiSatirEkle->isChecked())
        Memo1->AddLine(QString());
}

QByteArray TForm1::TextSendBytes(const QString& text) const {
    return TextUtf8 ? TextToUtf8(text) : AnsiCodePage().FromUnicode(text);
}

QString TForm1::TextOfSentBytes(const QByteArray& bytes) const {
    return TextUtf8 ? Utf8ToText(bytes) : AnsiCodePage().ToUnicode(bytes);
}

void TForm1::RefuseSend(TSendOrigin origin) {
    if (origin == TSendOrigin::User)
        LogLine(QStringLiteral("gönderilemedi: çıkış kuyruğu dolu"));
}

// A send that waits (an HTTP request, the line exchange, a USB write, a message box) runs the
// event loop. A user's send that comes meanwhile waits its turn and goes out as soon as the
// running send has ended, in the order given; timer ticks are skipped, so sends never nest.
void TForm1::ButtonXGonderClick(QObject* Sender) {
    std::optional<TRowSend> send = ReadRow(Sender);
    if (!send)
        return;
    FWaitingUserSends.push_back(std::move(*send));
    RunWaitingUserSends();
}

// A tick while a send is under way or users' sends wait would only push theirs back.
void TForm1::RowTimerSend(QObject* sendButton) {
    if (SendInProgress() || !FWaitingUserSends.empty())
        return;
    if (std::optional<TRowSend> send = ReadRow(sendButton)) {
        RunRowSend(*send, TSendOrigin::Timer);
        RunWaitingUserSends();
    }
}

void TForm1::RunWaitingUserSends() {
    while (!SendInProgress() && !FWaitingUserSends.empty()) {
        const TRowSend send = std::move(FWaitingUserSends.front());
        FWaitingUserSends.pop_front();
        RunRowSend(send, TSendOrigin::User);
    }
}

// The send's error box is shown while the send still counts as under way, so a row timer
// cannot pile error boxes onto one another.
void TForm1::RunRowSend(const TRowSend& send, TSendOrigin origin) {
    TSendGuard guard(this);
    Guarded([&] {
        try {
            SendRow(send, origin);
        } catch (const ESendAbandoned&) {
            // The window is going away: no box for it, and no more sends.
            FWaitingUserSends.clear();
        }
    });
}

TForm1::TOutputQueues TForm1::OutputQueues() const {
    TOutputQueues queues;
    if (ComPort1) {
        queues.Serial = ComPort1->OutputQueued();
        queues.SerialBound = ComPort1->OutputBound();
    }
    if (ClientSocket1)
        queues.Client = ClientSocket1->bytesToWrite();
    if (Tempsocket)
        queues.ServerPeer = Tempsocket->bytesToWrite();
    return queues;
}
