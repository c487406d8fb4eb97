/*
 * Maps the options.ini keys onto TLastData and back through TIniFile. read asks for all fifteen
 * keys in one ReadStrings call and picks the answers out by position. write collects only the
 * values to be saved and hands them to one WriteStrings call. The order in which read appends keys
 * is the only link between the list and the indices below, so a key added anywhere but at the end
 * shifts every index after it.
 */
#include "LastData.h"

#include "IniFile.h"

namespace {

const QString LastDataSection = QStringLiteral("LASTDATA");
const QString OptionsSection = QStringLiteral("OPTIONS");
const QString KeyProvince = QStringLiteral("省");
const QString KeyCity = QStringLiteral("市");
const QString KeyFormula = QStringLiteral("公式编号");
const QString KeyShowArea = QStringLiteral("显示适用范围图示");
const QString KeyPictureFolder = QStringLiteral("图片文件夹");
const QString WindowSection = QStringLiteral("WINDOW");
const QString KeyLeft = QStringLiteral("左");
const QString KeyTop = QStringLiteral("上");
const QString KeyWidth = QStringLiteral("宽");
const QString KeyHeight = QStringLiteral("高");
const QString KeyMaximized = QStringLiteral("最大化");

} // namespace

// Its order fixes both the positions 3 to 7 in read and the order in which write adds the input
// keys.
const std::array<QString, 5> TLastData::InputKeys = {
    QStringLiteral("重现期"), QStringLiteral("降雨历时"), QStringLiteral("流量校正系数"),
    QStringLiteral("汇水面积"), QStringLiteral("综合径流系数"),
};

TLastData TLastData::read(const QString &path)
{
    // Every default is empty text, so a missing key reads as empty; the typed defaults are then
    // applied by IntegerValue and BoolValue.
    QList<TIniValue> keys{{LastDataSection, KeyProvince, {}},
                          {LastDataSection, KeyCity, {}},
                          {LastDataSection, KeyFormula, {}}};
    for (const QString &key : InputKeys)
        keys.append({LastDataSection, key, {}});
    keys.append({OptionsSection, KeyShowArea, {}});
    keys.append({OptionsSection, KeyPictureFolder, {}});
    for (const QString &key : {KeyLeft, KeyTop, KeyWidth, KeyHeight, KeyMaximized})
        keys.append({WindowSection, key, {}});
    // Positions: 0 province, 1 city, 2 formula, 3 to 7 the inputs, 8 the switch, 9 the folder, and
    // 10 to 14 left, top, width, height and maximised.
    const QStringList values = TIniFile(path).ReadStrings(keys);

    TLastData data;
    data.province = values[0];
    data.city = values[1];
    data.formulaIndex = TIniFile::IntegerValue(values[2], 0);
    for (size_t i = 0; i < InputKeys.size(); ++i)
        data.inputs[i] = values[qsizetype(3 + i)];
    data.showAreaDefine = TIniFile::BoolValue(values[8], true);
    data.pictureFolder = values[9];
    const int width = TIniFile::IntegerValue(values[12], 0);
    const int height = TIniFile::IntegerValue(values[13], 0);
    // A width or height that is missing, zero or negative leaves window empty and maximized false;
    // for example, 800 wide and 0 high restores nothing.
    if (width > 0 && height > 0) {
        data.window = QRect(TIniFile::IntegerValue(values[10], 0), TIniFile::IntegerValue(values[11], 0), width, height);
        data.maximized = TIniFile::BoolValue(values[14], false);
    }
    return data;
}

bool TLastData::write(const QString &path, const TLastData *baseline) const
{
    QList<TIniValue> values;
    // Province, city and formula are added as one set when any of them differs, so they are saved
    // as one selection.
    if (!baseline || province != baseline->province || city != baseline->city
        || formulaIndex != baseline->formulaIndex) {
        values.append({LastDataSection, KeyProvince, province});
        values.append({LastDataSection, KeyCity, city});
        values.append({LastDataSection, KeyFormula, QString::number(formulaIndex)});
    }
    for (size_t i = 0; i < InputKeys.size(); ++i) {
        if (!baseline || inputs[i] != baseline->inputs[i])
            values.append({LastDataSection, InputKeys[i], inputs[i]});
    }
    if (!baseline || showAreaDefine != baseline->showAreaDefine)
        values.append({OptionsSection, KeyShowArea, showAreaDefine ? QStringLiteral("1") : QStringLiteral("0")});
    // An empty folder is never written, so it cannot clear a folder saved earlier.
    if (!pictureFolder.isEmpty() && (!baseline || pictureFolder != baseline->pictureFolder))
        values.append({OptionsSection, KeyPictureFolder, pictureFolder});
    // The four numbers and the maximised flag go together whenever the rectangle or the flag
    // changed; with no rectangle, nothing of the section is written.
    if (window && (!baseline || window != baseline->window || maximized != baseline->maximized)) {
        values.append({WindowSection, KeyLeft, QString::number(window->left())});
        values.append({WindowSection, KeyTop, QString::number(window->top())});
        values.append({WindowSection, KeyWidth, QString::number(window->width())});
        values.append({WindowSection, KeyHeight, QString::number(window->height())});
        values.append({WindowSection, KeyMaximized, maximized ? QStringLiteral("1") : QStringLiteral("0")});
    }
    // Nothing differs from the baseline: return before TIniFile is touched, so no file is created.
    if (values.isEmpty())
        return false;
    TIniFile(path).WriteStrings(values);
    return true;
}
