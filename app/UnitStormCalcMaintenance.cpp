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

namespace {

QString changedMeanwhileQuestion(const TFormulaChangedMeanwhile &changed, const TCustomFormulaValues &mine)
{
    const QString now = changed.valuesNow() ? ComposeFormula(FormulaOfValues(*changed.valuesNow())).display
                                            : QStringLiteral("（已删除）");
    return QStringLiteral("打开编辑窗口之后，另一个窗口已经%1了这个公式。\r\n"
                          "文件中现在是：\r\n%2\r\n"
                          "您的修改是：\r\n%3\r\n"
                          "用您的修改替换文件中的公式吗？选“取消”回到编辑窗口。")
        .arg(changed.valuesNow() ? QStringLiteral("修改") : QStringLiteral("删除"), now,
             ComposeFormula(FormulaOfValues(mine)).display);
}

} // namespace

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
    // The formula's line as the editor shows it: a modify checks that no
    // other window changed it meanwhile.
    std::optional<QString> startedFrom;
    if (modifying) {
        const TFormulaObject *formula = CurrentFormula();
        if (!formula || !m_presenter.canChangeFormula())
            return;
        id = formula->id;
        startedFrom = m_session.customLines().formulaLine(id);
        editor.prepareModify(*formula, m_session.loadedCity().province, m_session.loadedCity().city);
    } else {
        editor.prepareNew();
    }
    editor.setTrialInputs(currentInputs());
    // Stored from the dialog, so a save that fails leaves it open with
    // everything typed.
    QString stored;
    editor.storeFormula = [this, &editor, &stored, id, startedFrom](const TCustomFormulaValues &values) mutable {
        for (;;) {
            try {
                stored = m_presenter.storeFormula(id, values, startedFrom);
                return true;
            } catch (const TFormulaChangedMeanwhile &changed) {
                if (!MessageBoxes::ask(&editor, changedMeanwhileQuestion(changed, values)))
                    return false;
                // Agreed against this version; a still newer one asks again.
                startedFrom = changed.lineNow();
            }
        }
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
