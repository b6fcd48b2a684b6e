// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port's modem lines: "DTR" and "RTS" boxes for the output lines, lamps for the
// input lines CTS, DSR, DCD and RI, and "Break", which holds the transmit line in the break
// state for a while. A port without modem lines (a pty, some adapters) unticks a box it
// cannot obey and says so once per opening. The DTR box's context menu has "Reset": DTR
// (and RTS when chosen) dropped for a while and restored, as boards' reset circuits expect.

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

    // The range "Reset süresi…" accepts, in milliseconds.
    static constexpr int MinResetMs = 10;
    static constexpr int MaxResetMs = 2000;
    static constexpr int DefaultResetMs = 100;

private:
    void CreateControls();
    void AddSettings();
    void ConnectHost();
    void PortOpened();
    void PortClosed();
    void ShowModemLines();
    void SetLamp(TModemLine line, bool on);
    void OutputBoxToggled(QCheckBox* box);
    void ApplyOutputLine(QCheckBox* box);
    bool PortHasModemLines() const;
    void RefuseOutputLine(QCheckBox* box);
    void ShowBoxesAsChosen();
    void SendBreak();
    void ShowResetMenu(const QPoint& pos);
    void AskResetTime();
    void Reset();
    void EndReset(TComPort& port);

    TExtensionHost& FHost;
    QCheckBox* FDtr = nullptr;
    QCheckBox* FRts = nullptr;
    // The user's choice, kept while a port without the lines shows the box unticked, so
    // that the next port that has them gets it and "Kaydet" stores it.
    bool FDtrChosen = false;
    bool FRtsChosen = false;
    // The port of this opening has been said to lack the lines.
    bool FToldNoModemLines = false;
    int FResetMs = DefaultResetMs;
    bool FResetWithRts = false;
    bool FResetting = false;
    std::array<TLineLamp*, 4> FLamps{};
    QPushButton* FBreak = nullptr;
};
