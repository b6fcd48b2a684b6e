// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the tools beside the designed window: the parts it lends to their
// host, what it does when they ask, and the one place they are registered (ExtRegistry.cpp).

#include "log/LogView.h"
#include "log/TimeStamp.h"
#include "window/Controls.h"
#include "window/ExtHost.h"
#include "window/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

void TForm1::CreateExtensionHost() {
    const TExtensionHost::TWindowParts parts{Panel1,
                                             Find<QWidget>(QStringLiteral("Label1")),
                                             CheckBoxSureGoster,
                                             Memo1,
                                             ComboBox5,
                                             ComboBox1,
                                             Find<QWidget>(QStringLiteral("GroupBox1")),
                                             Edit4};
    ExtensionHost = new TExtensionHost(parts, this);
    connect(ExtensionHost, &TExtensionHost::LogLineAdded, this, &TForm1::LogLine);
    connect(ExtensionHost, &TExtensionHost::LogTimestampsChosen, this,
            [this](bool on) { LogTimestamps = on; });
    connect(ExtensionHost, &TExtensionHost::LogSentDataChosen, this,
            [this](bool on) { LogSentData = on; });
    connect(ExtensionHost, &TExtensionHost::CsumKindChosen, this,
            [this](TCsumKind kind) { CsumKind = kind; });
    // A sequence begun under the other encoding is no part of the new one's text.
    connect(ExtensionHost, &TExtensionHost::TextUtf8Chosen, this, [this](bool on) {
        TextUtf8 = on;
        ReceivedUtf8.Reset();
    });
    connect(ExtensionHost, &TExtensionHost::LogDumpChosen, this, [this](bool on) { LogDump = on; });
    connect(ExtensionHost, &TExtensionHost::LogLimitChosen, this,
            [this](qint64 bytes) { Memo1->SetLimit(bytes); });
    // "Port Kapat" ends the wait for a lost port, so it stays in use meanwhile.
    connect(ExtensionHost, &TExtensionHost::SerialPortAwaited, this,
            [this] { Button4->setEnabled(true); });
    connect(ExtensionHost, &TExtensionHost::SerialPortReopened, this, [this] {
        SerialPortOpen = true;
        Button3->setEnabled(false);
        Button4->setEnabled(true);
    });
    ExtensionHost->SetByteStreamOpener([this] { return OpenByteStream(); });
    // A stream's bytes would bury the log: one line stands for them, as sent data.
    connect(ExtensionHost, &TExtensionHost::StreamSummarySent, this, [this](const QString& line) {
        if (!LogSentData)
            return;
        Memo1->AddLine((LogTimestamps ? LogTimeStamp() : QString()) + QStringLiteral("> ") + line,
                       ltSent);
        Memo1->AppendText(u"\n", ltSent);
        Memo1->ScrollToEnd();
    });
    connect(Button3, &QPushButton::clicked, ExtensionHost, &TExtensionHost::PortButtonPressed);
    connect(Button4, &QPushButton::clicked, ExtensionHost, &TExtensionHost::PortButtonPressed);
    AddExtensions(*ExtensionHost);
}
