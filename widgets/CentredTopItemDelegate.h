// Items of the return-period list: the row filled with its background (the
// highlight when selected), the text centred horizontally at the top.
#pragma once

#include <QStyledItemDelegate>

class TCentredTopItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
