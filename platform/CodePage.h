// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 8-bit "ANSI" code page: which character a received byte stands for and which
// byte a typed character becomes. Chosen by Settings.ini [Genel] AnsiCodePage
// (default 1254, the Turkish Windows page); tables are built once with iconv.
//
// Conversions are table lookups only, because the receive log runs tens of megabytes a
// second through them. A page, once built, is never freed: references to it stay valid
// for the whole run, and AnsiCodePage() may be called from any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>

class TCodePage {
public:
    // Builds the tables for the Windows code page with that number (e.g. 1254, 1252);
    // an unknown number, or that of a page of more than 8 bits (932), falls back to 1254. Should
    // the system have no tables at all, the page maps every byte to the character of the same code
    // (Latin-1).
    explicit TCodePage(int number);

    int Number() const { return FNumber; }
    // The character of a byte. Bytes the page leaves undefined stand for U+0000..U+00FF
    // of the same value, so they survive a round trip.
    QChar ToChar(uchar byte) const { return FToUnicode[byte]; }
    QString ToUnicode(QByteArrayView bytes) const;
    // The bytes of a text; a character the page lacks becomes "?" (one "?" for a
    // character outside the 16-bit range, which the text holds as a surrogate pair).
    QByteArray FromUnicode(QStringView text) const;
    // The byte of one character, or '?' when the page lacks it.
    uchar ToByte(QChar c) const { return static_cast<uchar>(FFromUnicode[c.unicode()]); }
    bool Contains(QChar c) const { return FHasByte[c.unicode()] != 0; }

private:
    bool BuildWithIconv(int number);
    void BuildLatin1();
    void BuildReverseTable(const std::array<bool, 256>& defined);

    int FNumber;
    std::array<QChar, 256> FToUnicode{};
    // Characters U+0000..U+FFFF mapped to bytes: '?' and FHasByte 0 where the page lacks one.
    QByteArray FFromUnicode;
    QByteArray FHasByte;
};

// The Windows single-byte ANSI pages: 874 and 1250 to 1258. Other pages that iconv knows
// (857, 864, the EBCDIC pages, ...) do not give every byte back as it came.
bool IsAnsiCodePage(int number);

// The page in use by the whole program (1254 until SetAnsiCodePage chooses another).
const TCodePage& AnsiCodePage();
// Chooses an ANSI page; any other number chooses 1254 and gives false.
bool SetAnsiCodePage(int number);
