// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: the last net for an exception that escapes an event handler.

#include <QApplication>
#include <QString>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

