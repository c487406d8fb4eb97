// The five numbers a calculation takes, in the order of the window's input
// boxes: what each is called, its label in the wrong-input message, its
// initial text, and how a text is read. The window and the headless tool
// both read their inputs through this table. P and t must be above zero: no
// formula is defined there (lg 0, a negative power), and the evaluator would
// answer in its own English words.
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
    bool mustBePositive = false;
};

const std::array<TInputField, 5> &InputFields();

// The value of an input box's text by the standard conversion, or none.
std::optional<double> ReadInputValue(QStringView text);
// The balloon text of a wrong input, e.g. "出错：[汇水面积F]数值有误，请检查！".
QString InputErrorText(const QString &label);
// The balloon text of a number that must be above zero and is not, e.g.
// "出错：[重现期P]必须大于0，请检查！".
QString InputNotPositiveText(const QString &label);
// Why the text is no input for the field (an index into InputFields()): the
// balloon text, or empty when the text reads.
QString InputFieldErrorText(int field, QStringView text);

// Reads the five texts, in the table's order, into the input's numbers; the
// index of the first text that does not read or is out of range (P or t not
// above zero), or none. InputFieldErrorText says which.
std::optional<int> ReadInputs(const std::array<QString, 5> &texts, TInputData &input);
