// The extension bar, its settings, the port list's extras and the capture file.

#include "window/Extensions.h"

#include "log/LogView.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "serial/NodeWatcher.h"
#include "serial/PortAccess.h"
#include "serial/SerialDeviceInfo.h"
#include "window/Controls.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>

namespace {

const QString Ekler = QStringLiteral("Ekler");

// The header row's free part starts this far right of the log's caption and ends this far
// left of "Süre Göster".
constexpr int Gap = 6;

// Calls a function whenever one of the watched widgets moves or is resized.
class TGeometryTap : public QObject {
public:
    TGeometryTap(QObject* parent, std::function<void()> changed)
        : QObject(parent), FChanged(std::move(changed)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
            event->type() == QEvent::Show)
            FChanged();
        return false;
    }

private:
    std::function<void()> FChanged;
};

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString SizeText(qint64 bytes) {
    return QLocale(QLocale::Turkish)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

const QStringList TExtensions::FastBauds = {QStringLiteral("230400"),  QStringLiteral("460800"),
                                            QStringLiteral("500000"),  QStringLiteral("576000"),
                                            QStringLiteral("921600"),  QStringLiteral("1000000"),
                                            QStringLiteral("1500000"), QStringLiteral("2000000"),
                                            QStringLiteral("3000000"), QStringLiteral("4000000")};

// ---- the lamp ----

TLineLamp::TLineLamp(const QString& name, QWidget* parent) : QWidget(parent), FName(name) {
    setObjectName(QStringLiteral("Lamba") + name);
    setToolTip(name);
}

void TLineLamp::SetState(TState state) {
    if (state == FState)
        return;
    FState = state;
    update();
}

QSize TLineLamp::sizeHint() const {
    return {fontMetrics().horizontalAdvance(FName) + 8, 15};
}

// The line's name on the lamp itself, so four lamps take little room.
void TLineLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor fill[] = {QColor(0xB4, 0xB4, 0xB4), QColor(0, 0x50, 0), QColor(0, 255, 0)};
    static const QColor text[] = {QColor(0x50, 0x50, 0x50), QColor(0xC8, 0xC8, 0xC8), Qt::black};
    const QRectF lamp = QRectF(rect()).adjusted(0.5, (height() - 15) / 2.0 + 0.5, -0.5,
                                                -(height() - 15) / 2.0 - 0.5);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(fill[FState]);
    p.drawRoundedRect(lamp, 3, 3);
    p.setPen(text[FState]);
    p.drawText(lamp, Qt::AlignCenter, FName);
}

// ---- the bar ----

TExtensions::TExtensions(TForm1& form) : QObject(&form), F(form) {
    setObjectName(QStringLiteral("Ekler"));
    F.ComboBox1->addItems(FastBauds);
    CreateBar();
    Watcher = new TNodeWatcher(this);
    ConnectControls();
    AskCaptureFile = [this] {
        return QFileDialog::getSaveFileName(&F, QStringLiteral("Kayıt dosyası"), QString(),
                                            QStringLiteral("Tüm dosyalar (*)"));
    };
}

TExtensions::~TExtensions() {
    Capture.Stop();
}

QCheckBox* TExtensions::MakeBox(const QString& caption, const QString& tip) {
    auto* box = new QCheckBox(caption, Bar);
    box->setToolTip(tip);
    // Clicking a box must not take the focus from the log or the send fields.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

void TExtensions::CreateBar() {
    Bar = new QWidget(F.Panel1);
    Bar->setObjectName(QStringLiteral("EklerBar"));
    auto* row = new QHBoxLayout(Bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    CreateLineControls(row);
    CreateCaptureControls(row);
    auto* tap = new TGeometryTap(this, [this] { PlaceBar(); });
    F.Panel1->installEventFilter(tap);
    F.CheckBoxSureGoster->installEventFilter(tap);
    PlaceBar();
}

QPushButton* TExtensions::MakeButton(const QString& caption, const QString& tip) {
    auto* button = new QPushButton(caption, Bar);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(button->fontMetrics().horizontalAdvance(caption) + 10, 19);
    return button;
}

void TExtensions::CreateLineControls(QHBoxLayout* row) {
    Timestamps = MakeBox(QStringLiteral("Zaman"), QStringLiteral("Her satırın başına saat"));
    SentData = MakeBox(QStringLiteral("Giden"), QStringLiteral("Gönderileni göster"));
    Dtr = MakeBox(QStringLiteral("DTR"), QStringLiteral("DTR hattı (port açıkken hemen)"));
    Rts = MakeBox(QStringLiteral("RTS"), QStringLiteral("RTS hattı (port açıkken hemen)"));
    for (QWidget* w : {static_cast<QWidget*>(Timestamps), static_cast<QWidget*>(SentData),
                       static_cast<QWidget*>(Dtr), static_cast<QWidget*>(Rts)})
        row->addWidget(w);
    const char* names[] = {"CTS", "DSR", "DCD", "RI"};
    for (size_t i = 0; i < Lamps.size(); ++i) {
        Lamps[i] = new TLineLamp(QString::fromLatin1(names[i]), Bar);
        row->addWidget(Lamps[i]);
    }
    Break = MakeButton(QStringLiteral("Break"), QStringLiteral("Hatta 250 ms break"));
    Break->setEnabled(false);
    row->addWidget(Break);
    Reconnect = MakeBox(QStringLiteral("Yeniden bağlan"),
                        QStringLiteral("Çıkarılan aygıt geri takılınca portu yeniden aç"));
    row->addWidget(Reconnect);
}

void TExtensions::CreateCaptureControls(QHBoxLayout* row) {
    CaptureButton =
        MakeButton(QStringLiteral("Kayıt"), QStringLiteral("Alınan her baytı bir dosyaya yaz"));
    CaptureButton->setCheckable(true);
    row->addWidget(CaptureButton);
    // Name above size in the small font: two short lines fit where one long one would not.
    CaptureStatus = new QLabel(Bar);
    CaptureStatus->setObjectName(QStringLiteral("KayitDurumu"));
    CaptureStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = CaptureStatus->font();
    small.setPixelSize(9);
    CaptureStatus->setFont(small);
    row->addWidget(CaptureStatus, 1);
}

// Between the log's caption and "Süre Göster", which moves with the right edge: the bar
// follows it and clips what does not fit, so it never covers a designed control.
void TExtensions::PlaceBar() {
    const QWidget* caption = F.Find<QWidget>(QStringLiteral("Label1"));
    const int left = qMax(70, caption ? caption->geometry().right() + 1 + Gap : 70);
    const int right = F.CheckBoxSureGoster->x() - Gap;
    const int top = 2;
    const int height = F.Memo1->y() - top;
    Bar->setGeometry(left, top, qMax(0, right - left), qMax(0, height));
    Bar->setVisible(right > left && height > 0);
    ShowCaptureStatus();
}

void TExtensions::ConnectControls() {
    connect(Timestamps, &QCheckBox::toggled, this, [this](bool on) { F.LogTimestamps = on; });
    connect(SentData, &QCheckBox::toggled, this, [this](bool on) { F.LogSentData = on; });
    connect(Dtr, &QCheckBox::toggled, this, [this] { Guarded([this] { ApplyOutputLine(Dtr); }); });
    connect(Rts, &QCheckBox::toggled, this, [this] { Guarded([this] { ApplyOutputLine(Rts); }); });
    connect(Break, &QPushButton::clicked, this, [this] { Guarded([this] { SendBreak(); }); });
    connect(Reconnect, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            StopReconnect();
    });
    // The user's own "Port Ac" or "Port Kapat" ends any wait for a lost port.
    connect(F.Button3, &QPushButton::clicked, this, [this] { StopReconnect(); });
    connect(F.Button4, &QPushButton::clicked, this, [this] { StopReconnect(); });
    connect(Watcher, &TNodeWatcher::Appeared, this, [this] { Guarded([this] { TryReopen(); }); });
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, [this] { Guarded([this] { TryReopen(); }); });
    connect(CaptureButton, &QPushButton::clicked, this,
            [this] { Guarded([this] { CaptureClicked(); }); });
    FCaptureTimer.setInterval(250);
    connect(&FCaptureTimer, &QTimer::timeout, this, [this] { ShowCaptureStatus(); });
}

// ---- settings ----

void TExtensions::LoadSettings(const TIniFile& ini) {
    auto flag = [&](const char* key) {
        return ini.ReadString(Ekler, QString::fromLatin1(key), Flag(false)) == Flag(true);
    };
    Timestamps->setChecked(flag("Zaman"));
    SentData->setChecked(flag("GonderileniGoster"));
    Dtr->setChecked(flag("DTR"));
    Rts->setChecked(flag("RTS"));
    Reconnect->setChecked(flag("YenidenBaglan"));
    SelectLastPort(ini);
}

void TExtensions::SaveSettings(TIniFile& ini) const {
    const bool anyOn = Timestamps->isChecked() || SentData->isChecked() || Dtr->isChecked() ||
                       Rts->isChecked() || Reconnect->isChecked();
    // A file that never had the section keeps the designed form until something is on.
    if (!anyOn && !ini.SectionExists(Ekler))
        return;
    ini.WriteString(Ekler, QStringLiteral("Zaman"), Flag(Timestamps->isChecked()));
    ini.WriteString(Ekler, QStringLiteral("GonderileniGoster"), Flag(SentData->isChecked()));
    ini.WriteString(Ekler, QStringLiteral("DTR"), Flag(Dtr->isChecked()));
    ini.WriteString(Ekler, QStringLiteral("RTS"), Flag(Rts->isChecked()));
    ini.WriteString(Ekler, QStringLiteral("YenidenBaglan"), Flag(Reconnect->isChecked()));
}

// The designed load selects a stored COM name from the list; a stored device path is put
// in the list and selected the same way, when its node is there.
void TExtensions::SelectLastPort(const TIniFile& ini) {
    if (F.ComboBox5->currentIndex() >= 0)
        return;
    const QString stored =
        ini.ReadString(QStringLiteral("Genel"), QStringLiteral("Telyolu"), QString());
    if (!stored.startsWith(u'/') || !QFileInfo::exists(stored))
        return;
    F.ComboBox5->addItem(stored);
    F.ComboBox5->setCurrentIndex(F.ComboBox5->count() - 1);
}

// ---- the port list ----

void TExtensions::PortsListed() {
    for (int i = 0; i < F.ComboBox5->count(); ++i) {
        const QString path = F.ComboBox5->itemText(i);
        const QString tip = DeviceDescription(UsbIdentity(path), ByIdNames(path, SerialByIdDir));
        if (!tip.isEmpty())
            F.ComboBox5->setItemData(i, tip, Qt::ToolTipRole);
    }
    if (FDeniedHintShown)
        return;
    QStringList denied;
    ListDeniedComPorts(&denied, F.SerialDeviceDir, SysClassTty, AccessProbe);
    if (denied.isEmpty())
        return;
    FDeniedHintShown = true;
    F.LogLine(DeniedPortsLine(denied, DeviceGroup(denied.front())));
}

// ---- the capture file ----

void TExtensions::CaptureClicked() {
    if (Capture.Running())
        StopCapture();
    else
        StartCapture();
}

void TExtensions::StartCapture() {
    const QString path = AskCaptureFile ? AskCaptureFile() : QString();
    if (path.isEmpty()) {
        CaptureButton->setChecked(false);
        return;
    }
    if (!Capture.Start(path)) {
        CaptureButton->setChecked(false);
        Dialogs().ShowMessage(
            QStringLiteral("Kayıt dosyası açılamadı: %1: %2").arg(path, Capture.Error()));
        return;
    }
    CaptureButton->setChecked(true);
    CaptureStatus->setToolTip(path);
    F.LogLine(QStringLiteral("Kayıt başladı: %1").arg(path));
    FCaptureTimer.start();
    ShowCaptureStatus();
}

void TExtensions::StopCapture() {
    FCaptureTimer.stop();
    const bool whole = Capture.Stop();
    CaptureButton->setChecked(false);
    CaptureStatus->clear();
    CaptureStatus->setToolTip(QString());
    if (whole) {
        F.LogLine(QStringLiteral("Kayıt bitti: %1 (%2 bayt)")
                      .arg(Capture.FileName())
                      .arg(Capture.BytesWritten()));
        return;
    }
    const QString text = QStringLiteral("Kayıt durdu: %1 yazılamadı: %2 (%3 bayt yazıldı)")
                             .arg(Capture.FileName(), Capture.Error())
                             .arg(Capture.BytesWritten());
    F.LogLine(text);
    Dialogs().ShowMessage(text);
}

// The file's name and how much it holds, while it runs; a failed write ends it here.
void TExtensions::ShowCaptureStatus() {
    if (!Capture.Running())
        return;
    if (Capture.Failed()) {
        StopCapture();
        return;
    }
    const QString name = CaptureStatus->fontMetrics().elidedText(
        QFileInfo(Capture.FileName()).fileName(), Qt::ElideMiddle, CaptureStatus->width());
    CaptureStatus->setText(name + u'\n' + SizeText(Capture.BytesTaken()));
}
