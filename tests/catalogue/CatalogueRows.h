// The rows of a built catalogue file that the catalogue checks look at.
//
// The checks run on the enciphered file the build produces (not on the text
// source), so they see what the program will read: read() opens the file with
// the password and loads every storm row and every autocity row.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

struct CatalogueStormRow
{
    QString id;
    QString province;
    QString city;
    int type = 0;
    QString a1, c, a1c, b, n;
    QString condition;
    QString title;
    QString area;
    QString source;
};

class CatalogueRows
{
public:
    static CatalogueRows read(const QString &path, const QByteArray &password);

    const std::vector<CatalogueStormRow> &storm() const { return m_storm; }
    // calc_type of the city's autocity row; 0 for a city without one.
    int calcType(const QString &province, const QString &city) const;
    const CatalogueStormRow *findById(const QString &id) const;

private:
    std::vector<CatalogueStormRow> m_storm;
    QHash<QString, int> m_calcTypes;
};
