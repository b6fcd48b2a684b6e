// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/ComPort.h"

#include "serial/CommThread.h"
#include "serial/PortNames.h"
#include "serial/SerialDevice.h"

#include <QMetaObject>
#include <algorithm>
#include <utility>

namespace {

TComPort::TDeviceFactory& DeviceFactory() {
    static TComPort::TDeviceFactory factory;
    return factory;
}

std::unique_ptr<TSerialDevice> MakeDevice() {
    if (const auto& factory = DeviceFactory()) {
        if (auto device = factory())
            return device;
    }
    return MakePosixSerialDevice();
}

// Calls a handler through a copy, so that it may reassign itself while it runs.
template <typename Handler, typename... Args> void Notify(const Handler& handler, Args... args) {
    if (Handler copy = handler)
        copy(args...);
}

} // namespace

TComPort::TComPort(QObject* AOwner) : QObject(AOwner) {}

TComPort::~TComPort() {
    try {
        Close();
    } catch (...) {
        // An OnPortClose that throws cannot stop the teardown.
    }
}

void TComPort::SetDeviceFactory(TDeviceFactory factory) {
    DeviceFactory() = std::move(factory);
}

void TComPort::Open() {
    if (FOpen)
        return;
    const uint64_t generation = ++FGeneration;
    auto thread = std::make_shared<TCommThread>(MakeDevice(), generation);
    int error = thread->Create(FPortID);
    FLastOpenError = error;
    if (error != 0 || !thread->HandleValid())
        throw EComError(QStringLiteral("TCOMPORT : cannot open ") + FPortID + u'\r' +
                        SystemErrorText(error));
    thread->FOnReceive = [this](uint32_t count) { CommReceive(count); };
    thread->FLineEvent = [this](uint32_t events, uint32_t status) {
        CommLineEvent(events, status);
    };
    // A raw receiver takes all that came with each event, so the worker may read on while
    // one waits; a line receiver takes one line per event and must not.
    thread->SetEagerRead(FReceiveMode == rmRAW);
    thread->SetCommPars(FBaud, FDataBits, FParity, FStopBits);
    const std::optional<TLineSettings> taken = thread->LineSettings();
    FLineBaud = taken ? std::optional(taken->Baud) : std::nullopt;
    // The worker calls these; the component outlives it, as Close joins it.
    thread->Resume(
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { ServeHandOff(); }, Qt::QueuedConnection);
        },
        [this, generation] {
            QMetaObject::invokeMethod(
                this, [this, generation] { PortGone(generation); }, Qt::QueuedConnection);
        });
    FComThread = std::move(thread);
    FOpen = true;
    Notify(OnPortOpen, static_cast<QObject*>(this));
}

void TComPort::Close() {
    if (!FOpen)
        return;
    FOpen = false;
    std::shared_ptr<TCommThread> thread = std::move(FComThread);
    thread->FOnReceive = nullptr;
    thread->FLineEvent = nullptr;
    thread->SignalTerminate();
    thread->WaitFor();
    thread->CloseDevice();
    thread.reset();
    Notify(OnPortClose, static_cast<QObject*>(this));
}

void TComPort::ServeHandOff() {
    std::shared_ptr<TCommThread> thread = FComThread;
    TCommEvent event;
    if (!thread || !thread->TakeHandOff(event))
        return; // served already, by Close
    {
        // The worker is released however the handlers end, an exception included.
        struct TRelease {
            TCommThread& Thread;
            uint64_t Sequence;
            ~TRelease() { Thread.FinishHandOff(Sequence); }
        } release{*thread, event.Sequence};
        thread->HandleCommEvent(event);
    }
    thread->AwaitFloodChunk();
}

void TComPort::SetReceiveMode(TReceiveMode value) {
    FReceiveMode = value;
    if (FComThread)
        FComThread->SetEagerRead(value == rmRAW);
}

void TComPort::PortGone(uint64_t generation) {
    if (FOpen && FComThread && FComThread->Generation() == generation)
        Close();
}

void TComPort::Send(const QString& Data) {
    if (!FOpen || !FComThread)
        return;
    const QChar* chars = Data.constData();
    qsizetype left = Data.size();
    while (left > 0) {
        const qsizetype piece = std::min<qsizetype>(left, qsizetype(FTxBuffer.size()));
        for (qsizetype i = 0; i < piece; ++i)
            FTxBuffer[size_t(i)] = char(chars[i].unicode() & 0xFF);
        FComThread->WriteComm(FTxBuffer.data(), int(piece));
        chars += piece;
        left -= piece;
    }
}

qint64 TComPort::OutputQueued() const {
    return FOpen && FComThread ? qint64(FComThread->QueuedOutput()) : 0;
}

qint64 TComPort::OutputBoundFor(uint32_t baud) {
    constexpr qint64 kFloorBytes = 1 << 20;
    // Ten bit times per byte: a start bit, eight data bits and a stop bit.
    const qint64 twoSeconds = 2 * qint64(baud) / 10;
    return std::max(kFloorBytes, twoSeconds);
}

void TComPort::SetDTR(bool Status) {
    if (FOpen && FComThread)
        FComThread->SetOutputLine(TOutputLine::DTR, Status);
}

void TComPort::SetRTS(bool Status) {
    if (FOpen && FComThread)
        FComThread->SetOutputLine(TOutputLine::RTS, Status);
}

bool TComPort::SetBreak(bool on) {
    return FOpen && FComThread && FComThread->SetBreak(on);
}

std::optional<uint32_t> TComPort::ModemStatus() const {
    if (!FOpen || !FComThread)
        return std::nullopt;
    return FComThread->ModemStatus();
}

void TComPort::CommReceive(uint32_t CharsReceived) {
    if (!FComThread)
        return;
    if (FReceiveMode == rmRAW && ReceiveBytesCallBack) {
        DeliverBytes(CharsReceived, ReceiveBytesCallBack);
        return;
    }
    QByteArray bytes;
    if (!ReadReceived(*FComThread, CharsReceived, bytes))
        return;
    const TReceiveProc receive = ReceiveCallBack;
    if (!FOpen || !receive)
        return;
    const QString text = QString::fromLatin1(bytes);
    if (FReceiveMode == rmRAW)
        receive(text);
    else
        DeliverFirstLine(text, receive);
}

void TComPort::DeliverBytes(uint32_t count, const TReceiveBytesProc& handler) {
    // A delivery that comes while the receiver still runs (from an event loop of its own)
    // finds the buffer lent out and reads into a fresh one.
    QByteArray bytes = std::exchange(FRxBytes, QByteArray());
    if (!ReadReceived(*FComThread, count, bytes))
        return;
    const TReceiveBytesProc receive = handler;
    if (FOpen && receive)
        receive(bytes);
    bytes.resize(0);
    FRxBytes = std::move(bytes);
}

// Reads what was counted (what came meanwhile waits for the next event); a driver that
// cannot count its input still has a buffer's worth read.
bool TComPort::ReadReceived(TCommThread& thread, uint32_t count, QByteArray& bytes) {
    constexpr uint32_t kUncountedRead = 8192;
    bytes.resize(qsizetype(count > 0 ? count : kUncountedRead));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const uint32_t n = thread.ReadComm(bytes.data() + got, uint32_t(bytes.size() - got));
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return got > 0 || !thread.DeviceGone();
}

void TComPort::DeliverFirstLine(const QString& text, const TReceiveProc& receive) {
    FRxBuf.append(text);
    const qsizetype at = FRxBuf.indexOf(FTerminator, FRxSearched);
    if (at < 0) {
        FRxSearched = std::max<qsizetype>(0, FRxBuf.size() - FTerminator.size() + 1);
        return;
    }
    const qsizetype end = at + FTerminator.size();
    const QString line = FRxBuf.left(end);
    FRxBuf.remove(0, end);
    FRxSearched = 0;
    receive(line);
}

void TComPort::CommLineEvent(uint32_t EventWord, uint32_t ModemStatus) {
    // The status is the one read before the change, so the inverted bit is the new state.
    if (EventWord & EV_CTS)
        Notify(OnCTSChanged, !(ModemStatus & MS_CTS_ON));
    if (EventWord & EV_DSR)
        Notify(OnDSRChanged, !(ModemStatus & MS_DSR_ON));
    if (EventWord & EV_RLSD)
        Notify(OnRLSDChanged, !(ModemStatus & MS_RLSD_ON));
    if (EventWord & EV_RING)
        Notify(OnRingChanged, !(ModemStatus & MS_RING_ON));
    if (EventWord & EV_ERR)
        Notify(OnError, static_cast<QObject*>(this));
}
