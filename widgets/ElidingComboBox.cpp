/*
 * Paints the combo box with its current text elided to the width of the edit field. The full text
 * is shown as a tooltip only when it was cut. The pop-up list is widened before it opens.
 * shownText() is the one place the elision is computed, so the painted text and the tooltip
 * decision always agree.
 */
#include "ElidingComboBox.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

TElidingComboBox::TElidingComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

int TElidingComboBox::textRoom() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The style's label keeps a pixel of room on either side.
    return qMax(0, field.width() - 2);
}

QString TElidingComboBox::shownText() const
{
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, textRoom());
}

void TElidingComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Only the option's text is replaced, so the frame and arrow are painted as the style normally
    // draws them.
    option.currentText = shownText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool TElidingComboBox::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (shownText() != currentText())
            QToolTip::showText(help->globalPos(), currentText(), this);
        else
            QToolTip::hideText();
        // Both branches consume the event, so the base class never shows its own tooltip here.
        return true;
    }
    return QComboBox::event(event);
}

void TElidingComboBox::showPopup()
{
    int widest = width();
    const QFontMetrics metrics(view()->font());
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(itemText(i)) + 24);
    if (const QScreen *shown = screen())
        widest = qMin(widest, shown->availableGeometry().width());
    view()->setMinimumWidth(widest);
    QComboBox::showPopup();
}
