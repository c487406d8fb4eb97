/*
 * Writes a one-line custom formula file, GBK-encoded, into a temporary folder. It then opens a
 * core session on that file, and the session unpacks and opens the shipped catalogue. If the file
 * cannot be written or the catalogue does not open, it throws with the reason. Each later call
 * loads the requested city first and then either returns IntensityFromSession's function or runs
 * the session's own calculation. Both use the same fixed inputs, and calculate replaces only P and
 * t. Segment fills a sewer segment from its columns.
 */
#include "SewerSession.h"

#include "CustomFormulaCodec.h"
#include "OmbrolexError.h"

#include <QFile>

SewerSession::SewerSession()
{
    // The file sits in the QTemporaryDir member, so it is removed with the session object.
    const QString customFile = m_folder.filePath(QStringLiteral("自定义暴雨强度公式.txt"));
    QFile file(customFile);
    if (!file.open(QIODevice::WriteOnly))
        throw OmbrolexError(file.errorString());
    file.write(CustomFormulaCodec::encode(
        {TCustomFileEncoding::Gbk, {QStringLiteral("50001|测试省|测试市|4369|1800|0.811||8|0.711")}}, customFile));
    file.close();
    // The second argument maps a text to a width, here eight per character.
    m_session = std::make_unique<TCoreSession>(customFile, [](const QString &text) { return int(text.size()) * 8; });
    // The catalogue is extracted before it is opened; any status other than Opened aborts
    // construction.
    m_session->extractCatalogue();
    const auto opened = m_session->openCatalogue();
    if (opened.status != TFormulaDatabase::OpenStatus::Opened)
        throw OmbrolexError(QStringLiteral("the embedded catalogue did not open: ") + opened.errorMessage);
}

TInputData SewerSession::inputs(const QString &province, const QString &city) const
{
    TInputData input;
    input.Province = province;
    input.City = city;
    // These are defaults: P 2, t 10. calculate overrides both, so only k, F and ψ stay fixed.
    input.A_重现期 = 2;
    input.A_降雨历时 = 10;
    input.A_流量校正系数 = 1;
    input.A_汇水面积 = 500;
    input.A_综合径流系数 = 0.65;
    return input;
}

TIntensityAt SewerSession::intensityAt(const QString &province, const QString &city)
{
    // Loading comes first because the intensity and calculate calls work on whichever city the
    // session has loaded.
    m_session->loadCity(province, city);
    return IntensityFromSession(*m_session, inputs(province, city), 0);
}

TCalculationOutcome SewerSession::calculate(const QString &province, const QString &city, double period,
                                            double duration)
{
    m_session->loadCity(province, city);
    TInputData input = inputs(province, city);
    input.A_重现期 = period;
    input.A_降雨历时 = duration;
    return m_session->calculate(input, 0);
}

TSewerSegment Segment(const QString &id, const QString &from, const QString &to, double length, double area,
                      double psi, double groundFrom, double groundTo)
{
    TSewerSegment segment;
    segment.id = id;
    segment.from = from;
    segment.to = to;
    segment.length = length;
    segment.area = area;
    segment.runoffCoefficient = psi;
    segment.groundFrom = groundFrom;
    segment.groundTo = groundTo;
    return segment;
}
