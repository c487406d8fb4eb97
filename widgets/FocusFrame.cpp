#include "FocusFrame.h"

#include <QEvent>
#include <QFrame>

TFocusFrame::TFocusFrame(QFrame *frame)
    : QObject(frame)
    , m_frame(frame)
{
}

void TFocusFrame::install(QFrame *frame)
{
    // A plain box is drawn in the foreground colour, which nothing else of
    // these widgets uses: their text and rows take the Text roles.
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    auto *filter = new TFocusFrame(frame);
    filter->colour(frame->hasFocus());
    frame->installEventFilter(filter);
}

bool TFocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        colour(event->type() == QEvent::FocusIn);
    return QObject::eventFilter(watched, event);
}

void TFocusFrame::colour(bool focused)
{
    QPalette palette = m_frame->palette();
    palette.setColor(QPalette::WindowText, palette.color(focused ? QPalette::Highlight : QPalette::Mid));
    m_frame->setPalette(palette);
}
