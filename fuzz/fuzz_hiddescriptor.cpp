// SPDX-License-Identifier: GPL-3.0-or-later
// HID report descriptors as a device may send them, broken ones included. The sizes read
// agree with a reference that first cuts the descriptor into items and then adds up report
// size times report count for each Input and Output item by report id (Push and Pop keep
// the global items, at most 32 levels deep); the lengths derived from them are consistent.

#include "FuzzSupport.h"
#include "hid/HidReportDescriptor.h"

#include <algorithm>
#include <vector>

namespace {

struct TItem {
    int Type;
    int Tag;
    uint32_t Value;
};

// The short items, in order; long items are skipped and a cut-off item ends the list.
std::vector<TItem> ShortItems(const QByteArray& d) {
    std::vector<TItem> items;
    qsizetype at = 0;
    while (at < d.size()) {
        const uint8_t prefix = uint8_t(d[at]);
        if (prefix == 0xFE) {
            if (at + 1 >= d.size())
                break;
            at += 3 + uint8_t(d[at + 1]);
            continue;
        }
        static constexpr int DataSizes[] = {0, 1, 2, 4};
        const int size = DataSizes[prefix & 3];
        if (at + 1 + size > d.size())
            break;
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | uint8_t(d[at + 1 + i]);
        items.push_back({(prefix >> 2) & 3, prefix >> 4, value});
        at += 1 + size;
    }
    return items;
}

struct TGlobals {
    uint64_t Size = 0;
    uint64_t Count = 0;
    uint8_t Id = 0;
};

THidReportLayout ReferenceLayout(const QByteArray& descriptor) {
    constexpr uint64_t MaxBits = uint64_t(1) << 24;
    THidReportLayout layout;
    std::map<uint8_t, uint64_t> bits[2]; // input, output
    TGlobals globals;
    std::vector<TGlobals> stack;
    for (const TItem& item : ShortItems(descriptor)) {
        if (item.Type == 1 && item.Tag == 7)
            globals.Size = item.Value;
        else if (item.Type == 1 && item.Tag == 9)
            globals.Count = item.Value;
        else if (item.Type == 1 && item.Tag == 8) {
            globals.Id = uint8_t(item.Value & 0xFF);
            layout.UsesReportIds = true;
        } else if (item.Type == 1 && item.Tag == 0xA && stack.size() < 32)
            stack.push_back(globals);
        else if (item.Type == 1 && item.Tag == 0xB && !stack.empty()) {
            globals = stack.back();
            stack.pop_back();
        } else if (item.Type == 0 && (item.Tag == 8 || item.Tag == 9)) {
            uint64_t& total = bits[item.Tag - 8][globals.Id];
            total = std::min(MaxBits, total + globals.Size * globals.Count);
        }
    }
    for (int direction = 0; direction < 2; ++direction) {
        auto& bytes = direction == 0 ? layout.InputBytes : layout.OutputBytes;
        for (const auto& [id, count] : bits[direction])
            bytes[id] = int((count + 7) / 8);
    }
    return layout;
}

int Longest(const std::map<uint8_t, int>& reports) {
    int longest = 0;
    for (const auto& entry : reports)
        longest = std::max(longest, entry.second);
    return longest;
}

void CheckDerivedLengths(const THidReportLayout& layout) {
    const int output = Longest(layout.OutputBytes);
    const int input = Longest(layout.InputBytes);
    FUZZ_CHECK(layout.OutputReportByteLength() == (output > 0 ? output + 1 : 0));
    FUZZ_CHECK(layout.InputReportByteLength() == (input > 0 ? input + 1 : 0));
    FUZZ_CHECK(output <= (1 << 21) && input <= (1 << 21));
    for (int id = 0; id < 256; ++id) {
        const uint8_t key = layout.UsesReportIds ? uint8_t(id) : 0;
        const auto found = layout.OutputBytes.find(key);
        FUZZ_CHECK(layout.OutputDataLength(uint8_t(id)) ==
                   (found == layout.OutputBytes.end() ? 0 : found->second));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const QByteArray descriptor(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const THidReportLayout layout = ParseHidReportDescriptor(descriptor);
    const THidReportLayout expected = ReferenceLayout(descriptor);
    FUZZ_CHECK(layout.UsesReportIds == expected.UsesReportIds);
    FUZZ_CHECK(layout.InputBytes == expected.InputBytes);
    FUZZ_CHECK(layout.OutputBytes == expected.OutputBytes);
    CheckDerivedLengths(layout);
    return 0;
}
