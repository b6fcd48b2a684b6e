#pragma once
// The application object: the last net for an exception that escapes an event handler.

#include <QApplication>
#include <QString>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The program's title: the caption of its message boxes. Kept apart from the application
// display name, which the window system appends to every window title.
void SetApplicationTitle(const QString& title);
// The title set, else the application's name.
QString ApplicationTitle();
