// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// INI files with the profile semantics of the original platform:
// - sections and keys match without regard to letter case; of two sections or two keys
//   with the same name, the first one counts;
// - a line whose first non-blank character is "[" starts a section, named by what stands
//   up to "]" (blanks dropped); lines before the first section belong to none;
// - a line whose first non-blank character is ";" or "#" is a comment; a line without "="
//   or without a key is ignored; both are kept as they are;
// - a value is the rest of the line after the first "=", blanks (spaces, tabs) around key
//   and value dropped; a value wrapped in double quotes loses them on reading. A value is
//   read whole: there is no length limit (the original cut values at 2047 characters, and
//   send-row texts in the escaped form below can be longer);
// - writing replaces a value in place (the key keeps its spelling in the file) or adds the
//   key after the last entry of its section (a new section at the end of the file);
//   nothing else moves: unknown keys, comments, blank lines and order stay. Writing the
//   value a key already has changes nothing;
// - read as UTF-8 when the file is valid UTF-8 (leading byte order marks are skipped),
//   otherwise in the ANSI code page (files of the Windows version: code page 1254);
//   written as UTF-8 without a byte order mark, with the line ends the file had (CRLF for
//   a new file, or one without line breaks), so the Windows program can still read its
//   sections and keys (it shows non-ASCII letters of such a file garbled).
//
// The escaped form. A value that cannot stand on a line as it is - it holds a character
// below U+0020 (line breaks, tabs), or starts or ends with a blank, or starts and ends
// with a double quote - is written as a double quote, the value with these replacements,
// and a double quote:
//     \ -> \\     " -> \"     CR -> \r     LF -> \n     TAB -> \t
//     any other character below U+0020 -> \xHH (two upper-case hexadecimal digits;
//     either case is read)
// Every other value, backslashes included, is written as it is, without quotes.
// Reading: a value without a double quote at both ends is taken literally, so a
// hand-written C:\dir reads C:\dir. A value with a double quote at both ends (two
// characters at least) loses them and has the escapes above decoded; a backslash that
// starts none of them stays a backslash, so a hand-quoted "C:\dir" still reads C:\dir.
// Only a hand-quoted value holding one of \\ \" \r \n \t \xHH reads differently from the
// original platform, which kept such text as it was.
//
// The file is read when the object is made; UpdateFile writes it whole to a temporary file
// and renames it over the old one, so a failed save leaves the old file intact. Only a
// regular file of at most MaxFileSize bytes is read; anything else in its place (a FIFO, a
// device, a folder, a larger file) reads as a file without entries and is not overwritten:
// a save reports it as unreadable.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    // Far above any real Settings.ini or Data.ini.
    static constexpr qint64 MaxFileSize = qint64(256) << 20;

    const QString& FileName() const { return FFileName; }
    bool FileExists() const { return FExisted; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x" or "$"; any other text, or a missing key, gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

    // Writes the file if anything changed; throws EFileError naming the file on failure,
    // also when the file exists but could not be read (writing would lose its entries).
    void UpdateFile();

    // The value forms on a line (see the escaped form above).
    static QString EncodeValue(const QString& value);
    static QString DecodeValue(QStringView raw);

private:
    struct TSection {
        QStringList Lines;        // the header line first; none for lines before any section
        QHash<QString, int> Keys; // folded key -> its line in Lines (first occurrence)
        int LastEntry = 0;        // the line after which a new key goes
    };
    struct TEntryRef {
        int Section;
        int Line;
    };

    void Load();
    void Parse(const QString& text);
    void AddLine(const QString& line);
    TEntryRef FindEntry(const QString& section, const QString& key) const;
    QString RawValue(TEntryRef ref) const;
    QByteArray Serialize() const;

    QString FFileName;
    bool FExisted = false;
    bool FModified = false;
    QString FReadError;
    QString FLineEnd;
    std::vector<TSection> FSections; // [0]: the lines before the first section
    QHash<QString, int> FSectionIndex;
};
