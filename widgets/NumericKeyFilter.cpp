#include "NumericKeyFilter.h"

#include <QKeyEvent>

bool TNumericKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    return EditFlowKKeyPress(*static_cast<QKeyEvent *>(event));
}

bool TNumericKeyFilter::BelongsToNumber(QChar ch)
{
    // Dropped, a comma or blank would turn 2,5 into 25 and a sign or exponent
    // letter -2 into 2 or 1e5 into 15 without a word. They reach the box, and the
    // recalculation refuses what is not a number: a comma may be a decimal
    // comma or a thousands separator, and no guess is safe.
    switch (ch.unicode()) {
    case u'.':
    case u' ':
    case u',':
    case u'，':
    case u'。':
    case u'-':
    case u'+':
    case u'e':
    case u'E':
        return true;
    default:
        return false;
    }
}

bool TNumericKeyFilter::EditFlowKKeyPress(const QKeyEvent &key)
{
    const QString text = key.text();
    // Keys that type nothing (arrows, Delete, focus keys, shortcuts such as
    // Ctrl+V) pass. Delete is named: X11 sends it with the DEL character.
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    if (text.isEmpty() || key.modifiers() & Qt::ControlModifier)
        return false;
    for (const QChar ch : text) {
        if (!(ch.isDigit() && ch.unicode() < 128) && !BelongsToNumber(ch))
            return true;
    }
    return false;
}
