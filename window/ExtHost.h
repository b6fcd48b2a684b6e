// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tools beside the designed window may know of it. Each tool is a feature class of
// its own (window/Ext*.h) that sees the window only through this host: it listens to the
// host's signals and calls its few methods. The window emits the signals at the places where
// its own handlers meet the tools, and listens to the requests it has to act on; nothing here
// knows the form.
//
// A feature's [Ekler] keys are registered here, so that the section's rule holds for all of
// them at once: read at start, written by "Kaydet" only once one of them has left its
// default or the section is already in the file, so a user who switches nothing on keeps the
// designed Settings.ini.

#include "serial/ComPort.h"
#include "window/Checksums.h"
#include "window/Escapes.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QMenu;
class QLineEdit;
class QPushButton;
class QWidget;
class TIniFile;
class TLogView;

// Where bytes went out or came from.
enum class TTransport { Serial, Udp, TcpClient, TcpServer, IdTcp, Http, Usb };

// A byte stream's way out (a file send): the transport the bottom line's send uses now.
struct TByteStreamTarget {
    TTransport Transport = TTransport::Serial;
    // How the log and messages name it.
    QString Name;
    std::function<void(QByteArrayView)> Write;
    // Bytes written that the transport still holds (not yet taken by the device or peer).
    std::function<qint64()> Queued;
    // False once the transport has closed or gone.
    std::function<bool()> Open;
    // The stream keeps at most this much written and not yet taken.
    qint64 QueueBound = 0;
    // The largest write the transport takes as one (a UDP datagram, a HID report).
    qsizetype MaxWrite = 0;
};
// A target, or why there is none, in words for the user.
struct TByteStreamRequest {
    std::optional<TByteStreamTarget> Target;
    QString Refusal;
};

// The serial port's input lines that have lamps.
enum class TModemLine { CTS, DSR, DCD, RI };

class TExtensionHost : public QObject {
    Q_OBJECT
public:
    // The parts of the window the host lends to the features, and the header row around the
    // free part they share: from right of Caption to left of End, above the log.
    struct TWindowParts {
        QWidget* HeaderRow = nullptr;
        QWidget* Caption = nullptr;
        QWidget* End = nullptr;
        TLogView* Log = nullptr;
        QComboBox* PortList = nullptr;
        QComboBox* BaudList = nullptr;
        QWidget* CsumGroup = nullptr;
        QLineEdit* BottomLine = nullptr;
    };

    TExtensionHost(const TWindowParts& parts, QObject* parent);

    // ---- for the features ----
    // The container of the header row's free part; a feature's widgets are its children,
    // added left to right in the order the features are registered.
    QWidget* HeaderRow() const { return FBar; }
    void AddToHeaderRow(QWidget* widget, int stretch = 0);
    // A check box or a small button of the row, which leaves the focus where it was.
    QCheckBox* AddHeaderCheckBox(const QString& name, const QString& caption, const QString& tip);
    QPushButton* AddHeaderButton(const QString& name, const QString& caption, const QString& tip);
    void AddLogLine(const QString& line) { emit LogLineAdded(line); }
    // A line that reports an event as it happens: with the log's time stamp when "Zaman"
    // is on, as received data has.
    void AddEventLogLine(const QString& line);
    // Told each piece of text the log gains, as it reads in a saved log ("\n" for line
    // breaks), own lines and time stamps included; an empty function ends it.
    void ObserveLogText(std::function<void(const QString&)> observer);
    // An entry of the log's context menu, after the log's own.
    void AddLogMenuAction(QAction* action);
    // The context menu of the "CSum" group, shown on a right click once a feature has asked
    // for it; the group's tool tip tells what it holds.
    QMenu* CsumGroupMenu();
    void SetCsumGroupToolTip(const QString& tip);
    // The checksum the window's "Csum" buttons append from now on.
    void SetCsumKind(TCsumKind kind) { emit CsumKindChosen(kind); }
    // How text sends read the typed text before it becomes bytes (escapes); none: as typed.
    using TTextSendReader = std::function<QByteArray(QStringView, const TTextEncoder&)>;
    void SetTextSendReader(TTextSendReader reader) { FTextSendReader = std::move(reader); }
    // The serial component of the moment (a fresh one after every "Port Kapat"), open or not.
    TComPort* SerialPort() const { return FPort; }
    QComboBox* PortList() const { return FParts.PortList; }
    QComboBox* BaudList() const { return FParts.BaudList; }
    // The send line at the bottom (Edit4); its sends are the ones Sent names no row for.
    QLineEdit* BottomLine() const { return FParts.BottomLine; }
    // Writes a section of a feature's own into Settings.ini at every save; one that has
    // nothing to keep writes nothing.
    void AddSettingsWriter(std::function<void(TIniFile&)> writer);
    // A check box kept in [Ekler] as 0 or 1 under key.
    void AddEklerFlag(const QString& key, QAbstractButton* box);
    // Any other value kept in [Ekler]; the section is written once one differs from its
    // default.
    struct TEklerKey {
        QString Key;
        QString Default;
        std::function<QString()> Value;
        std::function<void(const QString&)> Apply;
    };
    void AddEklerKey(TEklerKey key);
    // How the log shows what comes and goes.
    void SetLogTimestamps(bool on) {
        FLogTimestamps = on;
        emit LogTimestampsChosen(on);
    }
    void SetLogSentData(bool on) { emit LogSentDataChosen(on); }
    // Text received and sent as UTF-8 (on) or by the code page's rules, from now on.
    void SetTextUtf8(bool on) { emit TextUtf8Chosen(on); }
    // Received bytes shown as a hex dump (on) or as "hex / string" chooses, from now on.
    void SetLogDump(bool on) { emit LogDumpChosen(on); }
    // The most bytes the log keeps (0: half the free space of its disk, up to 64 GiB), and
    // the limit in force now.
    void SetLogLimit(qint64 bytes) { emit LogLimitChosen(bytes); }
    qint64 LogLimit() const;
    // A lost serial port is awaited ("Port Kapat" ends the wait), or was opened again by a
    // feature: the window shows it as after its own "Port Ac".
    void AwaitingSerialPort() { emit SerialPortAwaited(); }
    void ReopenedSerialPort() { emit SerialPortReopened(); }
    // The transport the bottom line's send uses now, for a stream of raw bytes.
    TByteStreamRequest OpenByteStream() const {
        return FByteStreamOpener ? FByteStreamOpener() : TByteStreamRequest{};
    }
    // One line in place of a stream's bytes, shown as sent data when "Giden" is on.
    void NoteStreamSent(const QString& summary) { emit StreamSummarySent(summary); }

    // ---- for the window ----
    void SetByteStreamOpener(std::function<TByteStreamRequest()> opener) {
        FByteStreamOpener = std::move(opener);
    }
    // The bytes of a text send: the typed text through the window's encoder, read first by
    // the feature that asked to.
    QByteArray TextSendBytes(QStringView typed, const TTextEncoder& encode) const {
        return FTextSendReader ? FTextSendReader(typed, encode) : encode(typed);
    }
    // Takes over the component's open, close and line events (its designed close handler,
    // set before, still runs first), then tells the features.
    void AttachSerialPort(TComPort* port);
    void LoadSettings(const TIniFile& ini);
    void SaveSettings(TIniFile& ini) const;
    // A send started the response-time stopwatch: what the last one still waited for will
    // have no reply measured (NoReply).
    void NoteSendStarted();
    // A send went out; a timed one waits for its reply: a chunk the log shows (NoteReply),
    // or for USB an input report (NoteReport).
    void NoteSent(QByteArrayView bytes, TTransport transport, const QString& row, bool timed);
    // The first reply after a timed send tells its response time; later ones do not.
    void NoteReply(qint64 ms);
    void NoteReport(qint64 ms);
    // A synchronous exchange ("idtcp", HTTP) ended: its time from request to reply, or
    // nothing when no reply came.
    void NoteExchange(TTransport transport, const QString& row, std::optional<qint64> ms);

Q_SIGNALS:
    // ---- to the features ----
    // Bytes as they arrived, from any transport, before the log shows them.
    void Received(QByteArrayView bytes);
    void Sent(QByteArrayView bytes, TTransport transport, const QString& row);
    void ResponseTimed(qint64 ms, TTransport transport, const QString& row);
    // A timed send that got no reply before the next send, or an exchange without reply.
    void NoReply(TTransport transport, const QString& row);
    void SerialPortCreated(TComPort* port);
    void SerialPortOpened();
    void SerialPortClosed();
    // The open port went away by itself (an unplugged adapter), after the window said so.
    void SerialPortLost();
    void SerialPortOpenFailed();
    void ModemLineChanged(TModemLine line, bool on);
    // The user pressed "Port Ac" or "Port Kapat".
    void PortButtonPressed();
    // "listele" has filled the port list from that folder of device nodes.
    void PortsListed(const QString& deviceDir);
    // After the [Ekler] keys have been applied, for what a feature reads elsewhere.
    void SettingsLoaded(const TIniFile& ini);
    void HeaderRowPlaced();
    // The log dropped its oldest part: its limit was reached, or its disk ran full.
    void LogOldestDropped(qint64 bytes, bool diskFull);

    // ---- to the window ----
    void LogLineAdded(const QString& line);
    void LogTimestampsChosen(bool on);
    void LogSentDataChosen(bool on);
    void CsumKindChosen(TCsumKind kind);
    void TextUtf8Chosen(bool on);
    void LogDumpChosen(bool on);
    void LogLimitChosen(qint64 bytes);
    void SerialPortAwaited();
    void SerialPortReopened();
    void StreamSummarySent(const QString& summary);

private:
    void CreateBar();
    void PlaceBar();
    void ShowLogMenu(const QPoint& globalPos);
    bool AnyEklerKeyChanged() const;

    TWindowParts FParts;
    QWidget* FBar = nullptr;
    QHBoxLayout* FRow = nullptr;
    QPointer<TComPort> FPort;
    std::vector<TEklerKey> FEklerKeys;
    std::vector<std::function<void(TIniFile&)>> FSettingsWriters;
    QList<QAction*> FLogMenuActions;
    QMenu* FCsumMenu = nullptr;
    TTextSendReader FTextSendReader;
    std::function<TByteStreamRequest()> FByteStreamOpener;
    bool FLogTimestamps = false;
    struct TTimedSend {
        TTransport Transport;
        QString Row;
    };
    QList<TTimedSend> FAwaitingReply;
};

// Creates every feature on the host, in the order of the header row (ExtRegistry.cpp).
void AddExtensions(TExtensionHost& host);
