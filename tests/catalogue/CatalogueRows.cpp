/*
 * Reads a built catalogue file into memory: every storm row in id order, and a hash from province
 * and city to the autocity calc_type. Later lookups run on these copies alone: a linear scan for
 * ids and a hash lookup for calc types.
 */
#include "CatalogueRows.h"

#include "SqliteDatabase.h"

namespace {

QString cityKey(const QString &province, const QString &city)
{
    // The tab keeps ("A", "BC") and ("AB", "C") apart as keys.
    return province + QLatin1Char('\t') + city;
}

} // namespace

CatalogueRows CatalogueRows::read(const QString &path, const QByteArray &password)
{
    CatalogueRows rows;
    TSqliteDatabase db;
    db.open(path, password);
    {
        TSqliteStatement query(db, QStringLiteral("SELECT id, province, city, type, a1, c, a1c, b, n, condition, "
                                                 "title, area, source "
                                                 "FROM storm ORDER BY id"));
        while (query.next()) {
            CatalogueStormRow row;
            row.id = query.text("id");
            row.province = query.text("province");
            row.city = query.text("city");
            row.type = int(query.integer("type"));
            row.a1 = query.text("a1");
            row.c = query.text("c");
            row.a1c = query.text("a1c");
            row.b = query.text("b");
            row.n = query.text("n");
            row.condition = query.text("condition");
            row.title = query.text("title");
            row.area = query.text("area");
            row.source = query.text("source");
            rows.m_storm.push_back(row);
        }
    }
    {
        TSqliteStatement query(db, QStringLiteral("SELECT province, city, calc_type FROM autocity"));
        // A second autocity row for the same pair replaces the first in the hash.
        while (query.next())
            rows.m_calcTypes.insert(cityKey(query.text("province"), query.text("city")), int(query.integer("calc_type")));
    }
    return rows;
}

int CatalogueRows::calcType(const QString &province, const QString &city) const
{
    return m_calcTypes.value(cityKey(province, city), 0);
}

const CatalogueStormRow *CatalogueRows::findById(const QString &id) const
{
    // The first row with the id wins; the pointer stays valid only while this object and its
    // vector are unchanged.
    for (const CatalogueStormRow &row : m_storm) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}
