// Ids are forever: a user's custom file names catalogue formulas by id, so an
// id once shipped must keep meaning the same formula.
//
// catalogue/shipped-ids.tsv lists every shipped id with its province, city,
// type and coefficients; it only ever grows. violations() compares that list
// with a built catalogue and names every listed id that is gone or changed.
// Ids the list does not know yet are new formulas and pass.
#pragma once

#include <QString>
#include <QStringList>

class CatalogueRows;

class ShippedIdGuard
{
public:
    static QStringList violations(const QString &shippedIdsPath, const CatalogueRows &catalogue);
};
