// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/PlotFields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

bool IsSeparator(char c) {
    return c == ',' || c == ';' || c == '\t' || c == ' ';
}

// The offset of the first CR or LF, -1 when the bytes hold neither.
qsizetype FindLineEnd(QByteArrayView bytes) {
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    for (const char* p = begin; p != end; ++p)
        if (IsLineEnd(*p))
            return p - begin;
    return -1;
}

// The first ':' or '=' splits, so "a=b:1" names "a" with value text "b:1", which is no number and
// is skipped.
qsizetype FindNameEnd(QByteArrayView field) {
    for (qsizetype i = 0; i < field.size(); ++i)
        if (field[i] == ':' || field[i] == '=')
            return i;
    return -1;
}

// The fields of a line, one after another.
class TFieldReader {
public:
    explicit TFieldReader(QByteArrayView line) : FLine(line) {}
    bool Next(QByteArrayView& field) {
        // Leading separators are skipped, so runs of them and separators at either end give no
        // empty field.
        while (FPos < FLine.size() && IsSeparator(FLine[FPos]))
            ++FPos;
        if (FPos == FLine.size())
            return false;
        const qsizetype start = FPos;
        while (FPos < FLine.size() && !IsSeparator(FLine[FPos]))
            ++FPos;
        field = FLine.sliced(start, FPos - start);
        // Counts every field, numeric or not, so Column() is the field's place in the line.
        ++FColumn;
        return true;
    }
    int Column() const { return FColumn; }

private:
    QByteArrayView FLine;
    qsizetype FPos = 0;
    int FColumn = 0;
};

} // namespace

void TLineSplitter::Feed(QByteArrayView bytes, const TLineSink& sink) {
    while (!bytes.isEmpty()) {
        // CR LF ends the line at CR and leaves an empty line at LF, which Finish drops.
        const qsizetype end = FindLineEnd(bytes);
        if (end < 0) {
            // No line end left: the rest waits in FPartial for the next chunk.
            Keep(bytes);
            return;
        }
        Finish(bytes.first(end), sink);
        bytes = bytes.sliced(end + 1);
    }
}

void TLineSplitter::Reset() {
    FPartial.clear();
    FSkipping = false;
}

void TLineSplitter::Keep(QByteArrayView part) {
    if (FSkipping)
        return;
    // The long line is counted here once; Finish then finds FSkipping set and does not count it
    // again.
    if (FPartial.size() + part.size() > MaxLine) {
        FPartial.clear();
        // While skipping, further chunks of this line are thrown away up to its end.
        FSkipping = true;
        ++FLongLines;
        return;
    }
    FPartial.append(part);
}

void TLineSplitter::Finish(QByteArrayView part, const TLineSink& sink) {
    if (!FSkipping) {
        // A line wholly inside one chunk goes to sink without being copied.
        if (FPartial.isEmpty()) {
            if (part.size() > MaxLine)
                ++FLongLines;
            else if (!part.isEmpty())
                sink(part);
        } else if (FPartial.size() + part.size() > MaxLine) {
            ++FLongLines;
        } else {
            FPartial.append(part);
            sink(FPartial);
        }
    }
    // Whatever happened, the next line starts empty and not skipping.
    FPartial.clear();
    FSkipping = false;
}

std::optional<double> ParseNumber(QByteArrayView text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a minus but not a plus; "+-1" must stay no number.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-')
            return std::nullopt;
    }
    if (begin == end)
        return std::nullopt;
    double value = 0;
    // from_chars also reads "nan" and "inf" in any letter case; the finite check below turns them
    // into NaN.
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Out of range ("1e999") is a number too big to draw: a gap, like "inf".
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range))
        return std::nullopt;
    if (error == std::errc::result_out_of_range || !std::isfinite(value))
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

void ParseFields(QByteArrayView line, std::vector<TField>& out) {
    out.clear();
    TFieldReader reader(line);
    QByteArrayView field;
    while (reader.Next(field)) {
        TField parsed;
        parsed.column = reader.Column();
        QByteArrayView valueText = field;
        const qsizetype nameEnd = FindNameEnd(field);
        if (nameEnd >= 0) {
            parsed.name = field.first(nameEnd);
            valueText = field.sliced(nameEnd + 1);
            if (valueText.isEmpty()) {
                // "temp: 21.5": the value is the next field, unless that names itself.
                const TFieldReader beforeNext = reader;
                QByteArrayView next;
                if (!reader.Next(next) || FindNameEnd(next) >= 0) {
                    reader = beforeNext;
                    // A "name:" without a usable value is dropped, and reading goes on from before
                    // the next field.
                    continue;
                }
                // The value field still takes a column: in "temp: 21.5 7", temp is column 1 and 7
                // is column 3.
                valueText = next;
            }
        }
        const std::optional<double> value = ParseNumber(valueText);
        if (!value)
            continue;
        parsed.value = *value;
        out.push_back(parsed);
    }
}
