#include "log/LogSave.h"

#include <QSaveFile>
#include <algorithm>

namespace {

// Long lines (the hex form appended is one line) go out a piece at a time.
constexpr qsizetype kPieceChars = qsizetype(1) << 20;

bool WriteLine(const TLogStore& store, qsizetype line, QSaveFile& file, QString& buffer) {
    const qsizetype length = store.LineLength(line);
    for (qsizetype at = 0; at < length; at += kPieceChars) {
        const qsizetype count = std::min(kPieceChars, length - at);
        buffer.resize(count);
        store.Render(line, at, at + count, reinterpret_cast<char16_t*>(buffer.data()));
        if (file.write(buffer.toUtf8()) < 0)
            return false;
    }
    return true;
}

} // namespace

bool SaveLogText(const TLogStore& store, const QString& path, QString* error) {
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    QString buffer;
    for (qsizetype line = 0; ok && line < store.LineCount(); ++line) {
        if (line > 0)
            ok = file.write("\n", 1) == 1;
        ok = ok && WriteLine(store, line, file, buffer);
    }
    ok = ok && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}
