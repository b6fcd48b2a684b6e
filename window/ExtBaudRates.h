// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rates beyond the baud list: "Diğer hız…" in the list's context menu, or digits typed while
// the list has the focus and then Enter, add the rate to the list and select it; a stored
// rate the list lacks is put in it at start. After every opening the rate the device
// reports is compared with the one asked for, and a refused or rounded rate gets a log line.

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

class QComboBox;
class TExtensionHost;
class TIniFile;

// A rate from the user's text: whole digits between MinBaud and MaxBaud.
std::optional<uint32_t> ParseBaud(const QString& text);

class TBaudRates : public QObject {
    Q_OBJECT
public:
    explicit TBaudRates(TExtensionHost& host);

    static constexpr uint32_t MinBaud = 50;
    static constexpr uint32_t MaxBaud = 12'000'000;

private:
    bool FilterListEvent(QEvent* event);
    void AskForRate();
    void TakeTypedRate();
    void Select(uint32_t rate);
    void SelectStoredRate(const TIniFile& ini);
    void CheckReadBack();
    void SayOutOfRange(const QString& text);

    TExtensionHost& FHost;
    QComboBox* FList;
    // The digits typed into the list since it last had another key or lost the focus.
    QString FTyped;
};
