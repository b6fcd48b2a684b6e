// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real main window in a temporary settings folder, with the dialogs replaced by a
// recorder, driven as a user drives it: controls are found by their designed name, clicked,
// typed into and pressed. Files can be laid into the folder before the window is made.
// Shown by default, as a user would see it (offscreen platform in tests).
//
// Nothing here calls a handler of the window or sets one of its members: a handler that is
// not wired to its control fails the test that uses the control.

#include "log/LogView.h"
#include "tests/support/DialogsRecorder.h"
#include "window/Controls.h"
#include "window/Unit1.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

class TWindowFixture {
public:
    explicit TWindowFixture(const std::function<void(const QString& dir)>& prepare = {},
                            bool show = true) {
        if (prepare)
            prepare(Dir.path());
        Form = std::make_unique<TForm1>(Dir.path());
        if (show) {
            Form->show();
            Shown = QTest::qWaitForWindowExposed(Form.get());
        }
    }

    TForm1* operator->() const { return Form.get(); }
    TForm1& operator*() const { return *Form; }

    // ---- controls by name ----

    // A component of the window by its designed name (rows included: a row that waits for
    // its widgets gets them now). A name the window lacks is a fault of the test.
    QObject* Component(const QString& name) const {
        QObject* c = Form->FindComponent(name);
        if (!c)
            qFatal("the window has no component named %s", qPrintable(name));
        return c;
    }
    template <class T = QWidget> T* Get(const QString& name) const {
        T* c = qobject_cast<T*>(Component(name));
        if (!c)
            qFatal("%s is not a %s", qPrintable(name), T::staticMetaObject.className());
        return c;
    }
    // A widget of the window that is not one of its designed components (the extensions).
    template <class T = QWidget> T* Child(const QString& objectName) const {
        T* c = Form->findChild<T*>(objectName);
        if (!c)
            qFatal("the window has no %s named %s", T::staticMetaObject.className(),
                   qPrintable(objectName));
        return c;
    }
    TLogView* Log() const { return Get<TLogView>(QStringLiteral("Memo1")); }
    QString Text(const QString& name) const { return Get<QLineEdit>(name)->text(); }
    bool Checked(const QString& name) const { return Get<QAbstractButton>(name)->isChecked(); }
    bool Enabled(const QString& name) const { return Get<QWidget>(name)->isEnabled(); }

    // ---- what a user does ----

    // A click with the mouse where a user clicks: a button's middle, a check box's box.
    // A control out of sight cannot be reached by the mouse, so it is clicked as the
    // keyboard's space bar would; a disabled one does nothing, for either.
    static void ClickOn(QAbstractButton* button) {
        if (!button->isVisible()) {
            button->click();
            return;
        }
        const bool boxed = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        const QPoint at = boxed ? QPoint(qMin(6, button->width() / 2), button->height() / 2)
                                : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    }
    void Click(const QString& name) const { ClickOn(Get<QAbstractButton>(name)); }
    void Click(QAbstractButton* button) const { ClickOn(button); }
    // Ticks or unticks a box by clicking it when its state differs.
    void SetChecked(const QString& name, bool on) const {
        auto* box = Get<QAbstractButton>(name);
        if (box->isChecked() != on)
            ClickOn(box);
    }
    void DoubleClick(const QString& name) const {
        auto* w = Get<QWidget>(name);
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }
    // Replaces a field's text as selecting it all and typing (or pasting) does.
    static void TypeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            edit->del();
        else
            edit->insert(text);
    }
    void Type(const QString& name, const QString& text) const {
        TypeInto(Get<QLineEdit>(name), text);
    }
    // A key pressed while the control has the focus.
    void Press(const QString& name, Qt::Key key,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        Press(Get<QWidget>(name), key, modifiers);
    }
    static void Press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        w->setFocus();
        QTest::keyClick(w, key, modifiers);
    }
    // Picks an entry of a list by its text. A device path the port list lacks is added, as
    // the command line's --port does; any other missing entry is a fault of the test.
    void Choose(const QString& comboName, const QString& entry) const {
        auto* combo = Get<QComboBox>(comboName);
        int i = combo->findText(entry);
        if (i < 0 && entry.startsWith(QLatin1Char('/'))) {
            combo->addItem(entry);
            i = combo->count() - 1;
        }
        if (i < 0)
            qFatal("%s has no entry %s", qPrintable(comboName), qPrintable(entry));
        combo->setCurrentIndex(i);
        Q_EMIT combo->activated(i);
    }
    // Clicks the radio button of that index in a radio group.
    void ChooseItem(const QString& groupName, int index) const {
        const auto buttons = Get<TRadioGroup>(groupName)->findChildren<QRadioButton*>();
        if (index < 0 || index >= buttons.size())
            qFatal("%s has no item %d", qPrintable(groupName), index);
        ClickOn(buttons[index]);
    }
    // Brings up a control's context menu as a right click does.
    void ContextMenu(const QString& name) const {
        auto* w = Get<QWidget>(name);
        QContextMenuEvent event(QContextMenuEvent::Mouse, w->rect().center(),
                                w->mapToGlobal(w->rect().center()));
        QCoreApplication::sendEvent(w, &event);
    }
    // Brings up a control's context menu and finds the entry of that text (or, failing that,
    // of that object name); the menu is closed again. Null when the menu did not come up or
    // holds no such entry.
    QAction* ContextMenuEntry(const QString& name, const QString& entry) const {
        ContextMenu(name);
        QMenu* menu = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }))
            return nullptr;
        const QList<QAction*> actions = menu->actions();
        auto found = std::find_if(actions.begin(), actions.end(),
                                  [&](QAction* a) { return a->text() == entry; });
        if (found == actions.end())
            found = std::find_if(actions.begin(), actions.end(),
                                 [&](QAction* a) { return a->objectName() == entry; });
        menu->close();
        return found == actions.end() ? nullptr : *found;
    }

    // ---- the serial port ----

    // Opens the serial port on a device path as a user does: the path chosen in the port
    // list, the line settings as loaded (9600 8 when none is chosen), then "Port Ac".
    // True when the window shows the port open.
    bool OpenSerialPort(const QString& path) const {
        Choose(QStringLiteral("ComboBox5"), path);
        auto* baud = Get<QComboBox>(QStringLiteral("ComboBox1"));
        if (baud->currentIndex() < 0)
            Choose(QStringLiteral("ComboBox1"), QStringLiteral("9600"));
        auto* bits = Get<QComboBox>(QStringLiteral("ComboBox2"));
        if (bits->currentIndex() < 0)
            Choose(QStringLiteral("ComboBox2"), QStringLiteral("8"));
        Click(QStringLiteral("Button3"));
        return Form->IsSerialPortOpen();
    }
    void CloseSerialPort() const { Click(QStringLiteral("Button4")); }

    // ---- the log ----

    QStringList LogLines() const {
        QStringList lines;
        TLogView* log = Log();
        for (qsizetype i = 0; i < log->LineCount(); ++i)
            lines << log->Line(i);
        return lines;
    }
    QString LastLogLine() const {
        TLogView* log = Log();
        const qsizetype n = log->LineCount();
        return n ? log->Line(n - 1) : QString();
    }
    // Changes whenever the log gains or loses text.
    QString LogState() const {
        return QString::number(Log()->LineCount()) + QLatin1Char('|') + LastLogLine();
    }
    // Serves events until the log changed from the state given, at most timeoutMs.
    bool WaitForLogChange(const QString& before, int timeoutMs = 5000) const {
        return QTest::qWaitFor([&] { return LogState() != before; }, timeoutMs);
    }

    // ---- files ----

    // Writes bytes as a file of the folder (e.g. a Settings.ini).
    static void WriteFile(const QString& dir, const QString& name, const QByteArray& bytes) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    // Closes the window as the user does (saves the files), then destroys it.
    void CloseAndDestroy() {
        Form->close();
        Form.reset();
    }

    QTemporaryDir Dir;
    TDialogsRecorder Dialogs;
    std::unique_ptr<TForm1> Form;
    bool Shown = false;
};
