/*
 * Loads and stores the storm sewer window's remembered values in the options file: the network
 * file path, then one text per parameter field in SewerParameterFields order.
 */
#include "SewerWindowSettings.h"

#include "IniFile.h"
#include "SewerParameterInputs.h"

namespace {

const QString Section = QStringLiteral("SewerDesign");
const QString NetworkFileKey = QStringLiteral("NetworkFile");

} // namespace

TSewerWindowSettings TSewerWindowSettings::read(const QString &iniPath)
{
    QList<TIniValue> keys{{Section, NetworkFileKey, QString()}};
    for (const TSewerParameterField &field : SewerParameterFields())
        keys.append({Section, field.key, field.initialText});
    // Values come back in the order of keys, so the first is the network file and the rest line up
    // with the fields; a missing key gives the field's initial text.
    QStringList values = TIniFile(iniPath).ReadStrings(keys);
    TSewerWindowSettings settings;
    settings.networkFile = values.takeFirst();
    settings.parameterTexts = values;
    return settings;
}

void TSewerWindowSettings::write(const QString &iniPath) const
{
    QList<TIniValue> values{{Section, NetworkFileKey, networkFile}};
    const std::vector<TSewerParameterField> &fields = SewerParameterFields();
    // Stops at the shorter of fields and texts, so missing texts are not written and extra ones
    // are ignored.
    for (size_t i = 0; i < fields.size() && qsizetype(i) < parameterTexts.size(); ++i)
        values.append({Section, fields[i].key, parameterTexts[qsizetype(i)]});
    TIniFile(iniPath).WriteStrings(values);
}
