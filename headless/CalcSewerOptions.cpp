/*
 * Registers the --sewer options on the parser the other modes share and reads their values into a
 * TSewerRequest's design parameters. Options that are not given leave the parameters' defaults in
 * place. ReadSewerOptions reports a problem as returned text rather than throwing, and it checks
 * in a fixed order: an unparsable number, then a bad diameter list, then a failed combined check.
 */
#include "CalcSewerOptions.h"

#include "IntensityTable.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <optional>

namespace {

const QString SurfaceTimeOption = QStringLiteral("t1");
const QString RoughnessOption = QStringLiteral("n");
const QString MinimumVelocityOption = QStringLiteral("vmin");
const QString MaximumVelocityOption = QStringLiteral("vmax");
const QString CoverOption = QStringLiteral("cover");
const QString MinimumDiameterOption = QStringLiteral("dmin");
const QString MaximumDepthOption = QStringLiteral("max-depth");
const QString DiametersOption = QStringLiteral("diameters");

} // namespace

// Every option takes a value; their names go into valueOptions so the caller knows which arguments
// consume the next word.
void AddSewerOptions(QCommandLineParser &parser, QStringList &valueOptions)
{
    const QList<QCommandLineOption> options{
        {SewerOption, {}, QStringLiteral("文件")},
        {SurfaceTimeOption, {}, QStringLiteral("分钟")},
        {RoughnessOption, {}, QStringLiteral("n")},
        {MinimumVelocityOption, {}, QStringLiteral("m/s")},
        {MaximumVelocityOption, {}, QStringLiteral("m/s")},
        {CoverOption, {}, QStringLiteral("m")},
        {MinimumDiameterOption, {}, QStringLiteral("mm")},
        {MaximumDepthOption, {}, QStringLiteral("m")},
        {DiametersOption, {}, QStringLiteral("列表")},
    };
    parser.addOptions(options);
    for (const QCommandLineOption &option : options)
        valueOptions.append(option.names());
}

// --sewer itself is absent; these are only valid alongside it.
QStringList SewerOnlyOptions()
{
    return {SurfaceTimeOption, RoughnessOption, MinimumVelocityOption, MaximumVelocityOption, CoverOption,
            MinimumDiameterOption, MaximumDepthOption, DiametersOption};
}

QStringList SewerSharedOptions()
{
    return {QStringLiteral("duration"), QStringLiteral("step"), QStringLiteral("peak"), QStringLiteral("format")};
}

QString ReadSewerOptions(const QCommandLineParser &parser, TSewerRequest &request)
{
    TSewerDesignParameters &p = request.parameters;
    // The options are read in this order, and the first bad one ends the read. For example, --vmin
    // abc returns "--vmin 的值应为数：abc" and the options after it are not read.
    const std::pair<QString, double *> numbers[] = {
        {SurfaceTimeOption, &p.surfaceTime},          {RoughnessOption, &p.concreteRoughness},
        {MinimumVelocityOption, &p.minimumVelocity},  {MaximumVelocityOption, &p.maximumVelocity},
        {CoverOption, &p.minimumCover},               {MinimumDiameterOption, &p.minimumDiameter},
    };
    for (const auto &[option, target] : numbers) {
        if (!parser.isSet(option))
            continue;
        const QString text = parser.value(option).trimmed();
        const std::optional<double> value = TryStrToFloat(text);
        if (!value)
            return QStringLiteral("--%1 的值应为数：%2").arg(option, text);
        *target = *value;
    }
    // maximumDepth is optional, so the parse result is stored first and its emptiness then signals
    // the bad text.
    if (parser.isSet(MaximumDepthOption)) {
        const QString text = parser.value(MaximumDepthOption).trimmed();
        p.maximumDepth = TryStrToFloat(text);
        if (!p.maximumDepth)
            return QStringLiteral("--%1 的值应为数：%2").arg(MaximumDepthOption, text);
    }
    if (parser.isSet(DiametersOption)) {
        try {
            // A list error is returned with the option's name in front.
            p.diameters = ParseNumberList(parser.value(DiametersOption), QStringLiteral("管径"));
        } catch (const OmbrolexError &error) {
            return QStringLiteral("--%1 有误：%2").arg(DiametersOption, error.message());
        }
    }
    try {
        // Checks the parameters together once all are set, and returns the check's message
        // unchanged.
        CheckSewerDesignParameters(p);
    } catch (const OmbrolexError &error) {
        return error.message();
    }
    // Empty text means the parameters can be used.
    return {};
}
