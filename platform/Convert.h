// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text to number the way the users of the original know it: decimal with an optional
// sign, hexadecimal after "$" or "0x"; anything else is an error, never a silent 0.

#include <QString>
#include <optional>

// The number, or nothing when the text is not a 32-bit integer.
std::optional<int> TryStrToInt(const QString& text);

// The number; throws EConvertError "'<text>' is not a valid integer value" otherwise.
int StrToInt(const QString& text);

// The number, or def when the text is not one.
int StrToIntDef(const QString& text, int def);
