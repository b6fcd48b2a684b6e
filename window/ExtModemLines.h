#pragma once
// The serial port's modem lines: "DTR" and "RTS" boxes for the output lines, lamps for the
// input lines CTS, DSR, DCD and RI, and "Break", which holds the transmit line in the break
// state for a while.

#include "window/ExtHost.h"

#include <QObject>
#include <QWidget>
#include <array>

class QCheckBox;
class QPushButton;

// A modem input line's lamp with its name on it.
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

class TModemLines : public QObject {
    Q_OBJECT
public:
    explicit TModemLines(TExtensionHost& host);

    // How long "Break" holds the line (tests shorten it).
    int BreakMs = 250;

private:
    void CreateControls();
    void ConnectHost();
    void PortOpened();
    void PortClosed();
    void ShowModemLines();
    void SetLamp(TModemLine line, bool on);
    void ApplyOutputLine(QCheckBox* box);
    void SendBreak();

    TExtensionHost& FHost;
    QCheckBox* FDtr = nullptr;
    QCheckBox* FRts = nullptr;
    std::array<TLineLamp*, 4> FLamps{};
    QPushButton* FBreak = nullptr;
};
