// The designed window: every control with its name, kind, parent, caption and place, in the
// window's component order; anchors on resize; the start-up state.

#include "tests/support/WindowFixture.h"
#include "window/Controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

struct TDesigned {
    const char* name;
    const char* parent;
    const char* kind;
    const char* caption;
    QRect place;
};

// The layout as designed, in component order.
const TDesigned Designed[] = {
    {"Splitter1", "Form1", "TSplitterBar", "", {0, 337, 824, 5}},
    {"Splitter3", "Form1", "TSplitterBar", "", {0, 443, 824, 5}},
    {"Splitter2", "Form1", "TSplitterBar", "", {419, 342, 5, 101}},
    {"Button11", "Form1", "QPushButton", "Gönder", {686, 620, 68, 25}},
    {"Edit5", "Form1", "QLineEdit", "", {8, 621, 549, 21}},
    {"Button12", "Form1", "QPushButton", "Csum", {608, 621, 75, 25}},
    {"Button7", "Form1", "QPushButton", "Gönder", {686, 648, 68, 25}},
    {"Edit6", "Form1", "QLineEdit", "", {8, 649, 549, 21}},
    {"Button13", "Form1", "QPushButton", "Csum", {608, 649, 75, 25}},
    {"Button18", "Form1", "QPushButton", "CR+LF", {563, 621, 39, 25}},
    {"Button19", "Form1", "QPushButton", "CR+LF", {563, 647, 39, 25}},
    {"Panel1", "Form1", "TPanel", "", {0, 0, 824, 337}},
    {"Label1", "Panel1", "QLabel", "Alınan Data", {8, 8, 55, 13}},
    {"Memo1", "Panel1", "TLogView", "", {6, 24, 810, 307}},
    {"CheckBoxSureGoster", "Panel1", "QCheckBox", "Süre Göster", {637, 5, 80, 17}},
    {"CheckBoxYeniSatiraEkle", "Panel1", "QCheckBox", "Yeni Satıra Ekle", {723, 5, 97, 17}},
    {"Panel2", "Form1", "TPanel", "", {0, 448, 824, 152}},
    {"Label3", "Panel2", "QLabel", "Baud Rate", {76, 32, 51, 13}},
    {"Label4", "Panel2", "QLabel", "Data Bit", {174, 54, 38, 13}},
    {"Label5", "Panel2", "QLabel", "Parity", {186, 76, 26, 13}},
    {"Label6", "Panel2", "QLabel", "Stop Bit", {175, 101, 37, 13}},
    {"Label7", "Panel2", "QLabel", "Comport", {88, 6, 39, 13}},
    {"Label9", "Panel2", "QLabel", "Çevirilecek Data", {281, 52, 78, 13}},
    {"Label10", "Panel2", "QLabel", "İp", {410, 6, 9, 13}},
    {"OpenIndicator", "Panel2", "TShape", "", {171, 73, 9, 19}},
    {"Label2", "Panel2", "QLabel", "usb Send Report Id:", {448, 52, 95, 13}},
    {"ComboBox1", "Panel2", "QComboBox", "", {130, 27, 145, 21}},
    {"ComboBox2", "Panel2", "QComboBox", "", {218, 50, 57, 21}},
    {"ComboBox3", "Panel2", "QComboBox", "", {218, 73, 57, 21}},
    {"ComboBox4", "Panel2", "QComboBox", "", {218, 100, 57, 21}},
    {"ComboBox5", "Panel2", "QComboBox", "", {131, 2, 102, 21}},
    {"Button2", "Panel2", "QPushButton", "Kaydet", {-1, 50, 75, 21}},
    {"Button4", "Panel2", "QPushButton", "Port Kapat", {0, 97, 74, 21}},
    {"GroupBox1", "Panel2", "QGroupBox", "CSum", {591, 25, 229, 92}},
    {"Label8", "GroupBox1", "QLabel", "Offset", {8, 16, 28, 13}},
    {"Label12", "GroupBox1", "QLabel", "CR LF", {126, 13, 30, 13}},
    {"Edit2", "GroupBox1", "QLineEdit", nullptr, {40, 11, 65, 21}},
    {"RadioGroup1", "GroupBox1", "TRadioGroup", "Sıra", {4, 34, 105, 53}},
    {"RadioGroup2", "GroupBox1", "TRadioGroup", "Csum Durumu", {132, 37, 89, 51}},
    {"EditCRLF", "GroupBox1", "QLineEdit", "0D 0A", {160, 10, 66, 21}},
    {"Button6", "Panel2", "QPushButton", "Temizle", {-1, 27, 75, 22}},
    {"CheckBoxGonderSonrasiSatirEkle",
     "Panel2",
     "QCheckBox",
     "Gönderden sonra Satır Ekle",
     {674, 3, 152, 17}},
    {"CheckBoxAlmaHexString", "Panel2", "QCheckBox", "hex / string", {598, 2, 73, 17}},
    {"EditCevirilecekData", "Panel2", "QLineEdit", "", {281, 71, 261, 21}},
    {"ButtonCevir", "Panel2", "QPushButton", "Çevir", {548, 70, 37, 24}},
    {"EditCevrilenData", "Panel2", "QLineEdit", "", {281, 95, 304, 21}},
    {"EditIP", "Panel2", "QLineEdit", nullptr, {352, 4, 175, 21}},
    {"Editport", "Panel2", "QLineEdit", nullptr, {533, 5, 47, 21}},
    {"Button3", "Panel2", "QPushButton", "Port Ac", {-1, 73, 75, 21}},
    {"CheckBoxTcpClient", "Panel2", "QCheckBox", "Tcp Client", {284, 6, 68, 17}},
    {"CheckBoxHexStr2", "Panel2", "QCheckBox", "hex /str", {367, 48, 58, 17}},
    {"CheckBoxTcpServer", "Panel2", "QCheckBox", "Tcp Server ", {504, 29, 81, 17}},
    {"Button33", "Panel2", "QPushButton", "listele", {239, 3, 39, 22}},
    {"Button9", "Panel2", "QPushButton", "Gönder", {746, 118, 68, 25}},
    {"Button10", "Panel2", "QPushButton", "Csum", {683, 118, 58, 25}},
    {"Button17", "Panel2", "QPushButton", "CR+LF", {638, 118, 39, 25}},
    {"CheckBox13", "Panel2", "QCheckBox", "Hex", {598, 122, 37, 17}},
    {"Edit4", "Panel2", "QLineEdit", "", {1, 120, 584, 21}},
    {"BitBtn1", "Panel2", "QPushButton", "-", {3, 7, 28, 20}},
    {"ScanBut", "Panel2", "QPushButton", "Usb Tara", {80, 51, 55, 21}},
    {"CloseButton", "Panel2", "QPushButton", "Usb Kapat", {80, 97, 69, 21}},
    {"NumberBox", "Panel2", "QLineEdit", "", {146, 72, 18, 21}},
    {"OpenBut", "Panel2", "QPushButton", "usb ac", {80, 73, 60, 21}},
    {"ReportIdEdit", "Panel2", "QLineEdit", "0", {549, 51, 33, 21}},
    {"CheckBoxIdTcp", "Panel2", "QCheckBox", "idtcp", {284, 25, 62, 17}},
    {"CheckBoxHttpRequest", "Panel2", "QCheckBox", "HttpRequest", {352, 25, 89, 17}},
    {"Panel3", "Form1", "TPanel", "", {0, 342, 419, 101}},
    {"ButtonXGonder", "Panel3", "QPushButton", "Gönder", {367, 72, 44, 25}},
    {"ButtonXCSUM", "Panel3", "QPushButton", "Csum", {331, 72, 34, 25}},
    {"EditXTimer", "Panel3", "QLineEdit", "1000", {218, 74, 33, 21}},
    {"CheckBoxXTimer", "Panel3", "QCheckBox", "Timer", {172, 76, 46, 17}},
    {"CheckBoxXHex", "Panel3", "QCheckBox", "Hex", {253, 76, 38, 17}},
    {"ButtonXCRLF", "Panel3", "QPushButton", "CR+LF", {292, 72, 38, 25}},
    {"EditXData", "Panel3", "QLineEdit", "", {4, 73, 162, 21}},
    {"BitBtn2", "Panel3", "QPushButton", "-", {3, 0, 28, 20}},
    {"CheckBoxTimerGoster", "Panel3", "QCheckBox", "timer", {48, 1, 49, 17}},
    {"CheckBoxHexGoster", "Panel3", "QCheckBox", "hex", {96, 1, 39, 17}},
    {"CheckBoxCRLFGoster", "Panel3", "QCheckBox", "crlf", {138, 1, 35, 17}},
    {"CheckBoxCsumGoster", "Panel3", "QCheckBox", "csum", {180, 1, 49, 17}},
    {"ButtonEkle1", "Panel3", "QPushButton", "Ekle", {322, 0, 97, 16}},
    {"Panel4", "Form1", "TPanel", "", {424, 342, 400, 101}},
    {"ButtonYGonder", "Panel4", "QPushButton", "Gönder", {348, 72, 44, 25}},
    {"ButtonYCSUM", "Panel4", "QPushButton", "Csum", {312, 72, 34, 25}},
    {"EditYTimer", "Panel4", "QLineEdit", "1000", {199, 74, 33, 21}},
    {"CheckBoxYTimer", "Panel4", "QCheckBox", "Timer", {153, 76, 46, 17}},
    {"CheckBoxYHex", "Panel4", "QCheckBox", "Hex", {234, 76, 38, 17}},
    {"ButtonYCRLF", "Panel4", "QPushButton", "CR+LF", {273, 72, 38, 25}},
    {"EditYData", "Panel4", "QLineEdit", "", {4, 73, 143, 21}},
    {"BitBtn3", "Panel4", "QPushButton", "-", {1, 0, 28, 20}},
    {"CheckBoxTimerY", "Panel4", "QCheckBox", "timer", {40, 3, 49, 17}},
    {"CheckBoxHexY", "Panel4", "QCheckBox", "hex", {88, 3, 39, 17}},
    {"CheckBoxCrlfY", "Panel4", "QCheckBox", "crlf", {130, 3, 35, 17}},
    {"CheckBoxCsumY", "Panel4", "QCheckBox", "csum", {172, 3, 49, 17}},
    {"ButtonEkle2", "Panel4", "QPushButton", "Ekle", {302, 0, 97, 16}},
};

QString CaptionOf(const QObject* c) {
    if (auto* b = qobject_cast<const QAbstractButton*>(c))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(c))
        return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(c))
        return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(c))
        return g->title();
    return QString();
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyDesignedControlInOrder() {
        TWindowFixture w;
        const auto& order = w->Components();
        QCOMPARE(order.size(), std::size(Designed) + 6); // and the six non-visual components
        for (size_t i = 0; i < std::size(Designed); ++i) {
            const TDesigned& d = Designed[i];
            QObject* c = order[i];
            QCOMPARE(c->objectName(), QString::fromLatin1(d.name));
            QVERIFY2(c->inherits(d.kind), d.name);
            auto* widget = qobject_cast<QWidget*>(c);
            QVERIFY(widget);
            QCOMPARE(widget->parentWidget()->objectName(), QString::fromLatin1(d.parent));
            if (d.caption)
                QCOMPARE(CaptionOf(c), QString::fromUtf8(d.caption));
            if (qobject_cast<QLabel*>(c))
                QCOMPARE(widget->pos(), d.place.topLeft()); // labels size to their text
            else
                QCOMPARE(widget->geometry(), d.place);
            QCOMPARE(w->FindComponent(QString::fromLatin1(d.name).toLower()), c);
        }
        QStringList rest;
        for (size_t i = std::size(Designed); i < order.size(); ++i)
            rest << order[i]->objectName();
        QCOMPARE(rest, QStringList({"IdUDPServer1", "TimerX", "TimerY", "PopupMenu1", "simAta1",
                                    "IdTCPClient1"}));
        QCOMPARE(w->simAta1->text(), QStringLiteral("İsim Ata"));
    }

    void startUpState() {
        TWindowFixture w;
        QCOMPARE(w->windowTitle(), QStringLiteral("Telyolu Test v3.4"));
        QVERIFY(w->Button3->isEnabled());
        QVERIFY(!w->Button4->isEnabled());
        QVERIFY(!w->SerialPortOpen);
        QVERIFY(!w->ethernetsoket);
        QVERIFY(w->StartupMarker() != 0); // the data load ran at the first showing
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("9600"));
        QCOMPARE(w->ComboBox5->currentIndex(), -1);
        QCOMPARE(w->ComboBox5->count(), 20);
        QCOMPARE(w->ComboBox5->itemText(19), QStringLiteral("Udp"));
        QCOMPARE(w->font().pixelSize(), 11);
        QCOMPARE(w->Button17->font().pixelSize(), 9);
        QVERIFY(w->TimerX->isActive());
        QVERIFY(w->TimerY->isActive());
        // The spare send lines lie below the client area, out of sight.
        QVERIFY(w->Edit5->y() >= w->height());
        QVERIFY(w->Edit6->y() >= w->height());
    }

    void anchorsFollowTheWindow() {
        TWindowFixture w;
        w->resize(1000, 700);
        QTRY_COMPARE(w->width(), 1000);
        // The bottom panel keeps its height; right-anchored controls move, stretched ones widen.
        QCOMPARE(w->Panel2->geometry(), QRect(0, 548, 1000, 152));
        QCOMPARE(w->Button9->geometry(), QRect(922, 118, 68, 25));
        QCOMPARE(w->Edit4->geometry(), QRect(1, 120, 760, 21));
        QCOMPARE(w->Memo1->geometry(), QRect(6, 24, 986, 307));
        QCOMPARE(w->Panel4->geometry(), QRect(424, 342, 576, 201));
        QCOMPARE(w->ButtonYGonder->geometry(), QRect(524, 172, 44, 25));
        // The spare lines stay the same distance below the bottom edge.
        QCOMPARE(w->Edit5->geometry(), QRect(8, 721, 725, 21));
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
