// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/CommThread.h"

#include "serial/PortNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// What the worker may hold read ahead: a pty or a fast adapter fills this in about 25 ms,
// longer than the window's longest stretch of work (a repaint of the log), so the line is
// still read while the window is busy elsewhere.
constexpr size_t kReadAheadLimit = size_t(4) << 20;
constexpr size_t kReadAheadPiece = size_t(64) << 10;
// A flood's chunk: while bytes keep coming, a hand-off waits until this much has come, and
// one receive event hands over at most this much (a few milliseconds of the window's work,
// so that it stays responsive); what is left makes the next event at once.
constexpr uint32_t kFloodChunk = uint32_t(64) << 10;
// How long the component's thread waits for a flood's next chunk before it sleeps: the
// worker needs a few hundred microseconds for a chunk from a pty.
constexpr auto kFloodChunkWait = std::chrono::milliseconds(1);
// Waiting without sleeping takes a CPU; with fewer than this many, it is the CPU of the very
// threads that bring the next chunk (the worker, the kernel's tty work, the peer).
constexpr int kCpusToWaitAwake = 3;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

bool EnoughCpusToWaitAwake() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    return sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) >= kCpusToWaitAwake;
}

// The state the opening leaves before the chosen settings are applied.
constexpr TLineSettings OpeningSettings{9600, 8, ptEVEN, sbONE};

// What a UART can send: 5 to 8 data bits, 1.5 stop bits only with 5 data bits and 2 stop
// bits only with more.
bool IsUartFraming(const TLineSettings& s) {
    if (s.Baud == 0 || s.DataBits < 5 || s.DataBits > 8 || s.Parity > ptSPACE)
        return false;
    switch (s.StopBits) {
    case sbONE:
        return true;
    case sbONE5:
        return s.DataBits == 5;
    case snTWO:
        return s.DataBits != 5;
    }
    return false;
}

} // namespace

TCommThread::TCommThread(std::unique_ptr<TSerialDevice> device, uint64_t generation)
    : FDevice(std::move(device)), FGeneration(generation) {}

TCommThread::~TCommThread() {
    if (FWorker.joinable()) {
        SignalTerminate();
        WaitFor();
    }
    CloseDevice();
    if (FWakeFd >= 0)
        ::close(FWakeFd);
}

int TCommThread::Create(const QString& APort) {
    QByteArray path = PortDevicePath(APort);
    if (path.isEmpty())
        return ENOENT;
    if (int error = FDevice->Open(path))
        return error;
    FWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (FWakeFd < 0) {
        int error = errno;
        FDevice->Close();
        return error;
    }
    FHandleValid = true;
    FDevice->Configure(OpeningSettings);
    ClearComm();
    FCounters = FDevice->Counters();
    FModemStatus = FDevice->ModemStatus().value_or(0);
    return 0;
}

void TCommThread::SetCommPars(uint32_t ABaudRate, uint8_t AByteSize, uint32_t AParity,
                              TStopBit NStopBits) {
    TLineSettings settings{ABaudRate, AByteSize, TParity(AParity & 0xFF), NStopBits};
    if (FHandleValid && IsUartFraming(settings))
        FDevice->Configure(settings);
}

std::optional<TLineSettings> TCommThread::LineSettings() {
    return FHandleValid ? FDevice->LineSettings() : std::nullopt;
}

void TCommThread::ClearComm() {
    if (!FHandleValid)
        return;
    FDevice->Purge();
    // Opening a tty raises DTR and RTS, which resets some boards; they stay off until the
    // user raises them.
    FDevice->SetOutputLine(TOutputLine::DTR, false);
    FDevice->SetOutputLine(TOutputLine::RTS, false);
}

void TCommThread::SetOutputLine(TOutputLine line, bool on) {
    if (FHandleValid)
        FDevice->SetOutputLine(line, on);
}

bool TCommThread::SetBreak(bool on) {
    return FHandleValid && FDevice->SetBreak(on);
}

std::optional<uint32_t> TCommThread::ModemStatus() {
    if (!FHandleValid || FDeviceGone)
        return std::nullopt;
    return FDevice->ModemStatus();
}

void TCommThread::Resume(std::function<void()> requestHandOff, std::function<void()> portGone) {
    FRequestHandOff = std::move(requestHandOff);
    FPortGone = std::move(portGone);
    FWorker = std::thread([this] { Execute(); });
}

void TCommThread::SignalTerminate() {
    FOnReceive = nullptr;
    FTerminated = true;
    Wake();
}

void TCommThread::WaitFor() {
    if (!FWorker.joinable())
        return;
    {
        std::unique_lock lock(FHandOffMutex);
        while (!FEnded) {
            FHandOffChanged.wait(lock, [this] { return FEnded || FPosted; });
            if (FPosted) {
                FPosted = false;
                FTaken = false;
                FHandOffChanged.notify_all();
                Wake(); // the worker may be reading ahead in poll()
            }
        }
    }
    FWorker.join();
}

void TCommThread::CloseDevice() {
    if (!FHandleValid)
        return;
    FHandleValid = false;
    FDevice->Close();
}

void TCommThread::Execute() {
    // Bytes read ahead before the device went are still delivered.
    while (!FTerminated && (!FDeviceGone || AheadSize() > 0))
        WaitForEvents();
    // Told before the end is marked: the component cannot go away while it waits for that.
    if (FDeviceGone && !FTerminated)
        FPortGone();
    MarkEnded();
}

void TCommThread::WaitForEvents() {
    // Bytes read ahead make a receive event of their own; the other events are only looked at.
    const bool ahead = AheadSize() > 0;
    if (FDeviceGone) {
        // Delivered an event's worth at a time; when a delivery takes nothing, nobody reads
        // it and it must not come round for ever.
        const size_t before = AheadSize();
        HandOff(EV_RXCHAR, FModemStatus);
        if (AheadSize() >= before)
            DropAhead();
        return;
    }
    short portEvents = POLLIN | (FOutput.HasData() ? POLLOUT : 0);
    pollfd fds[3] = {{FDevice->PollFd(), portEvents, 0},
                     {FWakeFd, POLLIN, 0},
                     {FDevice->ModemChangeFd(), POLLIN, 0}}; // ignored when -1
    if (poll(fds, 3, ahead ? 0 : -1) < 0) {
        if (errno != EINTR && errno != EAGAIN)
            MarkDeviceGone();
        return;
    }
    if (fds[1].revents & POLLIN) {
        uint64_t count = 0;
        (void)!read(FWakeFd, &count, sizeof count);
    }
    if (FTerminated || FDeviceGone)
        return;
    short port = fds[0].revents;
    // What came before a hang-up is still read (a peer that wrote its last bytes and closed)
    // and handed off first. A hung-up tty stays readable with nothing to read: ending once a
    // read finds nothing is what keeps the worker from spinning after an unplug.
    if (port & (POLLHUP | POLLERR | POLLNVAL)) {
        if (AheadHasRoom() && (!(port & POLLIN) || ReadAhead() == 0)) {
            MarkDeviceGone();
            return;
        }
        port = POLLIN;
    }
    if (port & POLLOUT)
        FlushQueuedOutput();
    if (ahead)
        port |= POLLIN;
    uint32_t events = 0;
    uint32_t newStatus = FModemStatus;
    if (fds[2].revents & POLLIN) {
        FDevice->AcknowledgeModemChange();
        events |= ModemChangeBits(newStatus);
    }
    if (port & POLLIN)
        events |= EV_RXCHAR;
    if (events != 0)
        events |= LineErrorBits();
    if (events != 0) {
        HandOff(events, FModemStatus);
        FModemStatus = newStatus;
    }
}

uint32_t TCommThread::ModemChangeBits(uint32_t& newStatus) {
    auto status = FDevice->ModemStatus();
    if (!status)
        return 0;
    newStatus = *status;
    uint32_t changed = FModemStatus ^ newStatus;
    uint32_t events = 0;
    events |= (changed & MS_CTS_ON) ? EV_CTS : 0;
    events |= (changed & MS_DSR_ON) ? EV_DSR : 0;
    events |= (changed & MS_RLSD_ON) ? EV_RLSD : 0;
    events |= (changed & MS_RING_ON) ? EV_RING : 0;
    return events;
}

uint32_t TCommThread::LineErrorBits() {
    if (!FCounters)
        return 0; // the device keeps no error counters
    auto now = FDevice->Counters();
    if (!now || *now == *FCounters)
        return 0;
    FCounters = now;
    return EV_ERR;
}

void TCommThread::HandOff(uint32_t eventMask, uint32_t modemStatus) {
    {
        std::lock_guard lock(FHandOffMutex);
        FEvent = {eventMask, modemStatus, FEvent.Sequence + 1};
        FPosted = true;
        FTaken = false;
        FHandOffChanged.notify_all();
    }
    FRequestHandOff();
    WaitUntilHandled();
}

// Until the component's thread takes the hand-off, the worker only waits, unless reading is
// eager: what it read then becomes part of the event being delivered. Once taken, it reads
// ahead.
void TCommThread::WaitUntilHandled() {
    // Only a flood is read eagerly: when bytes had been read ahead already. A hand-off
    // that the port's own input made delivers just what had come by the time it is taken,
    // as it always has.
    const bool eager = FEagerRead && AheadSize() > 0;
    bool portUsable = true;
    for (;;) {
        {
            std::unique_lock lock(FHandOffMutex);
            if (!eager)
                FHandOffChanged.wait(lock, [this] { return !FPosted || FTaken; });
            if (!FPosted)
                return;
        }
        const bool readAhead = portUsable && !FTerminated && !FDeviceGone && AheadHasRoom();
        pollfd fds[2] = {{readAhead ? FDevice->PollFd() : -1, POLLIN, 0}, {FWakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            (void)!read(FWakeFd, &count, sizeof count);
        }
        // A device that went is noticed by the main loop once this hand-off is done; what it
        // sent before is read first.
        const size_t got = (fds[0].revents & POLLIN) ? ReadAhead() : 0;
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && got == 0)
            portUsable = false;
    }
}

// The device is read without the buffer's lock, so that the component's thread can take
// what is already there meanwhile; the device lock keeps the reads in order. It is held for
// one read at a time: a receive handler that found nothing read ahead waits for it, and a
// flood would otherwise keep it waiting until the buffer is full.
size_t TCommThread::ReadAhead() {
    size_t got = 0;
    for (;;) {
        std::lock_guard device(FDeviceReadMutex);
        char* to = nullptr;
        size_t room = 0;
        {
            std::lock_guard lock(FReadMutex);
            if (!FAhead)
                FAhead.reset(new char[kReadAheadLimit]);
            room = std::min(kReadAheadPiece, AheadRoomLocked());
            to = FAhead.get() + (FAheadStart + FAheadHeld) % kReadAheadLimit;
        }
        if (room == 0)
            return got;
        const ssize_t n = FDevice->Read(to, room);
        if (n > 0) {
            size_t held = 0;
            {
                std::lock_guard lock(FReadMutex);
                FAheadHeld += size_t(n);
                held = FAheadHeld;
            }
            got += size_t(n);
            // An eager worker hands off the next chunk as soon as the window has finished
            // with this one and a chunk worth the trip has come; reading on to the end first
            // would keep the window idle.
            if (FEagerRead && !FPosted && held >= kFloodChunk)
                return got;
            continue;
        }
        if (n == -EINTR)
            continue;
        if (n == 0 || IsDeviceGoneError(int(-n)))
            MarkDeviceGone();
        return got;
    }
}

// The free stretch that follows the held bytes in the ring, up to the buffer's end or, once
// they wrap, up to their start. An empty ring starts over at the front, so reads stay whole.
size_t TCommThread::AheadRoomLocked() {
    if (FAheadHeld == 0)
        FAheadStart = 0;
    const size_t end = FAheadStart + FAheadHeld;
    return end < kReadAheadLimit ? kReadAheadLimit - end : kReadAheadLimit - FAheadHeld;
}

void TCommThread::DropAhead() {
    std::lock_guard device(FDeviceReadMutex);
    std::lock_guard lock(FReadMutex);
    FAhead.reset();
    FAheadStart = 0;
    FAheadHeld = 0;
}

bool TCommThread::AheadHasRoom() {
    std::lock_guard lock(FReadMutex);
    return FAheadHeld < kReadAheadLimit;
}

size_t TCommThread::AheadSize() {
    std::lock_guard lock(FReadMutex);
    return FAheadHeld;
}

bool TCommThread::TakeHandOff(TCommEvent& event) {
    {
        std::lock_guard lock(FHandOffMutex);
        if (!FPosted || FTaken)
            return false;
        FTaken = true;
        event = FEvent;
        FHandOffChanged.notify_all();
    }
    return true;
}

void TCommThread::FinishHandOff(uint64_t sequence) {
    {
        std::lock_guard lock(FHandOffMutex);
        if (!FPosted || FEvent.Sequence != sequence)
            return; // already released by a Close inside the handler
        FPosted = false;
        FTaken = false;
        FHandOffChanged.notify_all();
    }
    Wake(); // the worker may be reading ahead in poll()
}

void TCommThread::HandleCommEvent(const TCommEvent& event) {
    uint32_t mask = event.EventMask;
    if (mask & EV_RXCHAR) {
        const uint32_t waiting = std::min(uint32_t(BytesWaiting()), kFloodChunk);
        FFloodChunkDelivered = FEagerRead && waiting == kFloodChunk;
        // Copies: a handler may unassign them while it runs.
        if (TReceiveNotify onReceive = FOnReceive)
            onReceive(waiting);
        else
            DropAhead(); // nobody reads it: it must not come back as events for ever
        mask &= ~EV_RXCHAR;
    }
    if (mask != 0) {
        if (TLineEventNotify lineEvent = FLineEvent)
            lineEvent(mask, event.ModemStatus);
    }
}

// Sleeping between a flood's chunks and being woken for each costs far more than the wait
// itself: on a virtual machine, a thread that sleeps and wakes every few hundred microseconds
// slowed a pty's reader by about two fifths, where one that stays busy did not. The wait ends with
// the flood: a chunk that is not full sets no wait, and the event loop runs between chunks.
void TCommThread::AwaitFloodChunk() {
    static const bool worthIt = EnoughCpusToWaitAwake();
    if (!FFloodChunkDelivered || !worthIt)
        return;
    FFloodChunkDelivered = false;
    const auto until = std::chrono::steady_clock::now() + kFloodChunkWait;
    while (!FPosted.load(std::memory_order_acquire) && !FDeviceGone && !FTerminated) {
        for (int i = 0; i < 64; ++i)
            CpuRelax();
        if (std::chrono::steady_clock::now() >= until)
            return;
    }
}

void TCommThread::MarkEnded() {
    std::lock_guard lock(FHandOffMutex);
    FEnded = true;
    FHandOffChanged.notify_all();
}

void TCommThread::MarkDeviceGone() {
    FDeviceGone = true;
    Wake();
}

void TCommThread::Wake() {
    if (FWakeFd < 0)
        return;
    uint64_t one = 1;
    (void)!write(FWakeFd, &one, sizeof one);
}

uint32_t TCommThread::WriteComm(const char* buf, int ByteCount) {
    if (ByteCount <= 0 || !FHandleValid || FDeviceGone)
        return 0;
    const auto result = FOutput.WriteOrQueue(*FDevice, buf, size_t(ByteCount));
    if (IsDeviceGoneError(result.Error))
        MarkDeviceGone();
    else if (result.Started)
        Wake(); // the worker starts watching for writability
    return uint32_t(result.Written);
}

void TCommThread::FlushQueuedOutput() {
    if (IsDeviceGoneError(FOutput.Flush(*FDevice)))
        MarkDeviceGone();
}

uint32_t TCommThread::ReadComm(char* buf, uint32_t CharsToRead) {
    if (CharsToRead == 0 || !FHandleValid)
        return 0;
    if (const uint32_t taken = TakeAhead(buf, CharsToRead))
        return taken;
    // Nothing read ahead: the device itself, once the worker's read (if any) is in the buffer.
    std::lock_guard device(FDeviceReadMutex);
    if (const uint32_t taken = TakeAhead(buf, CharsToRead))
        return taken;
    if (FDeviceGone)
        return 0;
    for (;;) {
        ssize_t n = FDevice->Read(buf, CharsToRead);
        if (n > 0)
            return uint32_t(n);
        if (n == -EINTR)
            continue;
        // With at least one byte asked for per read, 0 is the end of the device.
        if (n == 0 || IsDeviceGoneError(int(-n)))
            MarkDeviceGone();
        return 0;
    }
}

// The worker may be filling the free stretch meanwhile; the held bytes are only ever taken
// here, so the two never meet.
uint32_t TCommThread::TakeAhead(char* buf, uint32_t CharsToRead) {
    std::lock_guard lock(FReadMutex);
    const size_t n = std::min<size_t>(CharsToRead, FAheadHeld);
    if (n == 0)
        return 0;
    const size_t first = std::min(n, kReadAheadLimit - FAheadStart);
    std::copy_n(FAhead.get() + FAheadStart, first, buf);
    std::copy_n(FAhead.get(), n - first, buf + first);
    FAheadStart = (FAheadStart + n) % kReadAheadLimit;
    FAheadHeld -= n;
    return uint32_t(n);
}

int TCommThread::BytesWaiting() {
    if (!FHandleValid)
        return 0;
    const int ahead = int(AheadSize());
    if (FDeviceGone || ahead > 0)
        return ahead;
    int count = FDevice->BytesWaiting();
    if (count >= 0)
        return ahead + count;
    if (IsDeviceGoneError(-count))
        MarkDeviceGone();
    return ahead;
}
