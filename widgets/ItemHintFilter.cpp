/*
 * Keeps a list's tooltip on the text of the item under the pointer. install turns on mouse
 * tracking and puts a filter, parented to the list, on the list's viewport. A tooltip event shows
 * the item's text at once. A mouse move changes the text only while a tooltip is already visible,
 * so the hint follows the pointer from item to item without popping up on every move.
 */
#include "ItemHintFilter.h"

#include <QHelpEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolTip>

TItemHintFilter::TItemHintFilter(QListWidget *list)
    : QObject(list)
    , m_list(list)
{
}

void TItemHintFilter::install(QListWidget *list)
{
    list->setMouseTracking(true);
    list->viewport()->installEventFilter(new TItemHintFilter(list));
}

bool TItemHintFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        showHint(help->pos(), help->globalPos(), false);
        // Returning true stops the viewport from handling the tooltip event itself.
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        showHint(move->position().toPoint(), move->globalPosition().toPoint(), true);
    }
    return QObject::eventFilter(watched, event);
}

void TItemHintFilter::showHint(const QPoint &viewportPos, const QPoint &globalPos, bool onlyWhileVisible)
{
    // With mouse tracking on, moves arrive constantly; without this check every move over an item
    // would open a hint.
    if (onlyWhileVisible && !QToolTip::isVisible())
        return;
    const QListWidgetItem *item = m_list->itemAt(viewportPos);
    const QString text = item ? item->text() : QString();
    m_list->setToolTip(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, text, m_list->viewport());
}
