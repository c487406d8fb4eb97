/*
 * build reads schema.sql, replaces the output file, opens it under the password and runs the
 * schema. Then, inside one transaction, it loads each table the schema created from <table>.tsv,
 * in sqlite_master rowid order. A table with no file stays empty. loadTable checks the header's
 * column names and each row's cell count, and reports faults as path:line.
 */
#include "CatalogueBuilder.h"

#include "OmbrolexError.h"
#include "SqliteDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

QStringList tableNames(TSqliteDatabase &db)
{
    TSqliteStatement query(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    QStringList names;
    while (query.next())
        names.append(query.text("name"));
    return names;
}

void loadTable(TSqliteDatabase &db, const QString &table, const QString &path)
{
    // Splitting on LF and then chopping a trailing CR reads both LF and CR LF files.
    QStringList lines = readText(path).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Trailing blank lines, including the empty piece after a final newline, are dropped.
    // Otherwise they would count as rows with one empty cell.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        throw OmbrolexError(QStringLiteral("%1: 缺少表头行").arg(path));

    // Column names are spliced into the SQL text rather than bound, so only plain identifiers are
    // accepted.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QStringList columns = lines.first().split(QLatin1Char('\t'));
    QStringList placeholders;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (!identifier.match(columns[i]).hasMatch())
            throw OmbrolexError(QStringLiteral("%1:1: 列名“%2”无效").arg(path, columns[i]));
        // Gives one numbered placeholder per column; three columns give "?1,?2,?3".
        placeholders.append(QStringLiteral("?%1").arg(i + 1));
    }
    TSqliteStatement insert(db, QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (%3)")
                                   .arg(table, columns.join(QStringLiteral("\", \"")), placeholders.join(u',')));
    for (qsizetype row = 1; row < lines.size(); ++row) {
        const QStringList cells = lines[row].split(QLatin1Char('\t'));
        if (cells.size() != columns.size())
            throw OmbrolexError(QStringLiteral("%1:%2: 应有%3列，实有%4列")
                                    .arg(path).arg(row + 1).arg(columns.size()).arg(cells.size()));
        // Resetting lets the one prepared statement be rebound and run again for each row.
        insert.reset();
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (cells[i].isEmpty())
                insert.bindNull(int(i + 1));
            else
                insert.bind(int(i + 1), cells[i]);
        }
        try {
            insert.next();
        } catch (const OmbrolexError &error) {
            throw OmbrolexError(QStringLiteral("%1:%2: %3").arg(path).arg(row + 1).arg(error.message()));
        }
    }
}

} // namespace

void TCatalogueBuilder::build(const QString &sourceDir, const QString &outputPath, const QByteArray &password)
{
    const QDir source(sourceDir);
    const QString schema = readText(source.filePath(QStringLiteral("schema.sql")));

    // The old file is removed so the schema runs on a new, empty database.
    QFile::remove(outputPath);
    TSqliteDatabase db;
    db.open(outputPath, password);
    db.execute(schema);
    db.execute(QStringLiteral("BEGIN"));
    for (const QString &table : tableNames(db)) {
        const QString path = source.filePath(table + QStringLiteral(".tsv"));
        if (QFile::exists(path))
            loadTable(db, table, path);
    }
    db.execute(QStringLiteral("COMMIT"));
    db.close();
}
