/*
 * Builds the widgets the design-storm tabs share and reads their inputs. It provides a unit combo
 * whose item data is each unit's code, a number reader that turns bad text into an OmbrolexError,
 * an empty chart view, and rows of export buttons wired to the callbacks a tab passes in. None of
 * these functions keep state, so a tab can call them while laying out and again whenever it reads
 * or redraws.
 */
#include "DesignStormControls.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QPushButton>

#include <cmath>

namespace DesignStormControls {

QComboBox *UnitBox(QWidget *owner, const QString &objectName)
{
    auto *box = new QComboBox(owner);
    box->setObjectName(objectName);
    for (const TIntensityUnit unit : {TIntensityUnit::LitresPerSecondHectare, TIntensityUnit::MillimetresPerMinute,
                                      TIntensityUnit::MillimetresPerHour, TIntensityUnit::DepthMillimetres})
        box->addItem(UnitLabel(unit), UnitCode(unit));
    return box;
}

TIntensityUnit SelectedUnit(const QComboBox *box)
{
    // The stored code is read rather than the shown label, and when UnitFromCode yields no unit
    // the result falls back to litres per second per hectare.
    return UnitFromCode(box->currentData().toString()).value_or(TIntensityUnit::LitresPerSecondHectare);
}

double ReadNumber(const QString &text, const QString &label)
{
    const std::optional<double> value = TryStrToFloat(text);
    // Infinities and NaN are refused along with unparsable text, so no calculation downstream sees
    // them; the message names the label in brackets.
    if (!value || !std::isfinite(*value))
        throw OmbrolexError(QStringLiteral("[%1]数值有误，请检查！").arg(label));
    return *value;
}

QChartView *NewChartView(QWidget *owner, const QString &objectName)
{
    auto *view = new QChartView(new QChart, owner);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(640, 400);
    return view;
}

void ClearChart(QChart *chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
}

void AddTableExports(QWidget *owner, QBoxLayout *row, const std::function<void()> &xlsx,
                     const std::function<void()> &csv, const std::function<void()> &copy)
{
    AddButton(owner, row, QStringLiteral("ButtonExportXlsx"), QStringLiteral("导出Excel…"), xlsx);
    AddButton(owner, row, QStringLiteral("ButtonExportCsv"), QStringLiteral("导出CSV…"), csv);
    AddButton(owner, row, QStringLiteral("ButtonCopy"), QStringLiteral("复制到剪贴板"), copy);
}

void AddChartExports(QWidget *owner, QBoxLayout *row, const std::function<void()> &png,
                     const std::function<void()> &svg)
{
    AddButton(owner, row, QStringLiteral("ButtonExportPng"), QStringLiteral("保存PNG…"), png);
    AddButton(owner, row, QStringLiteral("ButtonExportSvg"), QStringLiteral("保存SVG…"), svg);
}

} // namespace DesignStormControls
