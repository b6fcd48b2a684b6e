#pragma once
// The 8-bit "ANSI" code page: which character a received byte stands for and which
// byte a typed character becomes. Chosen by Settings.ini [Genel] AnsiCodePage
// (default 1254, the Turkish Windows page); tables are built once with iconv.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>

class TCodePage {
public:
    // Builds the tables for the Windows code page with that number (e.g. 1254, 1252);
    // an unknown number falls back to 1254.
    explicit TCodePage(int number);

    int Number() const { return FNumber; }
    // The character of a byte. Bytes the page leaves undefined stand for U+0000..U+00FF
    // of the same value, so they survive a round trip.
    QChar ToChar(uchar byte) const { return FToUnicode[byte]; }
    QString ToUnicode(QByteArrayView bytes) const;
    // The bytes of a text; a character the page lacks becomes "?".
    QByteArray FromUnicode(QStringView text) const;
    // The byte of one character, or '?' when the page lacks it.
    uchar ToByte(QChar c) const;
    bool Contains(QChar c) const;

private:
    int FNumber;
    std::array<QChar, 256> FToUnicode{};
    // Characters U+0000..U+FFFF mapped to bytes; 0 with FHasByte false means "lacks".
    QByteArray FFromUnicode;
    QByteArray FHasByte;
};

// The page in use by the whole program.
const TCodePage& AnsiCodePage();
void SetAnsiCodePage(int number);
