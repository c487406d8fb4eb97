/*
 * Compares the committed tab-separated list of shipped ids against a built catalogue. It returns
 * one message per missing id, per changed column and per malformed line. An unreadable file or a
 * wrong header stops the check with a single message.
 */
#include "ShippedIdGuard.h"

#include "CatalogueRows.h"

#include <QFile>


namespace {

const QStringList ShippedColumns = {
    QStringLiteral("id"), QStringLiteral("province"), QStringLiteral("city"), QStringLiteral("type"),
    QStringLiteral("a1"), QStringLiteral("c"), QStringLiteral("a1c"), QStringLiteral("b"), QStringLiteral("n"),
};

// The catalogue row's values in the order of ShippedColumns, id left out.
QStringList shippedValues(const CatalogueStormRow &row)
{
    // Type is compared as QString::number text, so a listed "07" would not match type 7.
    return {row.province, row.city, QString::number(row.type), row.a1, row.c, row.a1c, row.b, row.n};
}

} // namespace

QStringList ShippedIdGuard::violations(const QString &shippedIdsPath, const CatalogueRows &catalogue)
{
    QFile file(shippedIdsPath);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("%1: %2").arg(shippedIdsPath, file.errorString())};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Only trailing empty lines are dropped; an empty line inside the list has one cell and is
    // reported as a column-count error.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty() || lines.first().split(QLatin1Char('\t')) != ShippedColumns)
        return {QStringLiteral("shipped-ids.tsv 的表头应为：%1").arg(ShippedColumns.join(QLatin1Char(' ')))};

    QStringList found;
    // Starts at 1 to skip the header; line + 1 is the 1-based file line used in messages.
    for (qsizetype line = 1; line < lines.size(); ++line) {
        const QStringList cells = lines[line].split(QLatin1Char('\t'));
        if (cells.size() != ShippedColumns.size()) {
            found.append(QStringLiteral("shipped-ids.tsv:%1: 应有%2列，实有%3列")
                             .arg(line + 1).arg(ShippedColumns.size()).arg(cells.size()));
            continue;
        }
        const QString &id = cells.first();
        const CatalogueStormRow *row = catalogue.findById(id);
        if (!row) {
            found.append(QStringLiteral("id %1 已发布过，目录中却没有了").arg(id));
            continue;
        }
        const QStringList now = shippedValues(*row);
        // Column 0 is the id, so file column k is matched against now[k - 1]. Every differing
        // column is reported, not only the first.
        for (qsizetype column = 1; column < ShippedColumns.size(); ++column) {
            if (cells[column] != now[column - 1])
                found.append(QStringLiteral("id %1 的%2已发布为“%3”，目录中却是“%4”")
                                 .arg(id, ShippedColumns[column], cells[column], now[column - 1]));
        }
    }
    return found;
}
