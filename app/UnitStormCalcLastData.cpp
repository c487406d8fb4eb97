// The last-used selection and inputs, kept in options.ini between runs.

#include "app/UnitStormCalc.h"

#include "data/IniFile.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

const QString LastData = QStringLiteral("LASTDATA");
const QString Options = QStringLiteral("OPTIONS");
const QString KeyProvince = QStringLiteral("省");
const QString KeyCity = QStringLiteral("市");
const QString KeyFormula = QStringLiteral("公式编号");
const QString KeyShowArea = QStringLiteral("显示适用范围图示");

int rowOf(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return row;
    }
    return -1;
}

} // namespace

struct InputKey
{
    const char16_t *key;
    QLineEdit *TFormStormCalc::*edit;
};

static const InputKey InputKeys[] = {
    {u"重现期", &TFormStormCalc::EditRepeatYear},
    {u"降雨历时", &TFormStormCalc::EditStormTime},
    {u"流量校正系数", &TFormStormCalc::EditFlowK},
    {u"汇水面积", &TFormStormCalc::EditFlowArea},
    {u"综合径流系数", &TFormStormCalc::EditRunoffCoefficient},
};

void TFormStormCalc::SaveLastData()
{
    TIniFile ini(paths().OptionsIniPath);
    // With nothing selected (the catalogue never opened) the keys go empty.
    ini.WriteString(LastData, KeyProvince, ListBoxProvince->currentItem() ? ListBoxProvince->currentItem()->text() : QString());
    ini.WriteString(LastData, KeyCity, ListBoxCity->currentItem() ? ListBoxCity->currentItem()->text() : QString());
    ini.WriteInteger(LastData, KeyFormula, ComboBoxFormulaInCity->currentIndex());
    for (const InputKey &input : InputKeys)
        ini.WriteString(LastData, QString::fromUtf16(input.key), (this->*input.edit)->text());
    ini.WriteBool(Options, KeyShowArea, menu_ShowAreaDefine->isChecked());
}

void TFormStormCalc::LoadLastData()
{
    const TIniFile ini(paths().OptionsIniPath);
    menu_ShowAreaDefine->setChecked(ini.ReadBool(Options, KeyShowArea, true));

    for (const InputKey &input : InputKeys) {
        const QString value = ini.ReadString(LastData, QString::fromUtf16(input.key), QString());
        if (value.trimmed().isEmpty())
            continue;
        (this->*input.edit)->setText(value);
        if (input.edit == &TFormStormCalc::EditRepeatYear) {
            const QSignalBlocker blocker(ComboBoxRepeatYear);
            ComboBoxRepeatYear->setCurrentIndex(ComboBoxRepeatYear->findText(value, Qt::MatchExactly));
        }
    }
    Recalculate();

    const QString province = ini.ReadString(LastData, KeyProvince, QString());
    if (!province.trimmed().isEmpty())
        selectRow(ListBoxProvince, rowOf(ListBoxProvince, province));
    if (ListBoxProvince->currentRow() < 0) {
        selectRow(ListBoxProvince, 0);
        ListBoxProvinceClick();
        return;
    }
    ListBoxProvinceClick();

    const QString city = ini.ReadString(LastData, KeyCity, QString());
    if (!city.trimmed().isEmpty())
        selectRow(ListBoxCity, rowOf(ListBoxCity, city));
    if (ListBoxCity->currentRow() < 0) {
        selectRow(ListBoxCity, 0);
        ListBoxCityClick();
        return;
    }
    ListBoxCityClick();

    // A saved number that is no item of the box selects the first formula.
    int formula = ini.ReadInteger(LastData, KeyFormula, 0);
    if (formula < 0 || formula >= ComboBoxFormulaInCity->count())
        formula = 0;
    {
        const QSignalBlocker blocker(ComboBoxFormulaInCity);
        ComboBoxFormulaInCity->setCurrentIndex(formula);
    }
    Recalculate();
}
