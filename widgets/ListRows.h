// Finding a list's row by its text.
#pragma once

#include <QListWidget>

// The first row whose text is the text, or -1.
inline int RowOfText(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return row;
    }
    return -1;
}
