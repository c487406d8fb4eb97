/*
 * Draws a sewer path's longitudinal profile as Qt Charts line series plus free text items, and
 * lets the user zoom and pan along its chainage. showProfile rebuilds everything from
 * SewerProfile: series for ground, crown and invert, one vertical series per manhole, a bottom
 * value axis kept in m_x, and the Label list whose anchors are chart values rather than pixels.
 * Each change of the x range or of the plot area calls placeLabels, which maps every anchor to
 * pixels and hides labels that overlap earlier ones or fall outside the plot. The wheel and drag
 * handlers only work out a new stretch and pass it to showStretch, which clamps it to the path.
 */
#include "SewerProfileView.h"

#include "NumberFormat.h"

#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QString Fixed(double value, int decimals)
{
    // Rounds the magnitude and puts the sign back afterwards, so a negative level rounds away from
    // zero the same way a positive one does.
    return QString::number(std::copysign(RoundHalfUp(decimals, std::fabs(value)), value), 'f', decimals);
}

// The series is parented to the chart but not added to it; showProfile adds it and attaches the
// axes later.
QLineSeries *NewSeries(QChart *chart, const QString &name, const QColor &colour, qreal width, Qt::PenStyle style = Qt::SolidLine)
{
    auto *series = new QLineSeries(chart);
    series->setName(name);
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setStyle(style);
    series->setPen(pen);
    return series;
}

// A round step that gives about eight ticks.
double TickStep(double from, double to)
{
    // Spans under 1 m are treated as 1 m, so raw is never below 0.125 and log10 never sees zero or
    // a negative number.
    const double raw = std::max(to - from, 1.0) / 8;
    // Example: 0 to 1000 m gives raw 125 and magnitude 100; 1 × 100 is too small, so 2 × 100 = 200
    // is returned.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double nice : {1.0, 2.0, 5.0}) {
        if (nice * magnitude >= raw)
            return nice * magnitude;
    }
    // Only reached when raw sits just under the next power of ten, e.g. raw 9 with magnitude 1,
    // giving 10.
    return 10 * magnitude;
}

} // namespace

TSewerProfileView::TSewerProfileView(QWidget *parent)
    : QChartView(new QChart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setMinimumSize(640, 360);
    chart()->setBackgroundRoundness(0);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    QFont title = chart()->titleFont();
    title.setPointSizeF(title.pointSizeF() * 1.2);
    title.setBold(true);
    chart()->setTitleFont(title);
    // Resizing the view moves the plot area without changing the x range, so the labels must be
    // placed again here as well.
    connect(chart(), &QChart::plotAreaChanged, this, [this] { placeLabels(); });
}

void TSewerProfileView::clearProfile()
{
    QChart *chart = this->chart();
    // Removing the series from the chart deletes them, which is why the pointers are nulled below.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    // The labels are scene items owned by the chart, not series, so removeAllSeries leaves them
    // and they are deleted here.
    for (const Label &label : std::as_const(m_labels))
        delete label.item;
    m_labels.clear();
    // The other methods test m_ground or m_x for null to tell that no profile is shown.
    m_ground = m_crown = m_invert = nullptr;
    m_x = nullptr;
    m_pathLength = 0;
    chart->setTitle(QString());
}

QGraphicsSimpleTextItem *TSewerProfileView::addLabel(const QString &text, const QFont &font)
{
    auto *item = new QGraphicsSimpleTextItem(text, chart());
    item->setFont(font);
    // Above the series and the grid, so the texts are never drawn under a line.
    item->setZValue(10);
    return item;
}

void TSewerProfileView::showProfile(const TSewerDesign &design, const QString &head, const TDesignStormCaption &caption)
{
    // Any previous profile goes first; with no nodes the view stays empty, and the mouse handlers
    // fall through to QChartView.
    clearProfile();
    const TSewerProfile profile = SewerProfile(design, head);
    if (profile.nodes.empty())
        return;
    QChart *chart = this->chart();
    chart->setTitle(QStringLiteral("%1　雨水管渠纵断面图　%2→%3（P=%4年）")
                        .arg(caption.city, profile.nodes.front().name, profile.nodes.back().name,
                             FormatGeneral(design.parameters.period)));

    m_ground = NewSeries(chart, QStringLiteral("地面线"), QColor(120, 85, 40), 2.0);
    m_crown = NewSeries(chart, QStringLiteral("管顶"), QColor(31, 119, 180), 1.6);
    m_invert = NewSeries(chart, QStringLiteral("管内底"), QColor(0, 60, 130), 1.6);
    // Start at opposite infinities so the first node sets both bounds.
    double low = INFINITY;
    double high = -INFINITY;
    for (const TProfileNode &node : profile.nodes) {
        m_ground->append(node.chainage, node.ground);
        // The lowest point is the deepest invert at a manhole, the highest the ground; together
        // they set the y range.
        low = std::min(low, node.lowestInvert);
        high = std::max(high, node.ground);
    }
    // Each reach adds its own two points, so where adjoining reaches have different levels at a
    // shared manhole the line steps vertically there.
    for (const TProfileReach &reach : profile.reaches) {
        m_crown->append(reach.chainageFrom, reach.crownFrom);
        m_crown->append(reach.chainageTo, reach.crownTo);
        m_invert->append(reach.chainageFrom, reach.invertFrom);
        m_invert->append(reach.chainageTo, reach.invertTo);
    }
    // Order matters: indices 0 to 2 are the three main lines, and index 3 onward are the manholes,
    // one per node.
    QList<QLineSeries *> all{m_ground, m_crown, m_invert};
    for (const TProfileNode &node : profile.nodes) {
        auto *manhole = NewSeries(chart, QStringLiteral("检查井"), QColor(90, 90, 90), 1.2);
        manhole->append(node.chainage, node.lowestInvert);
        manhole->append(node.chainage, node.ground);
        all.append(manhole);
    }

    auto *x = new QValueAxis(chart);
    m_x = x;
    // At least 1 m, so a path whose only node is at chainage 0 still gets a non-empty axis range.
    m_pathLength = std::max(1.0, profile.nodes.back().chainage);
    x->setTitleText(QStringLiteral("桩号(m)"));
    x->setRange(0, m_pathLength);
    x->setLabelFormat(QStringLiteral("%.0f"));
    // Anchoring the dynamic ticks at 0 keeps them on round chainages such as 0, 200, 400 whatever
    // stretch is shown.
    x->setTickAnchor(0);
    x->setTickInterval(TickStep(0, m_pathLength));
    x->setTickType(QValueAxis::TicksDynamic);
    // Zooming or panning sets the range, and this picks a step for the new width and moves the
    // labels to match.
    connect(x, &QValueAxis::rangeChanged, this, [this, x](qreal from, qreal to) {
        x->setTickInterval(TickStep(from, to));
        placeLabels();
    });
    auto *y = new QValueAxis(chart);
    y->setTitleText(QStringLiteral("标高(m)"));
    // Room for the names above the ground and the pipe texts below the inverts.
    const double span = std::max(0.5, high - low);
    // Example: levels 40 m to 50 m give a span of 10, so the range is 36 to 53 before
    // applyNiceNumbers rounds it outward.
    y->setRange(low - span * 0.4, high + span * 0.3);
    y->applyNiceNumbers();
    y->setLabelFormat(QStringLiteral("%.1f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Axes must be on the chart before a series can attach to them.
    for (qsizetype i = 0; i < all.size(); ++i) {
        chart->addSeries(all[i]);
        all[i]->attachAxis(x);
        all[i]->attachAxis(y);
        // One legend entry stands for every manhole.
        if (i > 3)
            chart->legend()->markers(all[i]).constFirst()->setVisible(false);
    }

    QFont nameFont = font();
    nameFont.setBold(true);
    QFont pipeFont = font();
    pipeFont.setPointSizeF(pipeFont.pointSizeF() * 0.9);
    // The names are made first, so when labels collide placeLabels keeps a name and drops the
    // level or pipe text.
    for (const TProfileNode &node : profile.nodes) {
        m_labels.append({addLabel(node.name + QLatin1Char('\n') + Fixed(node.ground, 3), nameFont),
                         QPointF(node.chainage, node.ground), true});
    }
    // Anchored at the lowest invert and drawn below it, with the depth from ground to that invert.
    for (const TProfileNode &node : profile.nodes) {
        m_labels.append({addLabel(QStringLiteral("底%1\n深%2").arg(Fixed(node.lowestInvert, 3),
                                                                   Fixed(node.ground - node.lowestInvert, 3)),
                                  pipeFont),
                         QPointF(node.chainage, node.lowestInvert), false});
    }
    // Slope is shown in per mille, so 0.0035 becomes 3.5‰; L is the reach's horizontal length
    // along the chainage.
    for (const TProfileReach &reach : profile.reaches) {
        const QString text = QStringLiteral("DN%1\ni=%2‰\nL=%3m")
                                 .arg(FormatGeneral(reach.diameter), Fixed(reach.slope * 1000, 1),
                                      FormatGeneral(reach.chainageTo - reach.chainageFrom));
        m_labels.append({addLabel(text, pipeFont),
                         QPointF((reach.chainageFrom + reach.chainageTo) / 2, std::min(reach.invertFrom, reach.invertTo)),
                         false});
    }
    // Places the labels even when the range has not changed, since rangeChanged would not fire
    // then.
    showWholePath();
}

// Every label made by showProfile in m_labels order, whether or not placeLabels has hidden it.
QStringList TSewerProfileView::labelTexts() const
{
    QStringList texts;
    for (const Label &label : m_labels)
        texts.append(label.item->text());
    return texts;
}

// Reflects the last placeLabels run, so it changes as the shown stretch changes.
QStringList TSewerProfileView::shownLabelTexts() const
{
    QStringList texts;
    for (const Label &label : m_labels) {
        if (label.item->isVisible())
            texts.append(label.item->text());
    }
    return texts;
}

void TSewerProfileView::showStretch(double from, double to)
{
    if (!m_x)
        return;
    // Never narrower than 20 m nor beyond the path's ends.
    const double width = std::clamp(to - from, std::min(20.0, m_pathLength), m_pathLength);
    // Keeps the width and shifts the start into range. Example: path 500 m, asked -30 to 70: width
    // 100, start becomes 0, giving 0 to 100. Using min(20, m_pathLength) as the lower bound keeps
    // it at or below m_pathLength, so std::clamp always gets lo ≤ hi.
    from = std::clamp(from, 0.0, m_pathLength - width);
    m_x->setRange(from, from + width);
}

std::pair<double, double> TSewerProfileView::shownStretch() const
{
    if (!m_x)
        return {0, 0};
    // Reads the axis, so it reports the stretch after clamping, not what was asked for.
    return {m_x->min(), m_x->max()};
}

void TSewerProfileView::showWholePath()
{
    showStretch(0, m_pathLength);
    placeLabels();
}

// With no profile, or a purely horizontal wheel, QChartView keeps its own behaviour.
void TSewerProfileView::wheelEvent(QWheelEvent *event)
{
    if (!m_ground || event->angleDelta().y() == 0) {
        QChartView::wheelEvent(event);
        return;
    }
    // Chainage under the pointer, read through the ground series' axes.
    const double at = chart()->mapToValue(event->position(), m_ground).x();
    const double factor = event->angleDelta().y() > 0 ? 0.8 : 1.25;
    // The point under the pointer stays put. Example: 0 to 100 shown, pointer at 50, wheel up: 50
    // − 40 = 10 and 50 + 40 = 90, so 10 to 90 is shown.
    showStretch(at - (at - m_x->min()) * factor, at + (m_x->max() - at) * factor);
    event->accept();
}

void TSewerProfileView::mousePressEvent(QMouseEvent *event)
{
    // The left button starts a pan, but only while a profile is shown.
    if (m_ground && event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void TSewerProfileView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFrom && m_ground) {
        // Metres per pixel of the current stretch; the max guards against a plot area of zero
        // width.
        const double perPixel = (m_x->max() - m_x->min()) / std::max(1.0, chart()->plotArea().width());
        // Dragging to the left gives a positive shift, moving the view toward higher chainage.
        const double shift = (m_dragFrom->x() - event->position().x()) * perPixel;
        // Updated on every move, so each shift covers only the pixels moved since the last event.
        m_dragFrom = event->position();
        showStretch(m_x->min() + shift, m_x->max() + shift);
        event->accept();
        return;
    }
    QChartView::mouseMoveEvent(event);
}

void TSewerProfileView::mouseReleaseEvent(QMouseEvent *event)
{
    // Ends a pan whatever button is released; releases with no pan in progress go to QChartView.
    if (m_dragFrom) {
        m_dragFrom.reset();
        unsetCursor();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void TSewerProfileView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Safe before any profile: showStretch and placeLabels both return at once when nothing is
    // shown.
    showWholePath();
    event->accept();
}

// Called after every range or plot-area change; positions all labels in pixels and decides which
// are shown.
void TSewerProfileView::placeLabels()
{
    if (!m_ground)
        return;
    const QRectF plot = chart()->plotArea();
    // Boxes of the labels already shown in this pass; a label is kept only if it misses all of
    // them.
    QList<QRectF> taken;
    for (const Label &label : std::as_const(m_labels)) {
        // The anchor is in chart values, so it is mapped through the same axes as the ground line.
        const QPointF at = chart()->mapToPosition(label.anchor, m_ground);
        const QRectF box = label.item->boundingRect();
        qreal left = at.x() - box.width() / 2;
        // Names at the ends stay inside the plot area.
        left = std::clamp(left, plot.left() + 2, std::max(plot.left() + 2, plot.right() - box.width() - 2));
        const qreal top = label.above ? at.y() - box.height() - 4 : at.y() + 6;
        label.item->setPos(left, top);
        // Padded by 3 px sideways and 1 px up and down, so shown labels keep a small gap between
        // them.
        const QRectF placed = QRectF(QPointF(left, top), box.size()).adjusted(-3, -1, 3, 1);
        // Half a pixel of slack keeps a manhole exactly at the edge of the stretch, such as
        // chainage 0, from being dropped by rounding.
        const bool inView = at.x() >= plot.left() - 0.5 && at.x() <= plot.right() + 0.5;
        const bool free = std::none_of(taken.cbegin(), taken.cend(), [&](const QRectF &other) { return other.intersects(placed); });
        label.item->setVisible(inView && free);
        if (inView && free)
            taken.append(placed);
    }
}
