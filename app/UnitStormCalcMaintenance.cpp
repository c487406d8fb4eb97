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
    return m_session.formulaAt(ComboBoxFormulaInCity->currentIndex());
}

void TFormStormCalc::enableFormulaCommands()
{
    const bool maintainable = m_session.isMaintainable(ComboBoxFormulaInCity->currentIndex());
    for (QAction *action : {menu_modify, menu_Del, Menu_DelCurrentFormula})
        action->setEnabled(maintainable);
    ButtonModify->setEnabled(maintainable);
    ComboBoxFormulaInCity->setEnabled(m_session.isPickable());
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

void TFormStormCalc::buttonAddClick(int tag)
{
    if (!FormAddModifyFormula) {
        FormAddModifyFormula = new TFormAddModifyFormula(this);
        FormAddModifyFormula->valueStorable = [this](const QString &value) {
            return m_session.customLines().isStorable(value);
        };
    }
    TFormAddModifyFormula &editor = *FormAddModifyFormula;
    const bool modifying = tag == 2;
    QString id;
    if (modifying) {
        const TFormulaObject *formula = CurrentFormula();
        if (!formula || !m_session.isMaintainable(ComboBoxFormulaInCity->currentIndex()))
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

    const TCustomFormulaValues values = editor.formulaValues();
    if (modifying)
        m_session.customLines().ReplaceCustomFormula(id, values);
    else
        id = m_session.customLines().AppendCustomFormula(values);

    if (editor.shareData().share && shareFormula) {
        try {
            shareFormula(editor, id);
        } catch (const OmbrolexError &error) {
            MessageBoxes::showError(this, error.message());
        }
    }
    showStoredFormula(values.province, values.city, id);
}

void TFormStormCalc::showStoredFormula(const QString &province, const QString &city, const QString &id)
{
    const std::array<QLineEdit *, 5> boxes = inputBoxes();
    std::array<QString, 5> typed;
    for (size_t i = 0; i < boxes.size(); ++i)
        typed[i] = boxes[i]->text();

    if (!OpenFormulaDatabase())
        return;
    // Reopening loaded the first city, which may have set P from its list.
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(typed[i]);

    const auto provinces = ListBoxProvince->findItems(province, Qt::MatchExactly);
    if (provinces.isEmpty())
        return;
    selectRow(ListBoxProvince, ListBoxProvince->row(provinces.first()));
    ListBoxProvinceClick();
    EditRepeatYear->setText(typed[0]);
    const auto cities = ListBoxCity->findItems(city, Qt::MatchExactly);
    if (cities.isEmpty())
        return;
    selectRow(ListBoxCity, ListBoxCity->row(cities.first()));
    ListBoxCityClick();
    // A city that picks P from a list keeps the user's P when it lists it.
    if (ComboBoxRepeatYear->isVisibleTo(this)) {
        const int period = ComboBoxRepeatYear->findText(typed[0]);
        if (period >= 0) {
            const QSignalBlocker blocker(ComboBoxRepeatYear);
            ComboBoxRepeatYear->setCurrentIndex(period);
            EditRepeatYear->setText(typed[0]);
        }
    }
    for (int item = 0; item < ComboBoxFormulaInCity->count(); ++item) {
        const TFormulaObject *formula = m_session.formulaAt(item);
        if (formula && formula->id == id) {
            {
                const QSignalBlocker blocker(ComboBoxFormulaInCity);
                ComboBoxFormulaInCity->setCurrentIndex(item);
            }
            ComboBoxFormulaInCityChange();
            return;
        }
    }
}

void TFormStormCalc::Menu_DelCurrentFormulaClick()
{
    const int item = ComboBoxFormulaInCity->currentIndex();
    const TFormulaObject *formula = CurrentFormula();
    if (!formula || !m_session.isMaintainable(item))
        return;
    const QString question = QStringLiteral("即将删除\"%1-%2 %3\"\r\n%4\r\n是否确定？")
                                 .arg(selectedProvince(),
                                      selectedCity(),
                                      ComboBoxFormulaInCity->currentText(), ComposeFormula(*formula).display);
    if (!MessageBoxes::ask(this, question))
        return;

    const QString id = formula->id;
    TCustomFormulaLines &lines = m_session.customLines();
    lines.RemoveCustomFormula(id);
    if (id.toLongLong() < TCustomFormulaLines::CatalogueIdLimit)
        lines.HideCatalogueFormula(id);
    ListBoxProvinceClick();
}
