/*
 * Implements the error balloon as a frameless tool-tip window holding an icon label and a text
 * label; showAt places it under a screen rectangle and starts a single-shot timer that hides it,
 * with the delay set by setHideAfter.
 */
#include "app/widgets/BalloonHint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>

TBalloonHint::TBalloonHint(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_hideTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("BalloonHint1"));
    setFrameShape(QFrame::Box);
    // Showing without activation leaves keyboard focus in the input box the balloon points at.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize, iconSize));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

QString TBalloonHint::text() const
{
    return m_text->text();
}

void TBalloonHint::setText(const QString &text)
{
    m_text->setText(text);
    adjustSize();
}

void TBalloonHint::setHideAfter(int milliseconds)
{
    m_hideTimer->setInterval(milliseconds);
}

void TBalloonHint::showAt(const QRect &screenRect)
{
    adjustSize();
    // QRect::bottom is the last row inside the rectangle, so bottom() + 1 puts the balloon's top
    // edge just beneath it.
    move(screenRect.left(), screenRect.bottom() + 1);
    show();
    raise();
    // start restarts a running timer, so showing again resets the delay.
    m_hideTimer->start();
}
