// SPDX-License-Identifier: GPL-3.0-or-later
// Port names to device nodes. Any name maps as a plain reading of the rules says: a path
// stays itself; "COM1".."COM9" and "\\.\COM<n>" (letter case ignored, n written without
// sign or leading zero) name /dev/ttyS(n-1); everything else names nothing.

#include "FuzzSupport.h"
#include "serial/PortNames.h"

#include <QFile>

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The number after a prefix, or 0 when the rest is not a plain positive number of at most
// six digits.
int NumberAfter(const QString& name, qsizetype prefixLength) {
    const QStringView digits = QStringView(name).mid(prefixLength);
    if (digits.isEmpty() || digits.size() > 6 || digits.front() == u'0')
        return 0;
    int n = 0;
    for (QChar c : digits) {
        if (!IsAsciiDigit(c))
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

bool StartsAsciiCaseless(const QString& name, const char* prefix) {
    const QString p = QString::fromLatin1(prefix);
    if (name.size() < p.size())
        return false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t c = name[i].unicode();
        const char16_t folded = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        if (folded != p[i].unicode())
            return false;
    }
    return true;
}

QByteArray ReferencePath(const QString& name) {
    if (name.startsWith(u'/'))
        return QFile::encodeName(name);
    if (StartsAsciiCaseless(name, "\\\\.\\COM")) {
        const int n = NumberAfter(name, 7);
        return n > 0 ? "/dev/ttyS" + QByteArray::number(n - 1) : QByteArray();
    }
    if (StartsAsciiCaseless(name, "COM")) {
        const int n = NumberAfter(name, 3);
        return n >= 1 && n <= 9 ? "/dev/ttyS" + QByteArray::number(n - 1) : QByteArray();
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const QString name = ConsumeText(data, 32);
    const QByteArray path = PortDevicePath(name);
    FUZZ_CHECK_EQUAL(path, ReferencePath(name));
    // A path the user gave comes back as the same name.
    if (name.startsWith(u'/') && !name.contains(QChar::ReplacementCharacter) &&
        name.toUtf8() == QFile::encodeName(name))
        FUZZ_CHECK_EQUAL(QFile::decodeName(path), name);
    return 0;
}
