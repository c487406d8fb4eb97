// Adding, modifying and deleting formulas: the editor prepared and shown,
// the result stored in the custom formula file, the catalogue reopened and
// the stored formula shown again.

#include "UnitStormCalc.h"

#include "MessageBoxes.h"
#include "FormulaComposer.h"
#include "InputFields.h"
#include "UnitAddModifyFormula.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

const TFormulaObject *TFormStormCalc::CurrentFormula() const
{
    return m_presenter.currentFormula();
}

std::optional<TInputData> TFormStormCalc::currentInputs() const
{
    const std::array<QLineEdit *, 5> boxes = inputBoxes();
    std::array<QString, 5> texts;
    for (size_t i = 0; i < boxes.size(); ++i)
        texts[i] = boxes[i]->text();
    TInputData input;
    if (ReadInputs(texts, input))
        return std::nullopt;
    return input;
}

void TFormStormCalc::buttonAddClick(FormulaEdit edit)
{
    if (!FormAddModifyFormula) {
        FormAddModifyFormula = new TFormAddModifyFormula(this);
        FormAddModifyFormula->valueStorable = [this](const QString &value) {
            return m_session.isStorable(value);
        };
    }
    TFormAddModifyFormula &editor = *FormAddModifyFormula;
    const bool modifying = edit == FormulaEdit::Modify;
    QString id;
    if (modifying) {
        const TFormulaObject *formula = CurrentFormula();
        if (!formula || !m_presenter.canChangeFormula())
            return;
        id = formula->id;
        editor.prepareModify(*formula, m_session.loadedCity().province, m_session.loadedCity().city);
    } else {
        editor.prepareNew();
    }
    editor.setTrialInputs(currentInputs());

    const int result = showEditor ? showEditor(editor) : editor.exec();
    if (result != QDialog::Accepted)
        return;

    id = m_presenter.storeFormula(id, editor.formulaValues());

    if (editor.shareData().share && shareFormula) {
        try {
            shareFormula(editor, id);
        } catch (const OmbrolexError &error) {
            MessageBoxes::showError(this, error.message());
        }
    }
}

void TFormStormCalc::Menu_DelCurrentFormulaClick()
{
    const TFormulaObject *formula = CurrentFormula();
    if (!formula || !m_presenter.canChangeFormula())
        return;
    const QString question = QStringLiteral("即将删除\"%1-%2 %3\"\r\n%4\r\n是否确定？")
                                 .arg(selectedProvince(),
                                      selectedCity(),
                                      ComboBoxFormulaInCity->currentText(), ComposeFormula(*formula).display);
    if (!MessageBoxes::ask(this, question))
        return;

    m_presenter.deleteCurrentFormula();
}
