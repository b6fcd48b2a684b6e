// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TComPort: a non-visual component that owns one serial port. It opens the port with the
// chosen line settings, runs a worker thread (TCommThread) that sleeps in poll() until the
// port has something to say, hands each event to the thread the component lives on (the
// user-interface thread) and blocks until it has been handled there; received bytes reach
// ReceiveCallBack as text, one character per byte (code = byte), or, to a receiver that
// keeps bytes, to ReceiveBytesCallBack as they are. Send writes the low 8 bits of each
// character, never blocking the caller.

#include "serial/SerialTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TCommThread;
class TSerialDevice;

class TComPort : public QObject {
    Q_OBJECT
public:
    explicit TComPort(QObject* AOwner = nullptr);
    ~TComPort() override;

    void Open();
    void Close();
    void Send(const QString& Data);
    // Starts (true) or ends a break on the transmit line; false when the port cannot.
    bool SetBreak(bool on);
    // The input lines of the open port (MS_* bits); nothing when closed or when the device
    // has no modem lines (a pty).
    std::optional<uint32_t> ModemStatus() const;
    void SetDTR(bool Status);
    void SetRTS(bool Status);
    bool IsOpen() const { return FOpen; }
    // Bytes Send accepted that the device has not taken yet; 0 while closed.
    qint64 OutputQueued() const;
    // What the output queue is meant to hold at most: 1 MiB, or two seconds of the line at
    // its rate when that is more. Send takes whatever it is given; callers keep to this.
    qint64 OutputBound() const { return OutputBoundFor(FBaud); }
    static qint64 OutputBoundFor(uint32_t baud);

    QString Port() const { return FPortID; }
    void SetPort(const QString& value) { FPortID = value; }
    // The errno of the last failed Open (0 after a good one).
    int LastOpenError() const { return FLastOpenError; }
    uint32_t Baud() const { return FBaud; }
    // The rate the device reported after the last opening: the driver may have kept its
    // old rate or rounded the one asked for. Nothing while closed or when it cannot tell.
    std::optional<uint32_t> LineBaud() const { return FOpen ? FLineBaud : std::nullopt; }
    void SetBaud(uint32_t value) { FBaud = value; }
    uint8_t DataBits() const { return FDataBits; }
    void SetDataBits(uint8_t value) { FDataBits = value; }
    TParity Parity() const { return FParity; }
    void SetParity(TParity value) { FParity = value; }
    TStopBit StopBits() const { return FStopBits; }
    void SetStopBits(TStopBit value) { FStopBits = value; }
    uint32_t WinQSizeIn() const { return FWinQSizeIn; }
    void SetWinQSizeIn(uint32_t value) { FWinQSizeIn = value; }
    uint32_t WinQSizeOut() const { return FWinQSizeOut; }
    void SetWinQSizeOut(uint32_t value) { FWinQSizeOut = value; }
    TReceiveMode ReceiveMode() const { return FReceiveMode; }
    void SetReceiveMode(TReceiveMode value);
    // "#13#10" form; writing raises EComError on a malformed or empty value.
    QString Terminator() const;
    void SetTerminator(const QString& value);

    // Callbacks, all called on the thread the component lives on; an unassigned one is
    // skipped. A port that goes away while open (an adapter unplugged) closes itself, with
    // OnPortClose.
    TNotifyEvent OnPortOpen;
    TNotifyEvent OnPortClose;
    TReceiveProc ReceiveCallBack;
    // Assigned, it takes the place of ReceiveCallBack in the raw mode: the bytes as read,
    // without the round trip through text that a fast line would pay for twice per byte.
    TReceiveBytesProc ReceiveBytesCallBack;
    TStatusChanged OnCTSChanged;
    TStatusChanged OnDSRChanged;
    TStatusChanged OnRingChanged;
    TStatusChanged OnRLSDChanged;
    TNotifyEvent OnError;

    static QString NextToken(QString& s, QChar Separator);
    static QString ParityToStr(TParity ParityMember);
    static QString StopbToStr(TStopBit Stopmember);
    // 255 when the text names no member.
    static uint8_t StrToParity(const QString& sParity);
    static uint8_t StrToStopb(const QString& sStopBit);

    // Tests put a fake device behind the port layer; nullptr restores the real one.
    using TDeviceFactory = std::function<std::unique_ptr<TSerialDevice>()>;
    static void SetDeviceFactory(TDeviceFactory factory);

private:
    void CommReceive(uint32_t CharsReceived);
    void CommLineEvent(uint32_t EventWord, uint32_t ModemStatus);
    void ServeHandOff();
    void PortGone(uint64_t generation);
    bool ReadReceived(TCommThread& thread, uint32_t count, QByteArray& bytes);
    void DeliverBytes(uint32_t count, const TReceiveBytesProc& handler);
    void DeliverFirstLine(const QString& text, const TReceiveProc& receive);

    QString FPortID = QStringLiteral("COM1");
    uint32_t FBaud = 9600;
    std::optional<uint32_t> FLineBaud;
    uint8_t FDataBits = 8;
    TParity FParity = ptNONE;
    TStopBit FStopBits = sbONE;
    TReceiveMode FReceiveMode = rmRAW;
    // Shared so that a callback that closes the port does not free the worker's object
    // under the hand-off that called it.
    std::shared_ptr<TCommThread> FComThread;
    bool FOpen = false;
    uint32_t FWinQSizeIn = 8192;
    uint32_t FWinQSizeOut = 8192;
    QString FTerminator = QStringLiteral("\r\n");
    QString FRxBuf;
    // Leading part of FRxBuf known to hold no start of FTerminator.
    qsizetype FRxSearched = 0;
    // Tells a late "port gone" notice of an earlier opening from the current one.
    uint64_t FGeneration = 0;
    int FLastOpenError = 0;
    // Lent to each delivery of bytes and taken back after it, so that a fast line does not
    // allocate a chunk's worth per event.
    QByteArray FRxBytes;
    std::array<char, 8092> FTxBuffer{};
};

// The serial device nodes that exist and can be opened exclusively now, as device paths
// that Open accepts, appended to list in natural order (ttyUSB2 before ttyUSB10). A port
// some program holds, this one included, is left out; the console and ttyS ports without a
// UART are never opened. devDir is where to look (the machine's /dev by default; tests
// give a folder of their own).
void ListComPorts(QStringList* list, const QString& devDir = QStringLiteral("/dev"));
