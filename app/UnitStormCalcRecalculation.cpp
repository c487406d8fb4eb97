// Recalculation: the five inputs read, the engine run, its outcome shown.

#include "app/UnitStormCalc.h"

#include "app/widgets/BalloonHint.h"
#include "app/widgets/FormulaPanel.h"
#include "calc/InputFields.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

void TFormStormCalc::EditRepeatYearKeyUp()
{
    Recalculate();
}

void TFormStormCalc::ComboBoxFormulaInCityChange()
{
    enableFormulaCommands();
    if (ComboBoxFormulaInCity->count() > 0)
        Recalculate();
}

void TFormStormCalc::ComboBoxRepeatYearChange()
{
    EditRepeatYear->setText(ComboBoxRepeatYear->currentText());
    Recalculate();
}

void TFormStormCalc::Recalculate()
{
    Memo_Result->clear();
    PanelFormula->showFormulaState();

    const std::array<QLineEdit *, 5> boxes = inputBoxes();
    std::array<QString, 5> texts;
    for (size_t i = 0; i < boxes.size(); ++i)
        texts[i] = boxes[i]->text();
    TInputData input;
    if (const auto wrong = ReadInputs(texts, input)) {
        showInputError(boxes[size_t(*wrong)], InputFields()[size_t(*wrong)].label);
        return;
    }
    input.Province = ListBoxProvince->currentItem() ? ListBoxProvince->currentItem()->text() : QString();
    input.City = ListBoxCity->currentItem() ? ListBoxCity->currentItem()->text() : QString();

    m_lastOutcome = m_session.calculate(input, ComboBoxFormulaInCity->currentIndex());
    applyOutcome(m_lastOutcome);
    // The panel may already show the new formula; the memo stays empty.
    if (m_lastOutcome.error)
        throw OmbrolexError(*m_lastOutcome.error);
    Memo_Result->setPlainText(m_lastOutcome.report);
}

std::array<QLineEdit *, 5> TFormStormCalc::inputBoxes() const
{
    return {EditRepeatYear, EditStormTime, EditFlowK, EditFlowArea, EditRunoffCoefficient};
}

void TFormStormCalc::applyOutcome(const TCalculationOutcome &outcome)
{
    if (outcome.composed)
        PanelFormula->showFormula(*outcome.composed);
    const QSignalBlocker blocker(ComboBoxFormulaInCity);
    if (outcome.lastItemText && ComboBoxFormulaInCity->count() > 0)
        ComboBoxFormulaInCity->setItemText(ComboBoxFormulaInCity->count() - 1, *outcome.lastItemText);
    if (outcome.selectItem)
        ComboBoxFormulaInCity->setCurrentIndex(*outcome.selectItem);
    if (outcome.panelMessage)
        PanelFormula->showMessage(*outcome.panelMessage);
    enableFormulaCommands();
}

void TFormStormCalc::showInputError(QLineEdit *edit, const QString &label)
{
    edit->setFocus();
    BalloonHint1->setText(InputErrorText(label));
    BalloonHint1->setHideAfter(5000);
    BalloonHint1->showAt(QRect(edit->mapToGlobal(edit->rect().topLeft()), edit->mapToGlobal(edit->rect().bottomRight())));
}
