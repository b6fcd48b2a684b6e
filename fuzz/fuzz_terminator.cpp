// SPDX-License-Identifier: GPL-3.0-or-later
// The "#13#10" terminator form. Any text either sets the terminator a plain reading of the
// rules gives (first character skipped, pieces between number signs converted as numbers,
// low 16 bits of each) or raises with CR LF left in place; what reads back sets the same
// terminator again, and any code units come back through their written form.

#include "FuzzSupport.h"
#include "platform/Convert.h"
#include "serial/ComPort.h"

#include <optional>

namespace {

const QString CrLfForm = QStringLiteral("#13#10");

// The code units, or nothing when the text is malformed or names none.
std::optional<QString> ReferenceTerminator(const QString& value) {
    QStringList pieces = value.mid(1).split(u'#');
    // "#13#" ends in a separator that opens no further piece.
    if (pieces.size() > 1 && pieces.back().isEmpty())
        pieces.removeLast();
    if (value.size() <= 1)
        return std::nullopt;
    QString units;
    for (const QString& piece : pieces) {
        const std::optional<int> code = TryStrToInt(piece);
        if (!code)
            return std::nullopt;
        units += QChar(char16_t(unsigned(*code) & 0xFFFF));
    }
    return units;
}

QString WrittenForm(const QString& units) {
    QString text;
    for (QChar c : units)
        text += u'#' + QString::number(c.unicode());
    return text;
}

void CheckArbitraryText(TComPort& port, const QString& value) {
    const std::optional<QString> expected = ReferenceTerminator(value);
    bool threw = false;
    try {
        port.SetTerminator(value);
    } catch (const EComError&) {
        threw = true;
    }
    FUZZ_CHECK(threw == !expected.has_value());
    const QString readBack = port.Terminator();
    FUZZ_CHECK_EQUAL(readBack, expected ? WrittenForm(*expected) : CrLfForm);
    port.SetTerminator(readBack);
    FUZZ_CHECK_EQUAL(port.Terminator(), readBack);
}

void CheckCodeUnits(TComPort& port, const QString& units) {
    if (units.isEmpty())
        return;
    port.SetTerminator(WrittenForm(units));
    FUZZ_CHECK_EQUAL(port.Terminator(), WrittenForm(units));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static TComPort port;
    FuzzedDataProvider data(bytes, size);
    CheckArbitraryText(port, ConsumeText(data, 64));
    CheckCodeUnits(port, ConsumeText(data, 8));
    return 0;
}
