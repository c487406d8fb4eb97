#include "CalcRun.h"

#include "WindowFont.h"
#include "CalcDesignStorm.h"
#include "CalcExit.h"
#include "CalcSession.h"
#include "CalcSewer.h"
#include "CustomFileAccess.h"
#include "InputFields.h"
#include "ReportTexts.h"
#include "OmbrolexError.h"

#include <QTextStream>

#include <optional>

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

// The five inputs read as the input boxes read them, for the request's city.
TInputData Inputs(const TCalcRequest &request)
{
    // A calculation-type-4 city keeps -P as given, where the window's city
    // load puts the return-period list's first entry: the user has picked P.
    TInputData input;
    if (const auto wrong = ReadInputs(request.inputs, input))
        throw TCalcFailure{CalcExit::WrongInput, InputFieldErrorText(*wrong, request.inputs[size_t(*wrong)])};
    input.Province = request.province;
    input.City = request.city;
    return input;
}

int Calculate(TCalcSession &session, const TCalcRequest &request, QTextStream &out, QTextStream &err)
{
    session.loadCity(request.province, request.city, request.formulaNumber);
    const TCalculationOutcome outcome = session.core().calculate(Inputs(request), request.formulaNumber - 1);
    // On an error too: the window's panel already shows what was composed.
    if (request.panel)
        out << PanelLine(outcome) << OutputLineEnd;
    if (outcome.error) {
        err << QStringLiteral("出错：") << session.errorText(outcome) << Qt::endl;
        return CalcExit::CalculationError;
    }
    // Nothing to report is no success: a script must not take an empty
    // output for a result.
    if (!outcome.numbers) {
        err << NoMatchingFormulaText << Qt::endl;
        return CalcExit::NoFormula;
    }
    out << outcome.report;
    return CalcExit::Success;
}

int DesignStorm(TCalcSession &session, const TCalcRequest &request, QTextStream &out)
{
    session.loadCity(request.province, request.city, request.formulaNumber);
    const TInputData inputs = Inputs(request);
    switch (request.mode) {
    case TCalcRequest::Mode::Table:
        WriteIntensityTable(session, request, inputs, out);
        break;
    case TCalcRequest::Mode::Hyetograph:
        WriteHyetograph(session, request, inputs, out);
        break;
    default:
        WriteCheckComparison(session, request, inputs, out);
        break;
    }
    return CalcExit::Success;
}

int Sewer(TCalcSession &session, const TCalcRequest &request, QTextStream &out, QTextStream &err)
{
    session.loadCity(request.province, request.city, request.formulaNumber);
    return WriteSewerDesign(session, request, Inputs(request), out, err);
}

int Run(TCalcSession &session, const TCalcRequest &request, QTextStream &out, QTextStream &err)
{
    switch (request.mode) {
    case TCalcRequest::Mode::Sewer:
        return Sewer(session, request, out, err);
    case TCalcRequest::Mode::List:
        return List(session, request, out);
    case TCalcRequest::Mode::Table:
    case TCalcRequest::Mode::Hyetograph:
    case TCalcRequest::Mode::Checks:
        return DesignStorm(session, request, out);
    default:
        return Calculate(session, request, out, err);
    }
}

} // namespace

int RunCalc(const TCalcRequest &request, const QString &catalogueResource, const QString &defaultCustomFile,
            QTextStream &out, QTextStream &err)
{
    // Results go out as they are made (a long table row by row); a reader
    // that goes away early (| head) cannot end the run before its temporary
    // catalogue is removed, as main ignores SIGPIPE. Messages wait for the end.
    QString messages;
    QTextStream errBuffer(&messages);
    int exitCode = CalcExit::Success;
    try {
        // A file named on the command line must be there: without it the
        // results would quietly lack the user's formulas.
        std::optional<TCustomFileAccess> customFile;
        if (request.customFile)
            customFile.emplace(*request.customFile);
        TCalcSession session(catalogueResource, customFile ? customFile->corePath() : defaultCustomFile,
                             ReportTextWidth(MainWindowFont(12)), [&customFile](QString message) {
                                 return customFile ? customFile->shownMessage(std::move(message)) : message;
                             });
        // The window says so in a box and goes on with the catalogue alone.
        if (!session.customFileError().isEmpty())
            errBuffer << QStringLiteral("注意：自定义公式文件未能载入，只用公式库中的公式。")
                      << session.customFileError() << Qt::endl;
        exitCode = Run(session, request, out, errBuffer);
    } catch (const TCalcFailure &failure) {
        errBuffer << failure.message << Qt::endl;
        exitCode = failure.exitCode;
    } catch (const OmbrolexError &error) {
        errBuffer << QStringLiteral("出错：") << error.message() << Qt::endl;
        exitCode = CalcExit::CalculationError;
    }
    errBuffer.flush();
    err << messages;
    out.flush();
    err.flush();
    return exitCode;
}
