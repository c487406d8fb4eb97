/*
 * Writes each table of a test catalogue as a UTF-8 tab-separated file named after the table into a
 * temporary folder, next to a copy of the project's schema, and then has TCatalogueBuilder build
 * storm.db from that folder. The table setters return the fixture, so a test chains them and ends
 * with build(). Each setter replaces that table's file, so only the last rows given for a table
 * count. The constructor writes a default options table that a later options() call overwrites.
 */
#include "support/CatalogueFixture.h"

#include "CatalogueBuilder.h"

#include <OmbrolexBuildConfig.h>

#include <QDir>
#include <QFile>

CatalogueFixture::CatalogueFixture()
{
    // The schema goes into the same folder as the .tsv files, so build() can hand the builder that
    // one folder path.
    QFile::copy(QStringLiteral(OMBROLEX_CATALOGUE_SOURCE_DIR "/schema.sql"), m_dir.filePath(QStringLiteral("schema.sql")));
    // A header line and one row, so build() also works for tests that never set options.
    options({QStringLiteral("value"), QStringLiteral("1.10"), QStringLiteral("2026-01-01")});
}

QByteArray CatalogueFixture::password()
{
    return QByteArray(BuildConfig::DatabasePassword);
}

QString CatalogueFixture::stormHeader()
{
    return QStringLiteral("id\tprovince\tcity\ttype\ta1\tc\ta1c\tb\tn\tarea\tsource\ttitle\tcondition\tprior\thide");
}

QString CatalogueFixture::stormRow(int id, const QString &province, const QString &city, int type, const QString &a1,
                                   const QString &c, const QString &a1c, const QString &b, const QString &n,
                                   const QString &title, const QString &condition, int prior, const QString &hide,
                                   const QString &area, const QString &source)
{
    // The file order puts area and source right after n, as stormHeader() does, although they come
    // last among the parameters.
    return QStringList{QString::number(id), province, city, QString::number(type), a1, c, a1c, b, n, area, source,
                       title, condition, QString::number(prior), hide}
        .join(QLatin1Char('\t'));
}

CatalogueFixture &CatalogueFixture::storm(const QStringList &lines)
{
    write(QStringLiteral("storm"), lines);
    return *this;
}

CatalogueFixture &CatalogueFixture::autocity(const QStringList &lines)
{
    write(QStringLiteral("autocity"), lines);
    return *this;
}

CatalogueFixture &CatalogueFixture::substorm(const QStringList &lines)
{
    write(QStringLiteral("substorm"), lines);
    return *this;
}

CatalogueFixture &CatalogueFixture::options(const QStringList &lines)
{
    write(QStringLiteral("options"), lines);
    return *this;
}

QString CatalogueFixture::build(const QByteArray &password)
{
    // The database also lies inside the temporary folder and goes away with the fixture; every
    // build() writes to this same path.
    const QString path = m_dir.filePath(QStringLiteral("storm.db"));
    TCatalogueBuilder::build(m_dir.path(), path, password);
    return path;
}

void CatalogueFixture::write(const QString &table, const QStringList &lines)
{
    QFile file(m_dir.filePath(table + QStringLiteral(".tsv")));
    // Truncate makes a second write of a table replace the first rather than append to it.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}
