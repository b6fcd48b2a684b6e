#pragma once
// INI files with the profile semantics of the original platform:
// - sections and keys match without regard to letter case;
// - a value is the rest of the line after the first "=", blanks around key and value
//   dropped; a value wrapped in double quotes loses them on reading;
// - writing replaces a value in place or adds the key at the end of its section (the
//   section at the end of the file); nothing else moves: unknown keys, comments, order stay;
// - read as UTF-8 when the file is valid UTF-8, otherwise in the ANSI code page;
//   written as UTF-8 with the line ends the file had (CRLF for a new file);
// - values that cannot stand on one line as they are (line breaks, blanks at either end,
//   a leading and trailing quote, backslashes inside such a value) are written in one
//   escaped form: wrapped in double quotes with \r \n \t \\ \" escapes, and read back unchanged.
// The file is read when the object is made; UpdateFile writes it whole to a temporary file
// and renames it over the old one, so a failed save leaves the old file intact.

#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }
    bool FileExists() const { return FExisted; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hexadecimal after "0x" or "$"; any other text, or a missing key, gives def.
    int ReadInteger(const QString& section, const QString& key, int def) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

    // Writes the file if anything changed; throws EFileError naming the file on failure.
    void UpdateFile();

private:
    QString FFileName;
    bool FExisted = false;
    bool FModified = false;
    QString FLineEnd;
    QStringList FLines;
};
