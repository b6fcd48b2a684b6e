// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small widgets that stand in for the original's panels, splitters, radio groups and shape.

#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QStringList>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The tag number some controls carry for small state (collapse sizes, markers).
int Tag(const QObject* component);
void SetTag(QObject* component, int value);

// Edit fields hold any length of text that fits in memory; the toolkit's default cuts what is
// typed, pasted or set at 32,767 characters without a word.
void HoldAnyLength(QLineEdit* edit);

// The width a check box needs to show its whole caption in the program's style: the box, the
// gap and the text, and a pixel each side for the focus mark.
int CaptionExtent(const QCheckBox* box);

// A panel that reports double-clicks on itself.
class TPanel : public QFrame {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent);
    std::function<void()> OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A splitter bar: dragging it resizes the control it belongs to. The owner lays out.
class TSplitterBar : public QWidget {
    Q_OBJECT
public:
    enum TAlign { alTop, alBottom, alLeft };
    TSplitterBar(QWidget* parent, TAlign align);
    TAlign Align() const { return FAlign; }
    // Called while dragging with how far the bar should move along its axis to stay under
    // the pointer; the owner moves it as far as the panels allow.
    std::function<void(int delta)> OnDrag;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TAlign FAlign;
    bool FDragging = false;
    int FGrab = 0; // where along the bar the pointer took hold
};

// A group box of radio buttons with an item index (-1 when none is chosen).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;

private:
    QButtonGroup* FGroup;
    QList<QRadioButton*> FButtons;
};

// A filled rectangle used as a state lamp.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent);
    QColor BrushColor() const { return FColor; }
    void SetBrushColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FColor = Qt::white;
};
