// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ExtCapture.h"

#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "window/ExtHost.h"

#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace {

QString SizeText(qint64 bytes) {
    return QLocale(QLocale::Turkish)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

TCapture::TCapture(TExtensionHost& host) : QObject(&host), FHost(host) {
    setObjectName(QStringLiteral("Capture"));
    FButton = host.AddHeaderButton(QStringLiteral("ButtonKayit"), QStringLiteral("Kayıt"),
                                   QStringLiteral("Alınan her baytı bir dosyaya yaz"));
    FButton->setCheckable(true);
    // Name above size in the small font: two short lines fit where one long one would not.
    FStatus = new QLabel(host.HeaderRow());
    FStatus->setObjectName(QStringLiteral("KayitDurumu"));
    FStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = FStatus->font();
    small.setPixelSize(9);
    FStatus->setFont(small);
    host.AddToHeaderRow(FStatus, 1);

    AskFile = [this] {
        return AskSaveFileName(FButton->window(), QStringLiteral("Kayıt dosyası"), QString(),
                               QStringLiteral("Tüm dosyalar (*)"));
    };
    connect(FButton, &QPushButton::clicked, this, [this] { Guarded([this] { Clicked(); }); });
    connect(&host, &TExtensionHost::Received, this,
            [this](QByteArrayView bytes) { FFile.Write(bytes); });
    connect(&host, &TExtensionHost::HeaderRowPlaced, this, &TCapture::ShowStatus);
    FStatusTimer.setInterval(250);
    connect(&FStatusTimer, &QTimer::timeout, this, &TCapture::ShowStatus);
}

TCapture::~TCapture() {
    FFile.Stop();
}

void TCapture::Clicked() {
    if (FFile.Running())
        Stop();
    else
        Start();
}

void TCapture::Start() {
    const QString path = AskFile ? AskFile() : QString();
    if (path.isEmpty()) {
        FButton->setChecked(false);
        return;
    }
    if (!FFile.Start(path)) {
        FButton->setChecked(false);
        Dialogs().ShowMessage(
            QStringLiteral("Kayıt dosyası açılamadı: %1: %2").arg(path, FFile.Error()));
        return;
    }
    FButton->setChecked(true);
    FStatus->setToolTip(path);
    FHost.AddLogLine(QStringLiteral("Kayıt başladı: %1").arg(path));
    FStatusTimer.start();
    ShowStatus();
}

void TCapture::Stop() {
    FStatusTimer.stop();
    const bool whole = FFile.Stop();
    FButton->setChecked(false);
    FStatus->clear();
    FStatus->setToolTip(QString());
    if (whole) {
        FHost.AddLogLine(QStringLiteral("Kayıt bitti: %1 (%2 bayt)")
                             .arg(FFile.FileName())
                             .arg(FFile.BytesWritten()));
        return;
    }
    const QString text = QStringLiteral("Kayıt durdu: %1 yazılamadı: %2 (%3 bayt yazıldı)")
                             .arg(FFile.FileName(), FFile.Error())
                             .arg(FFile.BytesWritten());
    FHost.AddLogLine(text);
    Dialogs().ShowMessage(text);
}

// The file's name and how much it holds, while it runs; a failed write ends it here.
void TCapture::ShowStatus() {
    if (!FFile.Running())
        return;
    if (FFile.Failed()) {
        Stop();
        return;
    }
    const QString name = FStatus->fontMetrics().elidedText(QFileInfo(FFile.FileName()).fileName(),
                                                           Qt::ElideMiddle, FStatus->width());
    FStatus->setText(name + u'\n' + SizeText(FFile.BytesTaken()));
}
