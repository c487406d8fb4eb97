/*
 * Lays out one line edit per entry of SewerParameterFields and turns their texts into
 * TSewerDesignParameters. The order of the field table is the index shared by the boxes, texts,
 * setTexts and parameters, so the texts can be stored and restored as one list. Each change of
 * text in a box emits changed. parameters then parses every box, colours the bad ones and throws
 * naming the first.
 */
#include "SewerParameterInputs.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

// The same pale red as the network table's problem cells.
const QString WrongBoxStyle = QStringLiteral("QLineEdit { background: #ffc7c7; }");

} // namespace

const std::vector<TSewerParameterField> &SewerParameterFields()
{
    // The defaults come from a default-built TSewerDesignParameters, so each box starts with the
    // core's value. Both statics are built on the first call and shared after it.
    static const TSewerDesignParameters d;
    static const std::vector<TSewerParameterField> fields{
        {QStringLiteral("Period"), QStringLiteral("重现期P(年)"), FormatGeneral(d.period),
         [](TSewerDesignParameters &p, double v) { p.period = v; }},
        {QStringLiteral("SurfaceTime"), QStringLiteral("地面集水时间t1(min)"), FormatGeneral(d.surfaceTime),
         [](TSewerDesignParameters &p, double v) { p.surfaceTime = v; }},
        {QStringLiteral("FlowCorrection"), QStringLiteral("流量校正系数K"), FormatGeneral(d.flowCorrection),
         [](TSewerDesignParameters &p, double v) { p.flowCorrection = v; }},
        {QStringLiteral("Roughness"), QStringLiteral("粗糙系数n(混凝土)"), FormatGeneral(d.concreteRoughness),
         [](TSewerDesignParameters &p, double v) { p.concreteRoughness = v; }},
        {QStringLiteral("MinimumCover"), QStringLiteral("最小覆土(m)"), FormatGeneral(d.minimumCover),
         [](TSewerDesignParameters &p, double v) { p.minimumCover = v; }},
        {QStringLiteral("MinimumVelocity"), QStringLiteral("最小流速(m/s)"), FormatGeneral(d.minimumVelocity),
         [](TSewerDesignParameters &p, double v) { p.minimumVelocity = v; }},
        {QStringLiteral("MaximumVelocity"), QStringLiteral("最大流速(m/s)"), FormatGeneral(d.maximumVelocity),
         [](TSewerDesignParameters &p, double v) { p.maximumVelocity = v; }},
        {QStringLiteral("MinimumDiameter"), QStringLiteral("最小管径(mm)"), FormatGeneral(d.minimumDiameter),
         [](TSewerDesignParameters &p, double v) { p.minimumDiameter = v; }},
    };
    return fields;
}

TSewerParameterInputs::TSewerParameterInputs(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::vector<TSewerParameterField> &fields = SewerParameterFields();
    // Two rows of four, so that the window fits a laptop's screen.
    for (size_t i = 0; i < fields.size(); ++i) {
        auto *edit = new QLineEdit(fields[i].initialText, this);
        // Each box is named Edit plus its key, for example EditPeriod, so it can be found by name.
        edit->setObjectName(QStringLiteral("Edit") + fields[i].key);
        edit->setMaximumWidth(80);
        auto *label = new QLabel(fields[i].label + QStringLiteral("："), this);
        label->setBuddy(edit);
        // Field i sits in row i/4 at grid columns 2(i%4) and 2(i%4)+1: field 5 (最小流速) gets row 1,
        // with its label in column 2 and its box in column 3.
        const int row = int(i / 4);
        const int column = int(i % 4) * 2;
        layout->addWidget(label, row, column, Qt::AlignRight);
        layout->addWidget(edit, row, column + 1);
        connect(edit, &QLineEdit::textChanged, this, &TSewerParameterInputs::changed);
        m_edits.push_back(edit);
    }
    // Column 8, past the last box, takes the spare width, so the boxes stay packed to the left.
    layout->setColumnStretch(8, 1);
}

QStringList TSewerParameterInputs::texts() const
{
    QStringList texts;
    for (const QLineEdit *edit : m_edits)
        texts.append(edit->text());
    return texts;
}

void TSewerParameterInputs::setTexts(const QStringList &texts)
{
    // A shorter list leaves the remaining boxes as they are; extra texts are ignored.
    for (size_t i = 0; i < m_edits.size() && qsizetype(i) < texts.size(); ++i)
        m_edits[i]->setText(texts[qsizetype(i)]);
}

TSewerDesignParameters TSewerParameterInputs::parameters() const
{
    // Starts from the defaults, which each good box then overwrites.
    TSewerDesignParameters parameters;
    QString wrong;
    // Every box is checked, even past a wrong one, so all bad boxes turn red and corrected ones
    // lose their colour. With t1 and n both wrong, both are coloured and the message names t1.
    for (size_t i = 0; i < m_edits.size(); ++i) {
        const std::optional<double> value = TryStrToFloat(m_edits[i]->text());
        // Infinity and NaN count as no number, as does any text TryStrToFloat cannot read.
        const bool number = value && std::isfinite(*value);
        m_edits[i]->setStyleSheet(number ? QString() : WrongBoxStyle);
        if (number)
            SewerParameterFields()[i].set(parameters, *value);
        else if (wrong.isEmpty())
            wrong = SewerParameterFields()[i].label;
    }
    if (!wrong.isEmpty())
        throw OmbrolexError(QStringLiteral("[%1]数值有误，请检查！").arg(wrong));
    return parameters;
}
