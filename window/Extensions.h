#pragma once
// The tools beside the designed window, in the free part of the log's header row: the
// wall-clock time and sent-data boxes (obeyed by the log), the modem lines of the serial
// port (DTR and RTS boxes, CTS/DSR/DCD/RI lamps, "Break"), reconnect after an unplug, and
// the capture file "Kayıt". Also the port list's extras: fast baud rates, the last port
// selected at start, tool tips of what each device is, and log lines that say why a port
// cannot be opened.
//
// None of these widgets is one of the window's owned components. Every choice starts off
// and is kept in Settings.ini [Ekler]; a file without that section loads as designed, and
// the section is written only once the user has switched something on.
//
// The window calls the hooks below at the few places where its own handlers meet these
// tools; the rest is wired here.

#include "log/LogCapture.h"
#include "serial/PortDiscovery.h"

#include <QByteArrayView>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TComPort;
class TForm1;
class TIniFile;
class TNodeWatcher;

// A modem input line's lamp with its name beside it.
class TLineLamp : public QWidget {
    Q_OBJECT
public:
    enum TState { NoPort, Off, On };
    TLineLamp(const QString& name, QWidget* parent);
    TState State() const { return FState; }
    void SetState(TState state);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FName;
    TState FState = NoPort;
};

class TExtensions : public QObject {
    Q_OBJECT
public:
    explicit TExtensions(TForm1& form);
    ~TExtensions() override;

    // ---- hooks of the window ----
    void LoadSettings(const TIniFile& ini);
    void SaveSettings(TIniFile& ini) const;
    // A serial component was made (at start and after every "Port Kapat").
    void PortCreated(TComPort* port);
    // The open serial port closed itself (its device went away).
    void PortLost();
    // "Port Ac" could not open the serial port.
    void OpenFailed();
    // "listele" has filled the port list.
    void PortsListed();
    // Bytes as they arrived, from any transport.
    void Received(QByteArrayView bytes) { Capture.Write(bytes); }

    // ---- controls ----
    QWidget* Bar = nullptr;
    QCheckBox* Timestamps = nullptr;
    QCheckBox* SentData = nullptr;
    QCheckBox* Dtr = nullptr;
    QCheckBox* Rts = nullptr;
    enum TLine { CTS, DSR, DCD, RI };
    std::array<TLineLamp*, 4> Lamps{};
    QPushButton* Break = nullptr;
    QCheckBox* Reconnect = nullptr;
    QPushButton* CaptureButton = nullptr;
    QLabel* CaptureStatus = nullptr;

    TLogCapture Capture;

    // ---- what tests replace ----
    // Asks where the capture goes; empty when the user cancels.
    std::function<QString()> AskCaptureFile;
    QString SerialByIdDir = QStringLiteral("/dev/serial/by-id");
    QString SysClassTty = QStringLiteral("/sys/class/tty");
    TAccessProbe AccessProbe = AccessError;
    int BreakMs = 250;
    TNodeWatcher* Watcher = nullptr;

    // The baud rates USB adapters and UARTs offer beyond the designed list.
    static const QStringList FastBauds;

private:
    // Extensions.cpp
    void CreateBar();
    void CreateLineControls(QHBoxLayout* row);
    void CreateCaptureControls(QHBoxLayout* row);
    QCheckBox* MakeBox(const QString& caption, const QString& tip);
    QPushButton* MakeButton(const QString& caption, const QString& tip);
    void PlaceBar();
    void ConnectControls();
    void SelectLastPort(const TIniFile& ini);
    void CaptureClicked();
    void StartCapture();
    void StopCapture();
    void ShowCaptureStatus();
    // ExtensionsSerial.cpp
    void PortOpened();
    void PortClosed();
    void ShowModemLines();
    void SetLamp(TLine line, bool on);
    void ApplyOutputLine(QCheckBox* box);
    void SendBreak();
    void WaitForPort();
    void TryReopen();
    void StopReconnect();

    TForm1& F;
    QTimer FCaptureTimer;
    QTimer FRetry;
    QString FReconnectPath;
    int FReopenAttempts = 0;
    bool FDeniedHintShown = false;
};
