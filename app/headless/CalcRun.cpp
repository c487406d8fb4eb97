#include "app/headless/CalcRun.h"

#include "app/drawing/WindowFont.h"
#include "app/headless/CalcExit.h"
#include "app/headless/CalcSession.h"
#include "calc/InputFields.h"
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
        WriteLines(out, session.loadCity(request.province, request.city).items);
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
    const TCoreSession::LoadedCity &contents = session.loadCity(request.province, request.city);
    if (request.formulaNumber > contents.items.size())
        throw TCalcFailure{CalcExit::WrongInput,
                           QStringLiteral("城市“%1”的公式下拉框中没有第%2项（共%3项）。"
                                          "用 --list --province %4 --city %1 可列出各项。")
                               .arg(request.city)
                               .arg(request.formulaNumber)
                               .arg(contents.items.size())
                               .arg(request.province)};

    // A calculation-type-4 city keeps -P as given, where the window's city
    // load puts the return-period list's first entry: the user has picked P.
    TInputData input;
    if (const auto wrong = ReadInputs(request.inputs, input))
        throw TCalcFailure{CalcExit::WrongInput, InputErrorText(InputFields()[size_t(*wrong)].label)};
    input.Province = request.province;
    input.City = request.city;

    const TCalculationOutcome outcome = session.core().calculate(input, request.formulaNumber - 1);
    // On an error too: the window's panel already shows what was composed.
    if (request.panel)
        out << PanelLine(outcome) << OutputLineEnd;
    if (outcome.error) {
        err << QStringLiteral("出错：") << *outcome.error << Qt::endl;
        return CalcExit::CalculationError;
    }
    out << outcome.report;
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
        TCalcSession session(catalogueResource, request.customFile.isEmpty() ? defaultCustomFile : request.customFile,
                             ReportTextWidth(MainWindowFont(12)));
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
