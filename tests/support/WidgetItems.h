// The texts of a list or a box, and a row picked as a click would pick it,
// for window tests that drive the lists the way a user does.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QStringList>
#include <QTest>

inline QStringList itemsOf(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

inline QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

inline void clickRow(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    list->setCurrentItem(found.first()); // as a click: the handler runs
}
