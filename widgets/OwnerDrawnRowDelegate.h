// Rows of the province and city lists: a fixed height of 1.5 times the font's
// pixel height, the text vertically centred 2 pixels from the left edge.
#pragma once

#include <QStyledItemDelegate>

class TOwnerDrawnRowDelegate : public QStyledItemDelegate
{
public:
    explicit TOwnerDrawnRowDelegate(QObject *parent = nullptr);

    static int rowHeight(const QFont &font);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
