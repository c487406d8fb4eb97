// Adding, modifying and deleting formulas: the editor prepared and shown,
// the result stored through the presenter, which shows it again; the
// formula shared when the user ticked it.

#include "UnitStormCalc.h"

#include "MessageBoxes.h"
#include "FormulaComposer.h"
#include "InputFields.h"
#include "UnitAddModifyFormula.h"

#include <QAction>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>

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
        FormAddModifyFormula->valueProblem = [this](const QString &value) {
            return m_session.storingProblem(value);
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
    // Stored from the dialog, so a save that fails leaves it open with
    // everything typed.
    QString stored;
    editor.storeFormula = [this, &stored, id](const TCustomFormulaValues &values) {
        stored = m_presenter.storeFormula(id, values);
    };
    const auto forget = qScopeGuard([&editor] { editor.storeFormula = nullptr; });

    const int result = showEditor ? showEditor(editor) : editor.exec();
    if (result != QDialog::Accepted || stored.isEmpty())
        return;
    id = stored;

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
    QString question = QStringLiteral("即将删除\"%1-%2 %3\"\r\n%4\r\n")
                           .arg(selectedProvince(), selectedCity(), ComboBoxFormulaInCity->currentText(),
                                ComposeFormula(*formula).display);
    // The catalogue is never changed: the user should know how to undo.
    if (m_session.deleteHides(formula->id))
        question += QStringLiteral("这是公式库中的公式，删除只是把它隐藏起来。要恢复它，请在自定义公式文件“%1”"
                                   "以“0|”开头的一行中删去编号%2。\r\n")
                        .arg(QDir::toNativeSeparators(m_session.customLines().path()), formula->id);
    question += QStringLiteral("是否确定？");
    if (!MessageBoxes::ask(this, question))
        return;

    m_presenter.deleteCurrentFormula();
}
