// The five numbers a calculation takes, in the order of the window's input
// boxes: what each is called, its label in the wrong-input message, its
// initial text, and how a text is read. The window and the headless tool
// both read their inputs through this table.
#pragma once

#include "FormulaObject.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

struct TInputField
{
    // The short name: the headless tool's option ("P", "t", "k", "F", "psi").
    QString name;
    // As the wrong-input message names it, brackets included.
    QString label;
    QString initialText;
    double TInputData::*value;
};

const std::array<TInputField, 5> &InputFields();

// The value of an input box's text by the standard conversion, or none.
std::optional<double> ReadInputValue(QStringView text);
// The balloon text of a wrong input, e.g. "出错：[汇水面积F]数值有误，请检查！".
QString InputErrorText(const QString &label);

// Reads the five texts, in the table's order, into the input's numbers; the
// index of the first text that does not read, or none.
std::optional<int> ReadInputs(const std::array<QString, 5> &texts, TInputData &input);
