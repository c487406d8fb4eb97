#include "CalcSewer.h"

#include "CalcExit.h"
#include "CalcOutputFile.h"
#include "ChicagoHyetograph.h"
#include "IntensityAt.h"
#include "OmbrolexError.h"
#include "ReportTexts.h"
#include "SewerDesign.h"
#include "SewerDesignTable.h"
#include "SewerDesignWorkbook.h"
#include "SewerNetworkFile.h"
#include "SewerSwmmExport.h"

#include <QFile>
#include <QTextStream>

namespace {

[[noreturn]] void WrongInput(const QString &message)
{
    throw TCalcFailure{CalcExit::WrongInput, message};
}

TSewerNetwork ReadNetwork(const TSewerRequest &request)
{
    QFile file(QFile::decodeName(request.nativeFile));
    if (!file.open(QIODevice::ReadOnly))
        WrongInput(QStringLiteral("管网文件“%1”打不开：%2").arg(request.shownFile, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        WrongInput(QStringLiteral("管网文件“%1”读不出来：%2").arg(request.shownFile, file.errorString()));
    try {
        return ReadSewerNetwork(bytes);
    } catch (const OmbrolexError &error) {
        WrongInput(QStringLiteral("管网文件“%1”有误：%2").arg(request.shownFile, error.message()));
    }
}

// q through the session as the design-storm options get it, remembering
// whether some t had no formula; an error of a user's formula names its line
// in the custom file.
class TrackedIntensity
{
public:
    TrackedIntensity(TCalcSession &session, const TInputData &inputs, int selectedItem)
        : m_session(session)
        , m_inputs(inputs)
        , m_selectedItem(selectedItem)
        , m_intensityAt(IntensityFromSession(session.core(), inputs, selectedItem))
    {
    }

    TIntensityAt function()
    {
        return [this](double period, double duration) -> std::optional<double> {
            m_asked = true;
            std::optional<double> q;
            try {
                q = m_intensityAt(period, duration);
            } catch (const OmbrolexError &error) {
                TInputData input = m_inputs;
                input.A_重现期 = period;
                input.A_降雨历时 = duration;
                const QString text = m_session.errorText(m_session.core().calculate(input, m_selectedItem));
                throw OmbrolexError(text.isEmpty() ? error.message() : text);
            }
            if (!q)
                m_missing = true;
            return q;
        };
    }
    bool asked() const { return m_asked; }
    bool missing() const { return m_missing; }

private:
    TCalcSession &m_session;
    TInputData m_inputs;
    int m_selectedItem;
    TIntensityAt m_intensityAt;
    bool m_asked = false;
    bool m_missing = false;
};

[[noreturn]] void Failed(const TrackedIntensity &intensity, const OmbrolexError &error)
{
    if (intensity.missing())
        throw TCalcFailure{CalcExit::NoFormula, error.message()};
    throw TCalcFailure{CalcExit::CalculationError, QStringLiteral("出错：") + error.message()};
}

TDesignStormCaption Caption(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs)
{
    if (session.core().loadedCity().calculationType == TCalculationType::Plain) {
        const TCalculationOutcome outcome = session.core().calculate(inputs, request.formulaNumber - 1);
        if (outcome.formula)
            return {request.city, outcome.formula->A_显示公式};
    }
    return {request.city, QStringLiteral("按P-t自动计算")};
}

} // namespace

void WriteSewerDesign(TCalcSession &session, const TCalcRequest &request, const TInputData &inputs,
                      QTextStream &out)
{
    TSewerDesignParameters parameters = request.sewer.parameters;
    parameters.period = inputs.A_重现期;
    parameters.flowCorrection = inputs.A_流量校正系数;
    try {
        CheckSewerDesignParameters(parameters);
    } catch (const OmbrolexError &error) {
        WrongInput(error.message());
    }
    const TSewerNetwork network = ReadNetwork(request.sewer);

    TrackedIntensity intensity(session, inputs, request.formulaNumber - 1);
    TSewerDesign design;
    try {
        design = DesignSewerNetwork(network, intensity.function(), parameters);
    } catch (const OmbrolexError &error) {
        Failed(intensity, error);
    }
    TInputData atSurfaceTime = inputs;
    atSurfaceTime.A_降雨历时 = parameters.surfaceTime;
    const TDesignStormCaption caption = Caption(session, request, atSurfaceTime);
    if (request.outputFile) {
        WriteCalcOutputFile(*request.outputFile,
                            CalcOutputKind(request.outputFile->shown, request.mode) == TCalcOutputKind::Workbook
                                ? SewerDesignWorkbook(design, caption)
                                : CsvFileBytes(CaptionedSewerDesignRows(design, caption)));
        return;
    }
    if (request.format == TCalcRequest::HyetographFormat::Csv) {
        out << CsvText(CaptionedSewerDesignRows(design, caption), ReportLineEnd);
        return;
    }

    const THyetographRequest stormRequest{parameters.period, request.stormDuration, request.step,
                                          request.peakPosition};
    TrackedIntensity stormIntensity(session, inputs, request.formulaNumber - 1);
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
        WrongInput(error.message());
    }
    out << text.replace(QLatin1Char('\n'), ReportLineEnd);
}
