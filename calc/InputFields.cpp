/*
 * Holds the table of the five inputs and reads box texts through it. Each text goes through
 * TryStrToFloat, and P and t must also come out above zero. A failure comes back either as an
 * index or as balloon text naming the field's label.
 */
#include "InputFields.h"

#include "NumberFormat.h"

const std::array<TInputField, 5> &InputFields()
{
    // Built once, on the first call; its order is the index that ReadInputs returns and
    // InputFieldErrorText takes.
    static const std::array<TInputField, 5> fields{{
        {QStringLiteral("P"), QStringLiteral("[重现期P]"), QStringLiteral("2"), &TInputData::A_重现期, true},
        {QStringLiteral("t"), QStringLiteral("[降雨历时t]"), QStringLiteral("10"), &TInputData::A_降雨历时, true},
        {QStringLiteral("k"), QStringLiteral("[流量校正系数k]"), QStringLiteral("1"), &TInputData::A_流量校正系数},
        {QStringLiteral("F"), QStringLiteral("[汇水面积F]"), QStringLiteral("500"), &TInputData::A_汇水面积},
        {QStringLiteral("psi"), QStringLiteral("[综合径流系数ψ]"), QStringLiteral("0.65"), &TInputData::A_综合径流系数},
    }};
    return fields;
}

std::optional<double> ReadInputValue(QStringView text)
{
    return TryStrToFloat(text);
}

QString InputErrorText(const QString &label)
{
    return QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！");
}

QString InputNotPositiveText(const QString &label)
{
    return QStringLiteral("出错：") + label + QStringLiteral("必须大于0，请检查！");
}

QString InputFieldErrorText(int field, QStringView text)
{
    // at throws std::out_of_range for an index outside 0 to 4.
    const TInputField &input = InputFields().at(size_t(field));
    const auto value = ReadInputValue(text);
    if (!value)
        return InputErrorText(input.label);
    // Zero and -0 both fail this test.
    if (input.mustBePositive && !(*value > 0))
        return InputNotPositiveText(input.label);
    return {};
}

std::optional<int> ReadInputs(const std::array<QString, 5> &texts, TInputData &input)
{
    const auto &fields = InputFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto value = ReadInputValue(texts[i]);
        // Stops at the first bad text, so the numbers of the fields before it are already written
        // into input.
        if (!value || (fields[i].mustBePositive && !(*value > 0)))
            return int(i);
        input.*fields[i].value = *value;
    }
    return std::nullopt;
}
