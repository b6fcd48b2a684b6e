#include "log/LogSearch.h"

#include <algorithm>

void TLogSearch::Start(const QString& text, TLogPos from, bool forward,
                       Qt::CaseSensitivity sensitivity) {
    text_ = text;
    sensitivity_ = sensitivity;
    forward_ = forward;
    match_ = {};
    const qsizetype lines = store_.LineCount();
    if (text.isEmpty() || lines == 0) {
        state_ = NotFound;
        return;
    }
    line_ = std::clamp<qsizetype>(from.line, 0, lines - 1);
    column_ = std::clamp<qsizetype>(from.column, 0, store_.LineLength(line_));
    linesLeft_ = lines + 1;
    state_ = Searching;
}

TLogSearch::TState TLogSearch::Continue(qint64 characters) {
    // Every line costs a little even when short, so many short lines count as work too.
    constexpr qint64 kLineCost = 64;
    while (state_ == Searching && characters > 0) {
        qsizetype looked = 0;
        if (SearchWindow(looked))
            state_ = Found;
        else
            Advance();
        characters -= looked + kLineCost;
    }
    return state_;
}

// Looks in one window of the current line for a match that starts inside the window.
bool TLogSearch::SearchWindow(qsizetype& looked) {
    const qsizetype length = store_.LineLength(line_);
    const qsizetype reach = text_.size() - 1; // a match may run past the window's end
    qsizetype begin, end;
    if (forward_) {
        begin = column_;
        end = std::min(length, begin + kWindow + reach);
    } else {
        end = std::min(length, column_ + reach);
        begin = std::max<qsizetype>(0, column_ - kWindow);
    }
    if (end - begin < text_.size())
        return false;
    looked = end - begin;
    window_.resize(end - begin);
    store_.Render(line_, begin, end, reinterpret_cast<char16_t*>(window_.data()));
    const QStringView view(window_);
    qsizetype at;
    if (forward_) {
        at = view.indexOf(text_, 0, sensitivity_);
    } else {
        // Only matches that begin before the place count.
        at = column_ - begin - 1 < 0 ? -1
                                     : view.lastIndexOf(text_, column_ - begin - 1, sensitivity_);
    }
    if (at < 0)
        return false;
    match_ = {{line_, begin + at}, {line_, begin + at + text_.size()}};
    return true;
}

// On to the next window, or the next line (wrapping around); the search ends as not found
// once every line has been looked at.
void TLogSearch::Advance() {
    const qsizetype length = store_.LineLength(line_);
    if (forward_ && column_ + kWindow < length) {
        column_ += kWindow;
        return;
    }
    if (!forward_ && column_ > kWindow) {
        column_ -= kWindow;
        return;
    }
    if (--linesLeft_ <= 0) {
        state_ = NotFound;
        return;
    }
    const qsizetype lines = store_.LineCount();
    line_ = forward_ ? (line_ + 1) % lines : (line_ + lines - 1) % lines;
    column_ = forward_ ? 0 : store_.LineLength(line_);
}
