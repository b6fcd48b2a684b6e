// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Escapes in text sends: \r \n \t \0 \\ and \xHH (two hex digits, either case) stand for
// their bytes. A backslash before anything else, "\x" without two hex digits and a last
// lone backslash are sent as typed.

#include <QByteArray>
#include <QStringView>
#include <functional>

// How the window makes bytes of typed text (its code page, or the low 8 bits).
using TTextEncoder = std::function<QByteArray(QStringView)>;

// The bytes of a typed text: the typed runs between escapes through encode, each escape as
// its byte. A text without escapes gives exactly encode(text).
QByteArray EncodeWithEscapes(QStringView typed, const TTextEncoder& encode);
