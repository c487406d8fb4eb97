// Builds the enciphered catalogue file from its reviewable text source.
//
// The source folder holds schema.sql and one tab-separated file per table
// (<table>.tsv): a header line naming the columns, then one row per line. An
// empty cell is stored as NULL. Rows go in with bound parameters, in file
// order, so the rowid order of `options` is the order of its file.
#pragma once

#include <QByteArray>
#include <QString>

class TCatalogueBuilder
{
public:
    // Writes a new database at outputPath (replacing any file there),
    // enciphered under the password. Raises OmbrolexError naming the file
    // and line of any fault in the source.
    static void build(const QString &sourceDir, const QString &outputPath, const QByteArray &password);
};
