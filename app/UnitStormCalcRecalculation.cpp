// Recalculation: the five inputs read, the engine run, its outcome shown.

#include "app/UnitStormCalc.h"

#include "app/BalloonHint.h"
#include "app/FormulaPanel.h"
#include "app/MemoText.h"
#include "calc/Recalculation.h"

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

    TInputData &input = m_calculation.InputData;
    if (!ReadInputValue(EditRepeatYear, input.A_重现期, QStringLiteral("[重现期P]"))
        || !ReadInputValue(EditStormTime, input.A_降雨历时, QStringLiteral("[降雨历时t]"))
        || !ReadInputValue(EditFlowK, input.A_流量校正系数, QStringLiteral("[流量校正系数k]"))
        || !ReadInputValue(EditFlowArea, input.A_汇水面积, QStringLiteral("[汇水面积F]"))
        || !ReadInputValue(EditRunoffCoefficient, input.A_综合径流系数, QStringLiteral("[综合径流系数ψ]")))
        return;
    input.Province = ListBoxProvince->currentItem() ? ListBoxProvince->currentItem()->text() : QString();
    input.City = ListBoxCity->currentItem() ? ListBoxCity->currentItem()->text() : QString();

    try {
        ::Recalculate(m_calculation, ComboBoxFormulaInCity->currentIndex());
    } catch (...) {
        // The panel may already show the new formula; the memo stays empty.
        applyOutcome(m_calculation.Outcome);
        throw;
    }
    applyOutcome(m_calculation.Outcome);
    Memo_Result->setPlainText(MemoText::of(m_calculation.Outcome.report));
}

void TFormStormCalc::applyOutcome(const TCalculationOutcome &outcome)
{
    if (outcome.composed) {
        const TComposedFormula &pieces = *outcome.composed;
        PanelFormula->showFormula(pieces.left, pieces.top, pieces.bottom1, pieces.bottom2, pieces.right);
    }
    const QSignalBlocker blocker(ComboBoxFormulaInCity);
    if (outcome.lastItemText && ComboBoxFormulaInCity->count() > 0)
        ComboBoxFormulaInCity->setItemText(ComboBoxFormulaInCity->count() - 1, *outcome.lastItemText);
    if (outcome.selectItem)
        ComboBoxFormulaInCity->setCurrentIndex(*outcome.selectItem);
    if (outcome.panelMessage)
        PanelFormula->showMessage(*outcome.panelMessage);
}

bool TFormStormCalc::ReadInputValue(QLineEdit *edit, double &target, const QString &label)
{
    if (const auto value = ::ReadInputValue(edit->text())) {
        target = *value;
        return true;
    }
    edit->setFocus();
    BalloonHint1->setText(InputErrorText(label));
    BalloonHint1->setHideAfter(5000);
    BalloonHint1->showAt(QRect(edit->mapToGlobal(edit->rect().topLeft()), edit->mapToGlobal(edit->rect().bottomRight())));
    return false;
}
