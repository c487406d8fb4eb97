/*
 * Paints each item itself rather than through the style. The background and text colours switch on
 * the selected state, and no focus rectangle or icon is drawn.
 */
#include "CentredTopItemDelegate.h"

#include <QPainter>

void TCentredTopItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(option.rect, Qt::AlignHCenter | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
}
