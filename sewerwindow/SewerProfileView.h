// The longitudinal profile (纵断面图) drawn with Qt Charts: the ground line,
// the pipe crown and invert along a flow path, each manhole as a line from
// its lowest invert to the ground with its name above, and the diameter and
// slope written under each segment. Chainage (m) runs along x, elevation
// (m) up y. Every level comes from the core's TSewerProfile.
//
// The names and pipe texts are items of the chart's scene, placed again
// whenever the plot area moves, so that they are in every picture of it.
#pragma once

#include "DesignStormCaption.h"
#include "SewerProfile.h"

#include <QChartView>
#include <QList>

class QGraphicsSimpleTextItem;
class QLineSeries;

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
    // The manhole names, then the pipe texts, as drawn.
    QStringList labelTexts() const;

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
};
