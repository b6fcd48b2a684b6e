// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every byte shown as the character of the same number, as the Latin-1 code page does: the
// simplest table the log's text form (TLogCharTable) can be given.

#include <array>
#include <cstddef>

inline const std::array<char16_t, 256>& Latin1Table() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (size_t b = 0; b < t.size(); ++b)
            t[b] = char16_t(b);
        return t;
    }();
    return table;
}
