// What the storm sewer window remembers in options.ini, in a section of its
// own ([SewerDesign]): the last network file and the texts of its inputs.
// Read and written through the core's TIniFile in one go each.
#pragma once

#include <QString>
#include <QStringList>

struct TSewerWindowSettings
{
    QString networkFile;
    // In the order of SewerParameterFields(); the defaults where none is kept.
    QStringList parameterTexts;

    static TSewerWindowSettings read(const QString &iniPath);
    // Raises OmbrolexError when the file cannot be written.
    void write(const QString &iniPath) const;
};
