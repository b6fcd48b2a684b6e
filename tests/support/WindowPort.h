#pragma once
// Opens the serial port of a real window on a pty, the way a user does: the device's path as
// the chosen entry of the port list, the line settings as loaded, then "Port Ac".

#include "tests/support/PtyPair.h"
#include "tests/support/WindowFixture.h"
#include "window/Unit1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>

inline bool OpenPortOnPty(TForm1& form, const TPtyPair& pty) {
    if (!pty.IsValid())
        return false;
    form.ComboBox5->addItem(pty.SlavePath());
    form.ComboBox5->setCurrentIndex(form.ComboBox5->count() - 1);
    if (form.ComboBox1->currentIndex() < 0)
        form.ComboBox1->setCurrentText(QStringLiteral("9600"));
    if (form.ComboBox2->currentIndex() < 0)
        form.ComboBox2->setCurrentText(QStringLiteral("8"));
    form.Button3Click(form.Button3);
    return form.SerialPortOpen;
}

// The same through the fixture, as a user does it.
inline bool OpenPortOnPty(const TWindowFixture& w, const TPtyPair& pty) {
    return pty.IsValid() && w.OpenSerialPort(pty.SlavePath());
}

// What the device gets while the window's event loop runs (row timers tick only then): at
// least count bytes unless the time is up; maybe more.
inline QByteArray ReadServingEvents(TPtyPair& pty, qsizetype count, int timeoutMs = 5000) {
    QByteArray got;
    const QDeadlineTimer deadline(timeoutMs);
    while (got.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        got += pty.ReadAvailable(std::chrono::milliseconds(1));
    }
    return got;
}
