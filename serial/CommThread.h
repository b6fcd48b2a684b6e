// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TCommThread: the worker of one opening of a port. It sleeps in poll() on the port, on a
// wake-up eventfd and on the modem-line watcher; each event it finds is handed to the
// component's thread, and the worker blocks until that thread has handled it. It also
// writes out what the port did not take at once while the port is writable.
//
// While the component's thread is busy handling a hand-off, the worker reads on what the
// port receives into a ring of its own (up to a limit), so a fast peer is not held up by
// the window; the next hand-off delivers what the ring holds, in order, as one chunk. When
// data comes faster than the window takes it, hand-offs thus grow larger and fewer instead
// of each costing a round trip per small read.
//
// With eager reading on, the worker also reads while a hand-off of read-ahead bytes (a
// flood) waits to be taken: the window may be repainting for milliseconds, longer than a pty
// or a fast adapter holds on its own, and the peer would stall meanwhile. It is off when
// each event must see only what had come before it was posted (a receiver that takes one
// line per event).

#include "serial/ComPort.h"
#include "serial/OutputQueue.h"
#include "serial/SerialDevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One event handed over: what happened, and the modem status read before it happened.
struct TCommEvent {
    uint32_t EventMask = 0;
    uint32_t ModemStatus = 0;
    uint64_t Sequence = 0;
};

class TCommThread {
public:
    TCommThread(std::unique_ptr<TSerialDevice> device, uint64_t generation);
    ~TCommThread();
    TCommThread(const TCommThread&) = delete;
    TCommThread& operator=(const TCommThread&) = delete;

    // Opens and prepares the device named APort: 9600 baud, 8 data bits, even parity, one
    // stop bit, queues purged, DTR and RTS off. 0, or the errno that made it fail.
    int Create(const QString& APort);
    bool HandleValid() const { return FHandleValid; }
    // A combination a UART cannot do, or one the device refuses, leaves what it had.
    void SetCommPars(uint32_t ABaudRate, uint8_t AByteSize, uint32_t AParity, TStopBit NStopBits);
    // The line settings the device reports; nothing when it cannot tell.
    std::optional<TLineSettings> LineSettings();
    void ClearComm();
    void SetOutputLine(TOutputLine line, bool on);
    bool SetBreak(bool on);
    // The input lines now (MS_* bits); nothing when the device cannot tell.
    std::optional<uint32_t> ModemStatus();

    // requestHandOff asks the component's thread to call TakeHandOff soon; portGone tells
    // it that the device went and the worker has ended. Both are called on the worker.
    void Resume(std::function<void()> requestHandOff, std::function<void()> portGone);
    // Asks the worker to end. FOnReceive is dropped at once.
    void SignalTerminate();
    // Called on the component's thread: releases hand-offs until the worker has ended
    // (the callbacks are unassigned by then, so they deliver nothing), then joins it.
    void WaitFor();
    // Closes the device; only after WaitFor.
    void CloseDevice();

    // The component's thread takes a pending hand-off, handles it and finishes it.
    bool TakeHandOff(TCommEvent& event);
    void FinishHandOff(uint64_t sequence);
    void HandleCommEvent(const TCommEvent& event);
    // After a flood's full chunk, waits up to a millisecond for the worker to post the next
    // one, so that the component's thread goes straight on instead of sleeping between them.
    void AwaitFloodChunk();

    // Writes what the device takes now and queues the rest; the worker sends the queue
    // when the port is writable. Returns the count written at once.
    uint32_t WriteComm(const char* buf, int ByteCount);
    // Bytes WriteComm queued that the device has not taken yet.
    size_t QueuedOutput() const { return FOutput.Size(); }
    // Reads what is there, up to CharsToRead; 0 when nothing, or the device went.
    uint32_t ReadComm(char* buf, uint32_t CharsToRead);
    // The bytes read ahead; only when there are none, the bytes waiting in the port. A
    // receive handler then takes the worker's buffer and never waits on the device while the
    // worker reads it: what is left in the port is read ahead and makes the next event.
    int BytesWaiting();
    bool DeviceGone() const { return FDeviceGone; }
    // See above; any thread.
    void SetEagerRead(bool on) { FEagerRead = on; }
    uint64_t Generation() const { return FGeneration; }

    // Both run on the component's thread.
    TReceiveNotify FOnReceive;
    TLineEventNotify FLineEvent;

private:
    void Execute();
    void WaitForEvents();
    void FlushQueuedOutput();
    uint32_t LineErrorBits();
    uint32_t ModemChangeBits(uint32_t& newStatus);
    void HandOff(uint32_t eventMask, uint32_t modemStatus);
    void WaitUntilHandled();
    // Reads what the port has into the read-ahead buffer, until it is full or the port has
    // nothing more (an eager worker: or the hand-off it serves is finished). The count read.
    size_t ReadAhead();
    uint32_t TakeAhead(char* buf, uint32_t CharsToRead);
    size_t AheadSize();
    bool AheadHasRoom();
    size_t AheadRoomLocked();
    void DropAhead();
    void MarkEnded();
    void MarkDeviceGone();
    void Wake();

    std::unique_ptr<TSerialDevice> FDevice;
    uint64_t FGeneration;
    bool FHandleValid = false;
    int FWakeFd = -1;
    std::thread FWorker;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FDeviceGone{false};
    std::atomic<bool> FEagerRead{false};
    std::function<void()> FRequestHandOff;
    std::function<void()> FPortGone;

    // Set by Create, then the worker's alone.
    uint32_t FModemStatus = 0;
    std::optional<TLineCounters> FCounters;

    // The hand-off: the worker posts an event and waits until it is no longer posted.
    std::mutex FHandOffMutex;
    std::condition_variable FHandOffChanged;
    TCommEvent FEvent;
    // Written under the mutex; also read without it by an eager read-ahead, which stops as
    // soon as the hand-off it serves is finished.
    std::atomic<bool> FPosted{false};
    bool FTaken = false;
    bool FEnded = false;
    // The last receive event handed over a full flood chunk; the component's thread alone.
    bool FFloodChunkDelivered = false;

    TOutputQueue FOutput;

    // Reads from the device go under the first lock, so that bytes read ahead always come
    // out before those still in the device; the buffer's places under the second, held only
    // to copy out or to count, never during a read.
    std::mutex FDeviceReadMutex;
    std::mutex FReadMutex;
    // A ring: FAheadHeld bytes from FAheadStart on, wrapping at the buffer's end.
    std::unique_ptr<char[]> FAhead;
    size_t FAheadStart = 0;
    size_t FAheadHeld = 0;
};
