/*
 * Places and draws the pointing balloon. showAt() records the target, then place() picks the side
 * and the screen position. outline() gives the rounded box joined with the pointer triangle, which
 * serves both as the window mask and as the painted border. The pointer's side decides which
 * layout margin gets the extra PointerHeight, so the text never sits in the pointer. The mask is
 * renewed on each resize, so the window's shape follows its size, and each showAt() restarts the
 * hide timer.
 */
#include "BalloonHint.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// The pointer's height in pixels; the layout reserves this much extra margin on the pointer's
// side.
constexpr int PointerHeight = 9;
constexpr int PointerHalfWidth = 8;
constexpr int Radius = 4;

} // namespace

TBalloonHint::TBalloonHint(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_hideTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("BalloonHint1"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize, iconSize));
    auto *layout = new QHBoxLayout(this);
    // Starts as pointing up, with the extra margin on top for the pointer.
    layout->setContentsMargins(8, 5 + PointerHeight, 8, 5);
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
    // Resizing to the new text fires resizeEvent, which renews the mask.
    adjustSize();
}

void TBalloonHint::setHideAfter(int milliseconds)
{
    m_hideTimer->setInterval(milliseconds);
}

void TBalloonHint::showAt(const QRect &screenRect)
{
    m_target = screenRect;
    place();
    show();
    raise();
    m_hideTimer->start();
}

void TBalloonHint::place()
{
    const QScreen *screen = QGuiApplication::screenAt(m_target.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen, a 4096-pixel square from the target's corner bounds the placement.
    const QRect available = screen ? screen->availableGeometry() : QRect(m_target.topLeft(), QSize(4096, 4096));

    m_pointsUp = true;
    QMargins margins(8, 5 + PointerHeight, 8, 5);
    layout()->setContentsMargins(margins);
    adjustSize();
    // Flips above only when the balloon would pass the screen's bottom and there is room above.
    // Example: target bottom 1000, height 40, available bottom 1020 gives 1041 > 1020, so it flips
    // if the target's top minus 40 is still on the screen.
    if (m_target.bottom() + 1 + height() > available.bottom() && m_target.top() - height() >= available.top()) {
        m_pointsUp = false;
        layout()->setContentsMargins(8, 5, 8, 5 + PointerHeight);
        adjustSize();
    }
    // The pointer sits a little inside the box's left end; the balloon
    // slides left to stay on the screen, the pointer staying on the box.
    const int tipX = m_target.left() + qMin(20, m_target.width() / 2);
    // The left edge starts 16 pixels left of the tip. Example: a target at left 100 and 30 wide
    // gives tipX = 100 + min(20, 15) = 115 and left = 99.
    int left = tipX - 16;
    // The qMax keeps the range non-empty when the balloon is wider than the screen; the balloon
    // then starts at the screen's left edge.
    left = qBound(available.left(), left, qMax(available.left(), available.right() + 1 - width()));
    // After a clamp has moved the balloon, tipX - left changes so the pointer still aims at tipX.
    // The bounds keep the pointer's base clear of the rounded corners.
    m_pointerX = qBound(Radius + PointerHalfWidth, tipX - left, width() - Radius - PointerHalfWidth);
    const int top = m_pointsUp ? m_target.bottom() + 1 : m_target.top() - height();
    move(left, top);
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

QPoint TBalloonHint::pointerTip() const
{
    // The top row when pointing up, the bottom row otherwise, matching the tip that outline()
    // draws.
    return mapToGlobal(QPoint(m_pointerX, m_pointsUp ? 0 : height() - 1));
}

QPainterPath TBalloonHint::outline() const
{
    // Half-pixel offsets put the one-pixel pen on pixel centres; the box leaves PointerHeight rows
    // free on the pointer's side.
    const QRectF body = m_pointsUp ? QRectF(0.5, PointerHeight + 0.5, width() - 1, height() - PointerHeight - 1)
                                   : QRectF(0.5, 0.5, width() - 1, height() - PointerHeight - 1);
    QPainterPath path;
    path.addRoundedRect(body, Radius, Radius);
    QPolygonF pointer;
    if (m_pointsUp)
        pointer << QPointF(m_pointerX - PointerHalfWidth, body.top() + 1) << QPointF(m_pointerX, 0)
                << QPointF(m_pointerX + PointerHalfWidth, body.top() + 1);
    else
        pointer << QPointF(m_pointerX - PointerHalfWidth, body.bottom() - 1) << QPointF(m_pointerX, height() - 1)
                << QPointF(m_pointerX + PointerHalfWidth, body.bottom() - 1);
    QPainterPath tip;
    tip.addPolygon(pointer);
    tip.closeSubpath();
    return path.united(tip);
}

void TBalloonHint::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The mask follows each size change, including those from adjustSize() in setText() and
    // place().
    setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void TBalloonHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is drawn in the tooltip text colour and filled with the tooltip base colour,
    // through the same path as the mask.
    painter.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
    painter.setBrush(palette().brush(QPalette::ToolTipBase));
    painter.drawPath(outline());
}
