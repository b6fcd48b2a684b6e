// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The numbers in the text lines a device sends, as the plot reads them.
//
// Lines end at LF or CR (so CR LF, LF and a lone CR all end one); empty lines carry nothing.
// A line may arrive over any number of chunks. A line longer than MaxLine bytes is dropped
// whole: its bytes are not kept, and reading starts again after its end, so a device that
// never sends a line end costs no memory and no time beyond a glance at each byte.
//
// Fields are the runs of characters between separators (commas, semicolons, tabs, blanks);
// a run of separators counts as one. A field "name:value" or "name=value" names its series
// (the name is what stands before the first ':' or '='); a field "name:" or "name=" takes
// the next field as its value ("temp: 21.5"). Every other field is named by its position
// among the line's fields, counting from 1, so a column keeps its name when a field before
// it is text. A value is a decimal number with an optional sign and exponent ("-1.5e-3",
// "+7", ".5"); "nan" and "inf" (any letter case) are numbers that cannot be drawn and leave
// a gap. A field that is not a number is skipped.

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <optional>
#include <vector>

class TLineSplitter {
public:
    static constexpr qsizetype MaxLine = 4096;
    using TLineSink = std::function<void(QByteArrayView line)>;

    // Calls sink for each line completed by bytes, without its line end.
    void Feed(QByteArrayView bytes, const TLineSink& sink);
    // Forgets a partial line.
    void Reset();
    // Lines dropped for their length so far.
    qint64 LongLines() const { return FLongLines; }

private:
    void Keep(QByteArrayView part);
    void Finish(QByteArrayView part, const TLineSink& sink);

    QByteArray FPartial;
    bool FSkipping = false;
    qint64 FLongLines = 0;
};

struct TField {
    QByteArrayView name; // empty: named by column
    int column = 0;      // 1-based position among the line's fields
    double value = 0;    // NaN where the line said "nan" or "inf"
};

// The numeric fields of one line, in order; out is cleared first. The names point into line.
void ParseFields(QByteArrayView line, std::vector<TField>& out);

// A whole field read as a number, or nothing when it is not one.
std::optional<double> ParseNumber(QByteArrayView text);
