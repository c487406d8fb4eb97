// The formulas of the selected city, in the order of the formula box.
//
// The list owns its records; the formula box and CurrentFormula only refer to
// them. Removing a record frees it in the same step, so a reference taken
// before the next city load stays valid until then.
#pragma once

#include "FormulaObject.h"

#include <QSet>

#include <memory>
#include <utility>
#include <vector>

class TFormulaList
{
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }

    TFormulaObject *at(int index) const { return m_items.at(size_t(index)).record.get(); }
    const QString &idAt(int index) const { return m_items.at(size_t(index)).id; }
    int indexOf(const QString &id) const;

    // Appends the record under the id; the list takes ownership.
    TFormulaObject *append(const QString &id, std::unique_ptr<TFormulaObject> record);
    // Takes the last record out of the list, with its id.
    std::pair<QString, std::unique_ptr<TFormulaObject>> takeLast();
    // Removes and frees every record with the id; returns how many went.
    int removeAll(const QString &id);
    // The same for every id of the set, in one pass.
    int removeAll(const QSet<QString> &ids);
    void clear() { m_items.clear(); }

private:
    struct Item
    {
        QString id;
        std::unique_ptr<TFormulaObject> record;
    };
    std::vector<Item> m_items;
};
