// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text as UTF-8 on the wire: the received stream read across its chunks, and text sends
// written as UTF-8. Hex forms never pass through here, so they stay byte for byte.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The characters of a stream of UTF-8 bytes that arrives in chunks: a sequence split between
// two chunks comes out whole with the second one; an invalid byte becomes U+FFFD and the
// bytes around it are read on their own. An initial byte order mark stays in the text.
class TUtf8Stream {
public:
    QString Decode(QByteArrayView bytes);
    // Forgets a sequence begun in the last chunk (the reader changed).
    void Reset();

private:
    // The start of a sequence that the next chunk may complete.
    QByteArray FPending;
};

// The whole-text forms, for sends and replies that come as one piece.
QByteArray TextToUtf8(QStringView text);
QString Utf8ToText(QByteArrayView bytes);

// The value of [Ekler] KodSayfasi that chooses UTF-8; empty keeps the designed code page.
inline QString Utf8KeyValue() {
    return QStringLiteral("UTF-8");
}
