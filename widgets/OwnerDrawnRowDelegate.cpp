/*
 * Paints each list row itself. The background and text colours come from the palette's highlight
 * or base roles, chosen by selection and enabled state. The text is cut with an ellipsis to fit
 * the row, and a style focus frame marks the current row. sizeHint keeps the base class's width
 * but fixes the height from rowHeight.
 */
#include "OwnerDrawnRowDelegate.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

TOwnerDrawnRowDelegate::TOwnerDrawnRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

int TOwnerDrawnRowDelegate::rowHeight(const QFont &font)
{
    // A font set in points has a pixelSize of -1, so QFontInfo gives the pixel size of the font
    // actually used. Example: 12 pixels gives 12*3/2 = 18, and 13 gives 39/2 = 19 because integer
    // division rounds down.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return pixels * 3 / 2;
}

void TOwnerDrawnRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    // A disabled list takes its colours from the Disabled group, so its rows look greyed.
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->fillRect(option.rect, option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    // A name too long for the row ends in "…"; the list's hint shows it whole.
    const QRect textRect = option.rect.adjusted(2, 0, 0, 0);
    // The text is elided to the rect's width less the 2-pixel left inset, so the ellipsis lands
    // where the text would be clipped.
    const QString text = QFontMetrics(option.font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                              textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    // The keyboard's place in the list, while the list has the focus.
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies the base QStyleOption part (state, palette, rect, direction) so the style sees
        // the row's own state.
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect.adjusted(0, 0, -1, -1);
        // The background colour lets the style choose a frame colour that shows against the row's
        // fill.
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
        // Without a widget, the application's style draws the frame.
        const QWidget *widget = option.widget;
        (widget ? widget->style() : QApplication::style())->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

QSize TOwnerDrawnRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(rowHeight(option.font));
    return size;
}
