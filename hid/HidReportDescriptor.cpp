// SPDX-License-Identifier: GPL-3.0-or-later
#include "hid/HidReportDescriptor.h"

#include <algorithm>
#include <vector>

namespace {

// Item types and tags of the short items that decide report sizes (HID 1.11, 6.2.2).
constexpr int ItemTypeMain = 0;
constexpr int ItemTypeGlobal = 1;
constexpr int MainTagInput = 0x8;
constexpr int MainTagOutput = 0x9;
constexpr int GlobalTagReportSize = 0x7;
constexpr int GlobalTagReportId = 0x8;
constexpr int GlobalTagReportCount = 0x9;
constexpr int GlobalTagPush = 0xA;
constexpr int GlobalTagPop = 0xB;
// A long item is this prefix, a data-size byte, a tag byte and the data; it never affects report
// sizes and is skipped whole.
constexpr uint8_t LongItemPrefix = 0xFE;
// A descriptor that pushes without end is broken; the stack stays small regardless.
constexpr size_t MaxPushDepth = 32;

// The global items that Push saves and Pop restores; only these three change report sizes.
struct TGlobalState {
    uint32_t ReportSize = 0;
    uint32_t ReportCount = 0;
    uint8_t ReportId = 0;
};

struct TShortItem {
    int Type = 0;
    int Tag = 0;
    uint32_t Value = 0;
};

// Reads size bytes (0 to 4), low byte first; size 0 gives 0. For example, bytes 0x00 0x01 with
// size 2 give 0x0100, which is 256. The caller checks the bounds.
uint32_t LittleEndianValue(QByteArrayView bytes, qsizetype at, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    }
    return value;
}

class TDescriptorWalker {
public:
    explicit TDescriptorWalker(QByteArrayView descriptor) : FBytes(descriptor) {}

    THidReportLayout Walk() {
        qsizetype at = 0;
        while (at < FBytes.size()) {
            const uint8_t prefix = uint8_t(FBytes[at]);
            if (prefix == LongItemPrefix) {
                // A long item without its size byte ends the walk. If its stated size runs past
                // the end, at passes the size and the loop stops.
                if (at + 1 >= FBytes.size()) {
                    break;
                }
                at += 3 + uint8_t(FBytes[at + 1]);
                continue;
            }
            // Size code 3 means four data bytes. For example, prefix 0x75 has size 1, type
            // (0x75>>2)&3 = 1 (global) and tag 7 (Report Size); prefix 0x95 is Report Count.
            const int size = (prefix & 3) == 3 ? 4 : (prefix & 3);
            // A truncated item ends the walk; the sizes counted before it still count.
            if (at + 1 + size > FBytes.size()) {
                break;
            }
            Apply({(prefix >> 2) & 3, prefix >> 4, LittleEndianValue(FBytes, at + 1, size)});
            at += 1 + size;
        }
        // Bits become bytes only here, once per report id, so several main items of one report
        // round up together.
        FLayout.OutputBytes = BytesOf(FOutputBits);
        FLayout.InputBytes = BytesOf(FInputBits);
        return FLayout;
    }

private:
    void Apply(const TShortItem& item) {
        if (item.Type == ItemTypeGlobal) {
            ApplyGlobal(item);
        } else if (item.Type == ItemTypeMain) {
            ApplyMain(item);
        }
    }

    void ApplyGlobal(const TShortItem& item) {
        switch (item.Tag) {
        case GlobalTagReportSize:
            FState.ReportSize = item.Value;
            break;
        case GlobalTagReportCount:
            FState.ReportCount = item.Value;
            break;
        case GlobalTagReportId:
            // Any Report Id item, even one with value 0, marks the device as using ids. Main items
            // that come before it count under id 0.
            FState.ReportId = uint8_t(item.Value);
            FLayout.UsesReportIds = true;
            break;
        case GlobalTagPush:
            // Pushes deeper than 32 are ignored, so their matching pops restore states that were
            // pushed earlier.
            if (FStack.size() < MaxPushDepth) {
                FStack.push_back(FState);
            }
            break;
        case GlobalTagPop:
            // A Pop with nothing pushed leaves the state unchanged.
            if (!FStack.empty()) {
                FState = FStack.back();
                FStack.pop_back();
            }
            break;
        default:
            break;
        }
    }

    // Feature and collection items add no bits.
    void ApplyMain(const TShortItem& item) {
        if (item.Tag == MainTagOutput) {
            AddBits(FOutputBits);
        } else if (item.Tag == MainTagInput) {
            AddBits(FInputBits);
        }
    }

    // Adds size times count bits to the current report id. For example, Report Size 8 with Report
    // Count 63 adds 504 bits, which is 63 bytes.
    void AddBits(std::map<uint8_t, uint64_t>& bits) const {
        // A report is at most a few kilobytes; the cap keeps absurd counts from overflowing.
        constexpr uint64_t MaxBits = uint64_t(1) << 24;
        uint64_t& total = bits[FState.ReportId];
        total = std::min(MaxBits, total + uint64_t(FState.ReportSize) * FState.ReportCount);
    }

    // Rounds up, so 12 bits become 2 bytes.
    static std::map<uint8_t, int> BytesOf(const std::map<uint8_t, uint64_t>& bits) {
        std::map<uint8_t, int> bytes;
        for (const auto& [id, count] : bits) {
            bytes[id] = int((count + 7) / 8);
        }
        return bytes;
    }

    QByteArrayView FBytes;
    TGlobalState FState;
    std::vector<TGlobalState> FStack;
    std::map<uint8_t, uint64_t> FOutputBits;
    std::map<uint8_t, uint64_t> FInputBits;
    THidReportLayout FLayout;
};

} // namespace

namespace {
// Adds one byte for the report id even when the device uses none. For example, {0: 63} gives 64
// and {1: 8, 2: 32} gives 33. An empty map, or one where every report is 0 bytes, gives 0.
int LongestWithReportId(const std::map<uint8_t, int>& reports) {
    int longest = 0;
    for (const auto& [id, bytes] : reports) {
        longest = std::max(longest, bytes);
    }
    return longest > 0 ? longest + 1 : 0;
}
} // namespace

int THidReportLayout::OutputReportByteLength() const {
    return LongestWithReportId(OutputBytes);
}

int THidReportLayout::InputReportByteLength() const {
    return LongestWithReportId(InputBytes);
}

// Without report ids, the single report is kept under id 0, so any requested id finds it.
int THidReportLayout::OutputDataLength(uint8_t reportId) const {
    const auto found = OutputBytes.find(UsesReportIds ? reportId : uint8_t(0));
    return found == OutputBytes.end() ? 0 : found->second;
}

// Each call walks with a fresh walker; no state carries over between calls.
THidReportLayout ParseHidReportDescriptor(QByteArrayView descriptor) {
    return TDescriptorWalker(descriptor).Walk();
}
