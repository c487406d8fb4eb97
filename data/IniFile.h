// A classic INI file (options.ini), read and written the way the Windows
// profile functions do it.
//
// Every call goes to the file itself: a Read* loads the file and looks the key
// up; a Write* loads the file, changes or adds one line and writes the whole
// file back at once (written beside it and renamed over it, so a failed write
// leaves the old file as it was). WriteStrings changes several keys in one
// such write, so that two programs saving at the same moment leave the file
// with the whole set of one of them. Only a regular file is read: a FIFO or
// a device in its place is an error, not a wait.
//
// Sections and keys match without regard to ASCII case; values are read
// without surrounding blanks. Lines the program does not touch -
// comments, other sections, other keys, even bytes that are not valid text -
// are written back byte for byte, only their line ends become CR LF.
//
// The file is in the legacy code page GBK, written with CR LF. A file that
// starts with a UTF-8 byte-order mark is read as UTF-8 and stays UTF-8, mark
// included, when written.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TIniValue
{
    QString section;
    QString key;
    QString value;
};

class TIniFile
{
public:
    explicit TIniFile(QString fileName);

    const QString &FileName() const { return m_fileName; }

    // A missing file, section or key gives the default; an empty value is
    // returned as it is.
    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // A value that is not a decimal integer gives the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // True for any integer other than 0; the default when not an integer.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    // Several values from one reading of the file, so that they belong
    // together even while another program writes it; each value given is the
    // default of its key.
    QStringList ReadStrings(const QList<TIniValue> &keysWithDefaults) const;
    // The integer and boolean readings of a value read as text.
    static int IntegerValue(const QString &text, int defaultValue);
    static bool BoolValue(const QString &text, bool defaultValue);

    // Each writes the file at once, creating it when missing; a failure
    // throws OmbrolexError naming the file and the system's reason.
    void WriteString(const QString &section, const QString &key, const QString &value);
    // All the values in one write: the file gets every one of them or none.
    void WriteStrings(const QList<TIniValue> &values);
    void WriteInteger(const QString &section, const QString &key, int value);
    // Written as "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);

private:
    QString m_fileName;
};
