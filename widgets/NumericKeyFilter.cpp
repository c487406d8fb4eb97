#include "NumericKeyFilter.h"

#include <QKeyEvent>

bool TNumericKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    return EditFlowKKeyPress(*static_cast<QKeyEvent *>(event));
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
        if (!(ch.isDigit() && ch.unicode() < 128) && ch != QLatin1Char('.'))
            return true;
    }
    return false;
}
