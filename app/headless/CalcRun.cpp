#include "app/headless/CalcRun.h"

#include "app/WindowFont.h"
#include "app/headless/CalcExit.h"
#include "app/headless/CalcSession.h"
#include "calc/CalculationContext.h"
#include "calc/Recalculation.h"
#include "data/FormulaList.h"
#include "data/FormulaNavigator.h"
#include "data/OmbrolexError.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

// Lines on standard output end as the report's do.
const QString OutputLineEnd = ReportLineEnd;

void WriteLines(QTextStream &out, const QStringList &lines)
{
    for (const QString &line : lines)
        out << line << OutputLineEnd;
}

int List(TCalcSession &session, const TCalcRequest &request, QTextStream &out)
{
    if (request.province.isEmpty()) {
        WriteLines(out, session.provinceNames());
    } else if (request.city.isEmpty()) {
        WriteLines(out, session.cityNames(request.province));
    } else {
        TFormulaList list;
        WriteLines(out, session.loadCity(request.province, request.city, list).items);
    }
    return CalcExit::Success;
}

// The formula panel after the calculation, as the window leaves it: the
// message state's caption, or the five pieces of the formula state.
QString PanelLine(const TCalculationOutcome &outcome)
{
    const QString prefix = QStringLiteral("panel: ");
    if (outcome.panelMessage)
        return prefix + *outcome.panelMessage;
    const TComposedFormula pieces = outcome.composed.value_or(TComposedFormula{});
    return prefix + QStringList{pieces.left, pieces.top, pieces.bottom1, pieces.bottom2, pieces.right}.join(QLatin1Char('\t'));
}

int Calculate(TCalcSession &session, const TCalcRequest &request, QTextStream &out, QTextStream &err)
{
    TFormulaList formulaList;
    TFormulaObject scratchFormula;
    const TFormulaNavigator::CityContents contents = session.loadCity(request.province, request.city, formulaList);
    if (request.formulaNumber > contents.items.size())
        throw TCalcFailure{CalcExit::WrongInput,
                           QStringLiteral("城市“%1”的公式下拉框中没有第%2项（共%3项）。"
                                          "用 --list --province %4 --city %1 可列出各项。")
                               .arg(request.city)
                               .arg(request.formulaNumber)
                               .arg(contents.items.size())
                               .arg(request.province)};

    const QFont font = MainWindowFont(12);
    TCalculationContext context(formulaList, scratchFormula,
                                ReportTextWidth(font),
                                &session.database());
    // A calculation-type-4 city keeps -P as given, where the window's city
    // load puts the return-period list's first entry: the user has picked P.
    TInputData &input = context.InputData;
    const struct
    {
        const QString &text;
        double &target;
        const char16_t *label;
    } inputs[] = {
        {request.repeatYear, input.A_重现期, u"[重现期P]"},
        {request.stormTime, input.A_降雨历时, u"[降雨历时t]"},
        {request.flowK, input.A_流量校正系数, u"[流量校正系数k]"},
        {request.flowArea, input.A_汇水面积, u"[汇水面积F]"},
        {request.runoffCoefficient, input.A_综合径流系数, u"[综合径流系数ψ]"},
    };
    for (const auto &entry : inputs) {
        const auto value = ReadInputValue(entry.text);
        if (!value)
            throw TCalcFailure{CalcExit::WrongInput, InputErrorText(QString::fromUtf16(entry.label))};
        entry.target = *value;
    }
    input.Province = request.province;
    input.City = request.city;

    try {
        Recalculate(context, request.formulaNumber - 1);
    } catch (const OmbrolexError &error) {
        // The window's panel already shows what was composed; so does ours.
        if (request.panel)
            out << PanelLine(context.Outcome) << OutputLineEnd;
        err << QStringLiteral("出错：") << error.message() << Qt::endl;
        return CalcExit::CalculationError;
    }
    if (request.panel)
        out << PanelLine(context.Outcome) << OutputLineEnd;
    out << context.Outcome.report;
    return CalcExit::Success;
}

} // namespace

int RunCalc(const TCalcRequest &request, const QString &catalogueResource, const QString &defaultCustomFile,
            QTextStream &out, QTextStream &err)
{
    int exitCode = CalcExit::Success;
    try {
        // A file named on the command line must be there: without it the
        // results would quietly lack the user's formulas.
        if (!request.customFile.isEmpty() && !QFileInfo(request.customFile).isFile())
            throw TCalcFailure{CalcExit::WrongInput,
                               QStringLiteral("找不到自定义公式文件：%1").arg(request.customFile)};
        TCalcSession session(catalogueResource, request.customFile.isEmpty() ? defaultCustomFile : request.customFile);
        exitCode = request.mode == TCalcRequest::Mode::List ? List(session, request, out)
                                                            : Calculate(session, request, out, err);
    } catch (const TCalcFailure &failure) {
        err << failure.message << Qt::endl;
        exitCode = failure.exitCode;
    } catch (const OmbrolexError &error) {
        err << QStringLiteral("出错：") << error.message() << Qt::endl;
        exitCode = CalcExit::CalculationError;
    }
    out.flush();
    err.flush();
    return exitCode;
}
