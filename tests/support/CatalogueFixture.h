// Builds real enciphered catalogue files for tests, from the project's schema
// and table rows given in the test, in a temporary folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CatalogueFixture
{
public:
    CatalogueFixture();

    // Rows as tab-separated lines; the first line of each table is its header.
    CatalogueFixture &storm(const QStringList &lines);
    CatalogueFixture &autocity(const QStringList &lines);
    CatalogueFixture &substorm(const QStringList &lines);
    CatalogueFixture &options(const QStringList &lines);

    // Builds the database under the password and returns its path.
    QString build(const QByteArray &password = CatalogueFixture::password());

    static QByteArray password();
    // The header line of table storm, for building rows.
    static QString stormHeader();
    // One storm row with the common columns; the rest empty.
    static QString stormRow(int id, const QString &province, const QString &city, int type, const QString &a1,
                            const QString &c, const QString &a1c, const QString &b, const QString &n,
                            const QString &title = {}, const QString &condition = {}, int prior = 0,
                            const QString &hide = {}, const QString &area = {}, const QString &source = {});

    QString folder() const { return m_dir.path(); }

private:
    void write(const QString &table, const QStringList &lines);

    QTemporaryDir m_dir;
};
