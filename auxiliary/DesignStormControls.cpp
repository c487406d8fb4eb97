/*
 * Builds the widgets the design-storm tabs share and reads their values: buttons wired to an
 * action, the unit box holding each unit's code as item data, and number parsing that raises
 * OmbrolexError.
 */
#include "auxiliary/DesignStormControls.h"

#include "calc/NumberFormat.h"
#include "data/OmbrolexError.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>

#include <cmath>

namespace DesignStormControls {

QPushButton *AddButton(QWidget *owner, QBoxLayout *row, const QString &objectName, const QString &text,
                       const std::function<void()> &action)
{
    auto *button = new QPushButton(text, owner);
    button->setObjectName(objectName);
    // The owner is the connection's context, so the action stops being called once the owner is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, owner, action);
    row->addWidget(button);
    return button;
}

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
    // Item data that matches no unit code, including the empty text of a box with no current item,
    // falls back to LitresPerSecondHectare.
    return UnitFromCode(box->currentData().toString()).value_or(TIntensityUnit::LitresPerSecondHectare);
}

double ReadNumber(const QString &text, const QString &label)
{
    const std::optional<double> value = TryStrToFloat(text);
    // Text that parses but is not finite, such as an infinity, is refused as well.
    if (!value || !std::isfinite(*value))
        throw OmbrolexError(QStringLiteral("[%1]数值有误，请检查！").arg(label));
    return *value;
}

} // namespace DesignStormControls
