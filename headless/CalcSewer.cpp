/*
 * Runs the --sewer mode: P and the flow correction come from the inputs, the network file is read
 * and designed on the session's q, and the result is written as the table (to --output as a
 * workbook or CSV, or as CSV to out) or as SWMM text with a Chicago storm. Each failure is thrown
 * as a TCalcFailure, and its exit code follows where the failure happened: reading, parameters and
 * the storm's request give WrongInput, a (P, t) with no formula gives NoFormula, and other formula
 * errors give CalculationError.
 */
#include "CalcSewer.h"

#include "CalcExit.h"
#include "SessionIntensity.h"
#include "CalcOutputFile.h"
#include "ChicagoHyetograph.h"
#include "FileErrorText.h"
#include "IntensityAt.h"
#include "OmbrolexError.h"
#include "ReportTexts.h"
#include "SewerDesign.h"
#include "SewerDesignTable.h"
#include "SewerDesignWorkbook.h"
#include "SewerNetworkFile.h"
#include "SewerSwmmExport.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>

namespace {

[[noreturn]] void WrongInput(const QString &message)
{
    throw TCalcFailure{CalcExit::WrongInput, message};
}

TSewerNetwork ReadNetwork(const TSewerRequest &request)
{
    // The file is opened by the name's bytes as given; shownFile only names it in messages.
    QFile file(QFile::decodeName(request.nativeFile));
    // Windows says only "access denied" of a folder.
    if (QFileInfo(file.fileName()).isDir())
        WrongInput(QStringLiteral("管网文件“%1”打不开：%2").arg(request.shownFile, FileErrorText::fromErrno(EISDIR)));
    if (!file.open(QIODevice::ReadOnly))
        WrongInput(QStringLiteral("管网文件“%1”打不开：%2").arg(request.shownFile, FileErrorText::fromSystemText(file.errorString())));
    const QByteArray bytes = file.readAll();
    // readAll can fail after a good open, so the device's error is checked before any parsing.
    if (file.error() != QFileDevice::NoError)
        WrongInput(QStringLiteral("管网文件“%1”读不出来：%2").arg(request.shownFile, FileErrorText::fromSystemText(file.errorString())));
    try {
        return ReadSewerNetwork(bytes);
    } catch (const OmbrolexError &error) {
        WrongInput(QStringLiteral("管网文件“%1”有误：%2").arg(request.shownFile, error.message()));
    }
}

// The exit code depends on whether any asked (P, t) had no formula: if so NoFormula with the
// core's message alone, otherwise CalculationError with the prefix.
[[noreturn]] void Failed(const TSessionIntensity &intensity, const OmbrolexError &error)
{
    if (intensity.missing())
        throw TCalcFailure{CalcExit::NoFormula, error.message()};
    throw TCalcFailure{CalcExit::CalculationError, QStringLiteral("出错：") + error.message()};
}

TDesignStormCaption Caption(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs)
{
    // Only a Plain calculation names one formula. It is evaluated once with the 0-based item
    // (formulaNumber 1 gives item 0), and its display text captions the table; other types, or no
    // formula, get the automatic caption.
    if (session.core().loadedCity().calculationType == TCalculationType::Plain) {
        const TCalculationOutcome outcome = session.core().calculate(inputs, request.formulaNumber - 1);
        if (outcome.formula)
            return {request.city, outcome.formula->A_显示公式};
    }
    return {request.city, QStringLiteral("按P-t自动计算")};
}

} // namespace

int WriteSewerDesign(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                     QTextStream &out, QTextStream &err)
{
    // A copy: P and the flow correction are taken from the inputs whatever the options set. The
    // check then runs again with them in place, before the network file is touched.
    TSewerDesignParameters parameters = request.sewer.parameters;
    parameters.period = inputs.A_重现期;
    parameters.flowCorrection = inputs.A_流量校正系数;
    try {
        CheckSewerDesignParameters(parameters);
    } catch (const OmbrolexError &error) {
        WrongInput(error.message());
    }
    const TSewerNetwork network = ReadNetwork(request.sewer);

    // Its flags let Failed tell a missing formula from an error of one.
    TSessionIntensity intensity(session, inputs, request.formulaNumber - 1);
    TSewerDesign design;
    try {
        design = DesignSewerNetwork(network, intensity.function(), parameters);
    } catch (const OmbrolexError &error) {
        Failed(intensity, error);
    }
    for (const QString &warning : std::as_const(design.warnings))
        err << QStringLiteral("注意：") << warning << Qt::endl;
    // The table is written with the segments beyond the series marked and
    // without their levels; the exit code tells a script it is no design.
    const QStringList beyond = design.segmentsExceedingSeries();
    // Gives the exit code once the table is out. For example, if beyond is {"3", "5"}, err names
    // "3、5" and the code is BeyondSeries.
    const auto finished = [&] {
        if (beyond.isEmpty())
            return CalcExit::Success;
        err << QStringLiteral("管段%1超出管径系列：需双管、箱涵或调整管网；该管段及其下游未定标高。")
                   .arg(beyond.join(QStringLiteral("、")))
            << Qt::endl;
        return CalcExit::BeyondSeries;
    };
    // The caption's formula is taken at the surface time t1, not at the inputs' duration.
    TInputData atSurfaceTime = inputs;
    atSurfaceTime.A_降雨历时 = parameters.surfaceTime;
    const TDesignStormCaption caption = Caption(session, request, atSurfaceTime);
    // With --output only the table is written, whatever --format asks; CalcOutputKind picks
    // workbook or CSV from the shown name and the mode.
    if (request.outputFile) {
        WriteCalcOutputFile(*request.outputFile,
                            CalcOutputKind(request.outputFile->shown, request.mode) == TCalcOutputKind::Workbook
                                ? SewerDesignWorkbook(design, caption)
                                : CsvFileBytes(CaptionedSewerDesignRows(design, caption)));
        return finished();
    }
    if (request.format == TCalcRequest::HyetographFormat::Csv) {
        out << CsvText(CaptionedSewerDesignRows(design, caption), ReportLineEnd);
        return finished();
    }
    // A SWMM file needs every level.
    if (!beyond.isEmpty())
        return finished();

    const THyetographRequest stormRequest{parameters.period, request.stormDuration, request.step,
                                          request.peakPosition};
    // A fresh intensity, so asked and missing describe only the storm.
    TSessionIntensity stormIntensity(session, inputs, request.formulaNumber - 1);
    THyetograph storm;
    try {
        storm = BuildChicagoHyetograph(stormIntensity.function(), stormRequest);
    } catch (const OmbrolexError &error) {
        // The storm's request is checked before any q is asked for.
        if (!stormIntensity.asked())
            WrongInput(error.message());
        Failed(stormIntensity, error);
    }
    QString text;
    try {
        text = SewerSwmmInput(design, storm, caption);
    } catch (const OmbrolexError &error) {
        // An error building the SWMM text counts as wrong input.
        WrongInput(error.message());
    }
    out << text.replace(QLatin1Char('\n'), ReportLineEnd);
    // Always Success here, because beyond is empty on this path.
    return CalcExit::Success;
}
