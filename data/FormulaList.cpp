/*
 * Keeps each record beside its id in a vector, so lookups are linear scans in box order and the
 * first match wins. The list frees a record when it is removed, cleared or the list itself is
 * destroyed; takeLast hands ownership back to the caller instead.
 */
#include "FormulaList.h"

#include <algorithm>

int TFormulaList::indexOf(const QString &id) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return int(i);
    }
    return -1;
}

TFormulaObject *TFormulaList::append(const QString &id, std::unique_ptr<TFormulaObject> record)
{
    m_items.push_back({id, std::move(record)});
    // The returned pointer survives later appends, because only the unique_ptr moves when the
    // vector grows.
    return m_items.back().record.get();
}

int TFormulaList::removeAll(const QString &id)
{
    const auto before = m_items.size();
    std::erase_if(m_items, [&id](const Item &item) { return item.id == id; });
    return int(before - m_items.size());
}

int TFormulaList::removeAll(const QSet<QString> &ids)
{
    const auto before = m_items.size();
    std::erase_if(m_items, [&ids](const Item &item) { return ids.contains(item.id); });
    return int(before - m_items.size());
}

// The list must not be empty, since back() on an empty vector is undefined.
std::pair<QString, std::unique_ptr<TFormulaObject>> TFormulaList::takeLast()
{
    Item item = std::move(m_items.back());
    m_items.pop_back();
    return {std::move(item.id), std::move(item.record)};
}
