#include "log/LogSave.h"

#include <algorithm>

namespace {

// Long lines (the hex form appended is one line) go out a piece at a time.
constexpr qsizetype kPieceChars = qsizetype(1) << 20;
// A line costs a little even when short.
constexpr qint64 kLineCost = 16;

} // namespace

TLogSaveJob::TLogSaveJob(const TLogStore& store, const QString& path)
    : store_(store), path_(path), file_(std::make_unique<QSaveFile>(path)),
      lines_(store.LineCount()) {
    ok_ = file_->open(QIODevice::WriteOnly);
}

bool TLogSaveJob::Step(qint64 characters) {
    while (ok_ && line_ < lines_ && characters > 0) {
        if (line_ > 0 && column_ == 0)
            ok_ = file_->write("\n", 1) == 1;
        const qsizetype length = store_.LineLength(line_);
        const qsizetype count = std::min(kPieceChars, length - column_);
        if (ok_ && count > 0) {
            buffer_.resize(count);
            store_.Render(line_, column_, column_ + count,
                          reinterpret_cast<char16_t*>(buffer_.data()));
            ok_ = file_->write(buffer_.toUtf8()) >= 0;
        }
        column_ += count;
        if (column_ >= length) {
            ++line_;
            column_ = 0;
        }
        characters -= count + kLineCost;
    }
    return ok_ && line_ < lines_;
}

std::unique_ptr<QSaveFile> TLogSaveJob::TakeFile() {
    return std::move(file_);
}

void TLogSaveJob::Cancel() {
    file_->cancelWriting();
    file_.reset();
}
