/*
 * Paints list rows itself: each row is filled with the highlight or base colour of the enabled or
 * disabled group, with its display text left-aligned and centred vertically; sizeHint keeps the
 * base width and takes the height from the font.
 */
#include "app/widgets/OwnerDrawnRowDelegate.h"

#include <QFontInfo>
#include <QPainter>

TOwnerDrawnRowDelegate::TOwnerDrawnRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

int TOwnerDrawnRowDelegate::rowHeight(const QFont &font)
{
    // pixelSize is -1 for a font sized in points, so the pixel size then comes from the resolved
    // font. The row is one and a half times that: 12 px gives 18, and 13 px gives 19 by integer
    // division.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return pixels * 3 / 2;
}

void TOwnerDrawnRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->fillRect(option.rect, option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
}

QSize TOwnerDrawnRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(rowHeight(option.font));
    return size;
}
