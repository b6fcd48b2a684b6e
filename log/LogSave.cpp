// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogSave.h"

#include <algorithm>

namespace {

// Long lines (the hex form appended is one line) go out a piece at a time.
constexpr qsizetype kPieceChars = qsizetype(1) << 20;
// A line costs a little even when short.
constexpr qint64 kLineCost = 16;

} // namespace

// FLines is fixed here, so lines appended to the store later are not written.
TLogSaveJob::TLogSaveJob(const TLogStore& store, const QString& path)
    : FStore(store), FPath(path), FFile(std::make_unique<QSaveFile>(path)),
      FLines(store.LineCount()) {
    FOk = FFile->open(QIODevice::WriteOnly);
}

bool TLogSaveJob::Step(qint64 characters) {
    while (FOk && FLine < FLines && characters > 0) {
        // The separator goes out as each later line begins, so no newline follows the last line;
        // an empty line still gets its separator and then advances, since its count is 0.
        if (FLine > 0 && FColumn == 0)
            FOk = FFile->write("\n", 1) == 1;
        const qsizetype length = FStore.LineLength(FLine);
        // A line of 2,500,000 characters goes out in pieces of 1,048,576, 1,048,576 and 402,848
        // across passes.
        const qsizetype count = std::min(kPieceChars, length - FColumn);
        if (FOk && count > 0) {
            FBuffer.resize(count);
            FStore.Render(FLine, FColumn, FColumn + count,
                          reinterpret_cast<char16_t*>(FBuffer.data()));
            FOk = FFile->write(FBuffer.toUtf8()) >= 0;
        }
        FColumn += count;
        if (FColumn >= length) {
            ++FLine;
            FColumn = 0;
        }
        // Each pass costs its characters plus kLineCost, so a budget of 160 covers about ten empty
        // lines.
        characters -= count + kLineCost;
    }
    return FOk && FLine < FLines;
}

bool TLogSaveJob::FrontDropped(qsizetype lines, qsizetype columns) {
    // With FLine 5 and 3 lines dropped, whole is true and FLine becomes 2.
    const bool whole = FLine > lines || (FLine == lines && FColumn >= columns);
    FLines -= lines;
    FLine -= lines;
    // Only the line now first lost columns, so the place moves left by that many.
    if (FLine == 0)
        FColumn -= columns;
    return whole;
}

std::unique_ptr<QSaveFile> TLogSaveJob::TakeFile() {
    return std::move(FFile);
}

void TLogSaveJob::Cancel() {
    FFile->cancelWriting();
    FFile.reset();
}
