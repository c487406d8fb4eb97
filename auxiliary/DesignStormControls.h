// Small builders the design-storm tabs share: a labelled row of inputs, the
// unit box and the export buttons.
#pragma once

#include "calc/IntensityUnit.h"

#include <QString>

#include <functional>

class QBoxLayout;
class QComboBox;
class QPushButton;
class QWidget;

namespace DesignStormControls {

// A push button named and labelled, calling action when clicked.
QPushButton *AddButton(QWidget *owner, QBoxLayout *row, const QString &objectName, const QString &text,
                       const std::function<void()> &action);
// The four units, q first; the item data is the unit code.
QComboBox *UnitBox(QWidget *owner, const QString &objectName);
TIntensityUnit SelectedUnit(const QComboBox *box);
// The number in an input box; raises OmbrolexError naming the label.
double ReadNumber(const QString &text, const QString &label);

} // namespace DesignStormControls
