// SPDX-License-Identifier: GPL-3.0-or-later
// The text forms of the component: the terminator, the enumeration names, and the
// tokenizer they share.

#include "serial/ComPort.h"

#include "platform/Convert.h"

#include <iterator>

namespace {

// Each name's position is the member value that ParityToStr and StrToParity map it to, so the
// order must follow the enumeration.
const QString ParityNames[] = {QStringLiteral("ptNONE"), QStringLiteral("ptODD"),
                               QStringLiteral("ptEVEN"), QStringLiteral("ptMARK"),
                               QStringLiteral("ptSPACE")};
const QString StopBitNames[] = {QStringLiteral("sbONE"), QStringLiteral("sbONE5"),
                                QStringLiteral("snTWO")};

// Returned by the name lookups when no name matches.
constexpr uint8_t NoMember = 255;

// A member past the table's end gives an empty string instead of reading beyond the array.
template <size_t N> QString NameOf(const QString (&names)[N], unsigned member) {
    return member < N ? names[member] : QString();
}

// Case-insensitive linear search, so "ptodd" gives 1.
template <size_t N> uint8_t MemberNamed(const QString (&names)[N], const QString& text) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i].compare(text, Qt::CaseInsensitive) == 0)
            return uint8_t(i);
    }
    return NoMember;
}

// Put back by SetTerminator whenever the new value is rejected.
const QString CrLf = QStringLiteral("\r\n");

} // namespace

// Each terminator character becomes '#' and its decimal code, so "\r\n" reads "#13#10".
QString TComPort::Terminator() const {
    QString text;
    for (QChar c : FTerminator)
        text += u'#' + QString::number(c.unicode());
    return text;
}

void TComPort::SetTerminator(const QString& value) {
    FTerminator.clear();
    // The known-clean prefix of FRxBuf was measured against the old terminator, so searching
    // starts over.
    FRxSearched = 0;
    QString rest = value;
    // The first character stands for the number sign, whatever it is.
    if (!rest.isEmpty())
        rest.remove(0, 1);
    while (!rest.isEmpty()) {
        const auto code = TryStrToInt(NextToken(rest, u'#'));
        // A token that is not a number leaves the CR LF terminator, never a partial one, before
        // throwing.
        if (!code) {
            FTerminator = CrLf;
            throw EComError(QStringLiteral("Illegal terminator string.\r"
                                           "format : #<asciicode>#<asciicode>#<...>\r"
                                           "example: #13#10"));
        }
        // Only the low 16 bits are kept: 65549 becomes 13.
        FTerminator.append(QChar(char16_t(unsigned(*code) & 0xFFFF)));
    }
    // A value such as "#" alone yields no characters.
    if (FTerminator.isEmpty()) {
        FTerminator = CrLf;
        throw EComError(QStringLiteral("Terminator string cannot be empty!"));
    }
}

// Cuts the text before the first separator and removes it and the separator from s: "13#10" gives
// "13" and leaves "10".
QString TComPort::NextToken(QString& s, QChar Separator) {
    if (s.isEmpty())
        return {};
    const qsizetype at = s.indexOf(Separator);
    if (at < 0) {
        QString token = s;
        s.clear();
        return token;
    }
    QString token = s.left(at);
    s.remove(0, at + 1);
    return token;
}

QString TComPort::ParityToStr(TParity ParityMember) {
    return NameOf(ParityNames, ParityMember);
}

QString TComPort::StopbToStr(TStopBit Stopmember) {
    return NameOf(StopBitNames, Stopmember);
}

uint8_t TComPort::StrToParity(const QString& sParity) {
    return MemberNamed(ParityNames, sParity);
}

uint8_t TComPort::StrToStopb(const QString& sStopBit) {
    return MemberNamed(StopBitNames, sStopBit);
}
