// Small builders the design-storm tabs share: a labelled row of inputs, the
// unit box, the chart and the export buttons.
#pragma once

#include "ButtonRow.h"
#include "IntensityUnit.h"

#include <QString>

#include <functional>

class QBoxLayout;
class QChart;
class QChartView;
class QComboBox;
class QPushButton;
class QWidget;

namespace DesignStormControls {

using ::AddButton;
// The four units, q first; the item data is the unit code.
QComboBox *UnitBox(QWidget *owner, const QString &objectName);
TIntensityUnit SelectedUnit(const QComboBox *box);
// The number in an input box; raises OmbrolexError naming the label.
double ReadNumber(const QString &text, const QString &label);
// An empty chart, antialiased and large enough to read.
QChartView *NewChartView(QWidget *owner, const QString &objectName);
// Takes the series and axes off before the chart is drawn again.
void ClearChart(QChart *chart);
// The Excel, CSV and clipboard buttons every tab has.
void AddTableExports(QWidget *owner, QBoxLayout *row, const std::function<void()> &xlsx,
                     const std::function<void()> &csv, const std::function<void()> &copy);
// The picture buttons of a tab with a chart.
void AddChartExports(QWidget *owner, QBoxLayout *row, const std::function<void()> &png,
                     const std::function<void()> &svg);

} // namespace DesignStormControls
