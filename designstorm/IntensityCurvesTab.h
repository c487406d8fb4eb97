// The curves tab of the design-storm window: intensity against duration, one
// curve per return period, on linear or logarithmic axes.
#pragma once

#include "DesignStormExporter.h"
#include "IntensityTable.h"

#include <QWidget>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLineEdit;

class TIntensityCurvesTab : public QWidget
{
    Q_OBJECT

public:
    TIntensityCurvesTab(TIntensityAt intensityAt, const TDesignStormExporter &exporter, QWidget *parent = nullptr);

    void ButtonCalculateClick();
    void ButtonExportXlsxClick();
    void ButtonExportCsvClick();
    void ButtonCopyClick();
    void ButtonExportPngClick();
    void ButtonExportSvgClick();

    // The plotted points, one row per duration.
    const TIntensityTable &points() const { return m_points; }
    QChartView *chartView() const { return ChartViewCurves; }

private:
    void drawCurves();

    TIntensityAt m_intensityAt;
    const TDesignStormExporter &m_exporter;
    TIntensityTable m_points;

    QLineEdit *EditPeriods;
    QLineEdit *EditDurationFrom;
    QLineEdit *EditDurationTo;
    QComboBox *ComboBoxUnit;
    QCheckBox *CheckBoxLogAxes;
    QChartView *ChartViewCurves;
};
