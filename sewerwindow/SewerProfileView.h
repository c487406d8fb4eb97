// The longitudinal profile (纵断面图) drawn with Qt Charts: the ground line,
// the pipe crown and invert along a flow path, each manhole as a line from
// its lowest invert to the ground with its name above, and the diameter and
// slope written under each segment. Chainage (m) runs along x, elevation
// (m) up y. Every level comes from the core's TSewerProfile.
//
// The names and pipe texts are items of the chart's scene, placed again
// whenever the plot area or the shown stretch moves, so that they are in
// every picture of it. Each manhole has its name and ground above, its
// invert and depth below; a label that would cover one placed before it
// (names first, then levels, then pipe texts) is left out until zooming in
// gives it room. The wheel zooms along the path, dragging scrolls it, a
// double click shows the whole path again.
#pragma once

#include "DesignStormCaption.h"
#include "SewerProfile.h"

#include <QChartView>
#include <QList>

#include <optional>
#include <utility>

class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

class TSewerProfileView : public QChartView
{
    Q_OBJECT

public:
    explicit TSewerProfileView(QWidget *parent = nullptr);

    // period only names the design in the title.
    void showProfile(const TSewerDesign &design, const QString &head, const TDesignStormCaption &caption);
    void clearProfile();

    QLineSeries *groundSeries() const { return m_ground; }
    QLineSeries *crownSeries() const { return m_crown; }
    QLineSeries *invertSeries() const { return m_invert; }
    // The manhole names, their levels, then the pipe texts, as made.
    QStringList labelTexts() const;
    // Those not left out for want of room.
    QStringList shownLabelTexts() const;
    // The stretch of chainage shown, m.
    void showStretch(double from, double to);
    std::pair<double, double> shownStretch() const;
    void showWholePath();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void placeLabels();
    QGraphicsSimpleTextItem *addLabel(const QString &text, const QFont &font);

    QLineSeries *m_ground = nullptr;
    QLineSeries *m_crown = nullptr;
    QLineSeries *m_invert = nullptr;
    // At (chainage, level): names above the ground, pipe texts under the invert.
    struct Label
    {
        QGraphicsSimpleTextItem *item;
        QPointF anchor;
        bool above;
    };
    QList<Label> m_labels;
    QValueAxis *m_x = nullptr;
    double m_pathLength = 0;
    std::optional<QPointF> m_dragFrom;
};
