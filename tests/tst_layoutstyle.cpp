// SPDX-License-Identifier: GPL-3.0-or-later
// The style as the user sees it: every text readable against what it is drawn on (4.5:1) in
// every state, a tick in checked boxes, a focus mark, readable small captions, and message
// and input boxes wide enough for their title. Colours are measured on rendered controls
// where a style sheet could draw something other than the palette says.

#include "platform/DialogBoxes.h"
#include "tests/support/WindowFixture.h"
#include "window/Controls.h"
#include "window/Style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleOptionButton>
#include <QToolTip>

namespace {

// The contrast of a rendered text: the commonest colour of the area is the background, the
// colour farthest from it the text (the full-colour cores of the glyph stems).
double RenderedContrast(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, ContrastRatio(QColor(it.key()), QColor(background)));
    return best;
}

QImage Grab(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Inside a control's frame, where only its text and fill are.
QRect Inner(const QWidget* w) {
    return w->rect().adjusted(3, 3, -3, -3);
}

// Pixels of an area that stand out from colour by at least ratio.
int Marked(const QImage& image, const QRect& area, const QColor& colour, double ratio) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += ContrastRatio(QColor(image.pixel(x, y)), colour) >= ratio;
    return n;
}

// Columns of a rendered word with no ink: the gaps between its letters.
int BlankColumns(const QString& word, const QFont& font) {
    const QFontMetrics fm(font);
    QImage image(fm.horizontalAdvance(word) + 4, fm.height() + 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(2, 2 + fm.ascent(), word);
    }
    int blank = 0;
    bool inked = false;
    for (int x = 0; x < image.width(); ++x) {
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        const bool ink = darkest < 160; // a faint fringe of smoothing does not part letters
        if (inked && !ink)
            ++blank;
        inked = ink;
    }
    return blank;
}

} // namespace

class TestLayoutStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QApplication::setFont(TForm1::DesignedFont());
        ApplyDarkGoldStyle(*qApp);
    }

    void everyTextColourIsReadable() {
        for (const TColourPair& pair : TextColourPairs())
            QVERIFY2(ContrastRatio(pair.text, pair.background) >= MinTextContrast,
                     qPrintable(pair.where));
        const QPalette palette = QApplication::palette();
        const std::pair<QPalette::ColorRole, QPalette::ColorRole> roles[] = {
            {QPalette::WindowText, QPalette::Window},
            {QPalette::Text, QPalette::Base},
            {QPalette::Text, QPalette::AlternateBase},
            {QPalette::ButtonText, QPalette::Button},
            {QPalette::HighlightedText, QPalette::Highlight},
            {QPalette::ToolTipText, QPalette::ToolTipBase},
            {QPalette::PlaceholderText, QPalette::Base},
            {QPalette::BrightText, QPalette::Base},
        };
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (const auto& [text, background] : roles)
                QVERIFY2(ContrastRatio(palette.color(group, text),
                                       palette.color(group, background)) >= MinTextContrast,
                         qPrintable(QStringLiteral("group %1, role %2 on %3")
                                        .arg(group)
                                        .arg(text)
                                        .arg(background)));
    }

    // The fault: the current entry of an open list was dark grey on near black, so a port
    // list with one entry looked empty.
    void openListShowsItsEntries() {
        TWindowFixture w;
        for (int entries : {1, 8}) {
            auto* list = w.Get<QComboBox>(entries == 1 ? "ComboBox5" : "ComboBox1");
            if (entries == 1) {
                list->clear();
                list->addItem(QStringLiteral("/dev/ttyUSB0"));
            }
            list->setCurrentIndex(0);
            list->showPopup();
            QAbstractItemView* view = list->view();
            QTRY_VERIFY(view->isVisible());
            const QImage image = Grab(view->viewport());
            for (int row = 0; row < list->count(); ++row) {
                const QRect item = view->visualRect(list->model()->index(row, 0));
                if (!image.rect().contains(item))
                    continue; // scrolled out of the open list
                QVERIFY2(RenderedContrast(image, item.intersected(image.rect())) >= MinTextContrast,
                         qPrintable(list->itemText(row)));
            }
            list->hidePopup();
        }
    }

    void buttonTextIsReadableInEveryState_data() {
        QTest::addColumn<QString>("state");
        for (const char* state : {"normal", "hover", "focus", "pressed", "disabled"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }

    void buttonTextIsReadableInEveryState() {
        QFETCH(QString, state);
        TWindowFixture w;
        QApplication::setActiveWindow(w.Form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
        auto* button = w.Get<QPushButton>("Button9");
        if (state == u"hover")
            button->setAttribute(Qt::WA_UnderMouse);
        else if (state == u"focus")
            button->setFocus();
        else if (state == u"pressed")
            button->setDown(true);
        else if (state == u"disabled")
            button->setEnabled(false);
        QVERIFY(RenderedContrast(Grab(button), Inner(button)) >= MinTextContrast);
    }

    void menuAndToolTipAreReadable() {
        TWindowFixture w;
        // The row buttons' menu, as a right click on one brings it up.
        auto* menu = w.Get<QMenu>("PopupMenu1");
        auto* rename = w.Get<QAction>("simAta1");
        w.ContextMenu("ButtonXGonder");
        QTRY_VERIFY(menu->isVisible());
        for (bool selected : {false, true}) {
            menu->setActiveAction(selected ? rename : nullptr);
            const QRect item = menu->actionGeometry(rename);
            QVERIFY(RenderedContrast(Grab(menu), item) >= MinTextContrast);
        }
        menu->hide();

        QToolTip::showText(w->mapToGlobal(QPoint(50, 50)), QStringLiteral("Gönder"), w.Form.get());
        QWidget* tip = nullptr;
        QTRY_VERIFY((tip = [] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->inherits("QTipLabel") && t->isVisible())
                    return t;
            return static_cast<QWidget*>(nullptr);
        }()));
        QVERIFY(RenderedContrast(Grab(tip), Inner(tip)) >= MinTextContrast);
        QToolTip::hideText();
    }

    // The fault: a checked box showed a filled square; a tick is a mark on the box's fill.
    void checkedBoxShowsATick() {
        TWindowFixture w;
        const QColor fill = StyleColours().base;
        for (bool checked : {false, true}) {
            auto* box = w.Get<QCheckBox>("CheckBoxSureGoster");
            w.SetChecked("CheckBoxSureGoster", checked);
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect inside = box->style()
                                     ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                                     .adjusted(2, 2, -2, -2);
            const QImage image = Grab(box);
            const int mark = Marked(image, inside, fill, 3.0);
            const int clear = inside.width() * inside.height() - Marked(image, inside, fill, 1.2);
            QVERIFY(checked ? mark >= 6 && clear >= 6 : mark == 0);
        }
    }

    // Whatever has the focus shows it, by a mark that stands out from the panel.
    void focusIsMarked() {
        TWindowFixture w;
        QApplication::setActiveWindow(w.Form.get());
        QVERIFY(QTest::qWaitForWindowActive(w.Form.get()));
        for (const char* name : {"Button9", "CheckBoxTcpClient", "EditIP", "ComboBox1", "Memo1"}) {
            QWidget* control = w.Get(name);
            w.Get("Button10")->setFocus();
            const QImage before = Grab(control);
            control->setFocus();
            QVERIFY(control->hasFocus());
            const QImage after = Grab(control);
            int marked = 0;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    marked +=
                        after.pixel(x, y) != before.pixel(x, y) &&
                        ContrastRatio(QColor(after.pixel(x, y)), StyleColours().window) >= 3.0;
            QVERIFY2(marked >= control->height(), qPrintable(control->objectName()));
        }
    }

    // The fault: "listele" at 9 pixels ran its letters together.
    void smallCaptionsPartTheirLetters() {
        TWindowFixture w;
        for (const char* name : {"Button33", "Button17", "ButtonXCRLF"}) {
            auto* button = w.Get<QPushButton>(name);
            QCOMPARE(button->font().pixelSize(), 9);
            const QString caption = button->text();
            QVERIFY(button->fontMetrics().horizontalAdvance(caption) <= button->width() - 4);
        }
        // Seven letters, six gaps between them.
        QVERIFY(BlankColumns(QStringLiteral("listele"), w.Get("Button33")->font()) >= 6);
    }

    // The window manager cut the titles of the boxes ("isim at…u Test": the platform added
    // the application's name).
    void boxesAreWideEnoughForTheirTitle() {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Telyolu Test"));
        auto restore = qScopeGuard([] { QGuiApplication::setApplicationDisplayName(QString()); });
        const auto message = NewMessageBox(QMessageBox::NoIcon, QStringLiteral("Telyolu Test"),
                                           QStringLiteral("Portu girin"), nullptr);
        message->show();
        QVERIFY(QTest::qWaitForWindowExposed(message.get()));
        QVERIFY(message->width() >= TitleRoom(message->windowTitle()));

        const auto input = NewInputBox(QStringLiteral("isim ata"),
                                       QStringLiteral("yeni buton ismi ver"), QString(), nullptr);
        input->show();
        QVERIFY(QTest::qWaitForWindowExposed(input.get()));
        QVERIFY(input->width() >= TitleRoom(QStringLiteral("isim ata")));
        QVERIFY(TitleRoom(QStringLiteral("isim ata")) >
                QFontMetrics(QApplication::font())
                    .horizontalAdvance(QStringLiteral("isim ata — Telyolu Test")));
        const QString name(40000, u'ğ');
        input->findChild<QLineEdit*>()->setText(name);
        QCOMPARE(input->textValue(), name);
    }
};

QTEST_MAIN(TestLayoutStyle)
#include "tst_layoutstyle.moc"
