/*
 * Turns the calculator's command line into a TCalcRequest, or into a single error message kept for
 * errorText(). The constructor registers every option with one QCommandLineParser and records
 * which names take a value. parse() then resets the request, rejects unknown options and stray
 * words, and hands off in a fixed order: readMode picks the single mode and refuses options that
 * belong to another, readOutput relies on that mode, and the per-mode readers fill in their part.
 * File names for --custom-file, --output and --sewer are also taken from the raw argument bytes
 * through NativeValue, so names that are not text in the locale still reach the file system.
 */
#include "CalcCommandLine.h"

#include "CalcCompile.h"
#include "CalcOutputFile.h"
#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QFile>

namespace {

const QString ProvinceOption = QStringLiteral("province");
const QString CityOption = QStringLiteral("city");
const QString FormulaOption = QStringLiteral("formula");
const QString CustomFileOption = QStringLiteral("custom-file");
const QString PanelOption = QStringLiteral("panel");
const QString ListOption = QStringLiteral("list");
const QString TableOption = QStringLiteral("table");
const QString PeriodsOption = QStringLiteral("periods");
const QString DurationsOption = QStringLiteral("durations");
const QString UnitOption = QStringLiteral("unit");
const QString HyetographOption = QStringLiteral("hyetograph");
const QString DurationOption = QStringLiteral("duration");
const QString StepOption = QStringLiteral("step");
const QString PeakOption = QStringLiteral("peak");
const QString PatternOption = QStringLiteral("pattern");
// Storms of one run: a chart's worth of return periods.
constexpr qsizetype MaximumStormPeriods = 12;
const QString FormatOption = QStringLiteral("format");
const QString ChecksOption = QStringLiteral("checks");
const QString HelpOption = QStringLiteral("help");
const QString OutputOption = QStringLiteral("output");
const QString StartOption = QStringLiteral("start");

// Given as -P and -t; parse and the mode readers only test whether these are set, to refuse them
// in modes that take their values elsewhere.
const QString PeriodOption = QStringLiteral("P");
const QString DurationInputOption = QStringLiteral("t");

// The bytes of the option's last value as they stood in the arguments.
// QCommandLineParser reads text decoded from the locale, which turns bytes
// that are no text there into U+FFFD; a file name must keep them. Walks the
// arguments as the parser does: "--name=value", "--name value" and "-X value".
QByteArray NativeValue(const QStringList &arguments, const QList<QByteArray> &nativeArguments,
                       const QStringList &valueOptions, const QString &wanted)
{
    // Stays empty when the wanted option is absent, or when its separate value is missing at the
    // end of the list; callers then use QFile::encodeName of the decoded text.
    QByteArray value;
    // Starts at 1 because index 0 is the program name; arguments and nativeArguments are indexed
    // alike, which callers make sure of by checking that the two sizes are equal.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // After "--" the parser takes everything as positional, so no option value can follow.
        if (argument == QLatin1String("--"))
            break;
        const bool isLong = argument.startsWith(QLatin1String("--"));
        // Anything that is neither "--name" nor exactly "-X" is a value or a positional argument
        // and is stepped over.
        if (!isLong && !(argument.startsWith(QLatin1Char('-')) && argument.size() == 2))
            continue;
        const QString name = isLong ? argument.mid(2).section(QLatin1Char('='), 0, 0) : argument.mid(1);
        // Flags take no value, so they must not swallow the next argument; checking against the
        // value options keeps this walk in step with the parser.
        if (!valueOptions.contains(name))
            continue;
        const bool inlineValue = isLong && argument.contains(QLatin1Char('='));
        // The last occurrence wins, as with QCommandLineParser::value. Example: "calc --output
        // a.csv --table --output b.csv" sets value to the bytes of a.csv at i=2, then to those of
        // b.csv at i=5, and returns b.csv.
        if (name == wanted) {
            if (inlineValue) {
                const QByteArray &native = nativeArguments[i];
                // The name holds no '=', so the first '=' in the raw bytes is the one between name
                // and value.
                value = native.mid(native.indexOf('=') + 1);
            } else if (i + 1 < arguments.size()) {
                value = nativeArguments[i + 1];
            }
        }
        // A separate value is skipped, so a value that looks like an option, such as a file named
        // "-x", is not read as one.
        if (!inlineValue)
            ++i;
    }
    return value;
}

} // namespace

TCalcCommandLine::TCalcCommandLine()
{
    // Options given a value name take a value; --panel, --list, --table, --hyetograph, --checks
    // and -h/--help are flags.
    const QList<QCommandLineOption> options{
        {ProvinceOption, {}, QStringLiteral("省份")},
        {CityOption, {}, QStringLiteral("城市")},
        {FormulaOption, {}, QStringLiteral("N")},
        {CustomFileOption, {}, QStringLiteral("文件")},
        {PanelOption, {}},
        {ListOption, {}},
        {TableOption, {}},
        {PeriodsOption, {}, QStringLiteral("列表")},
        {DurationsOption, {}, QStringLiteral("列表")},
        {UnitOption, {}, QStringLiteral("单位")},
        {HyetographOption, {}},
        {DurationOption, {}, QStringLiteral("T")},
        {StepOption, {}, QStringLiteral("Δt")},
        {PeakOption, {}, QStringLiteral("r")},
        {PatternOption, {}, QStringLiteral("雨型")},
        {FormatOption, {}, QStringLiteral("格式")},
        {ChecksOption, {}},
        {OutputOption, {}, QStringLiteral("文件")},
        {StartOption, {}, QStringLiteral("日期时间")},
        {{QStringLiteral("h"), HelpOption}, {}},
    };
    m_parser.addOptions(options);
    // Collects every name of each value-taking option, so NativeValue knows which arguments
    // consume the one after them.
    for (const QCommandLineOption &option : options) {
        if (!option.valueName().isEmpty())
            m_valueOptions.append(option.names());
    }
    // The five inputs are named as their fields.
    for (const TInputField &field : InputFields()) {
        // Each input field becomes a value option named as the field; only psi shows a different
        // value name, ψ, in the parser's help.
        m_parser.addOption({field.name, {}, field.name == QLatin1String("psi") ? QStringLiteral("ψ") : field.name});
        m_valueOptions.append(field.name);
    }
    AddSewerOptions(m_parser, m_valueOptions);
}

// Returns false so that a check can end its method with "return fail(...)"; the first failure ends
// parsing, so only one message is ever kept.
bool TCalcCommandLine::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool TCalcCommandLine::parse(const QStringList &arguments, const QList<QByteArray> &nativeArguments)
{
    // Both are reset so one object can parse several command lines without carrying over an
    // earlier request or message.
    m_request = {};
    m_error.clear();
    // The parser fails on an unknown option or on a value option with no value; unknown names are
    // reported together, anything else with the parser's own text.
    if (!m_parser.parse(arguments)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return fail(QStringLiteral("未知的选项：%1。用 --help 查看用法。").arg(unknown.join(QStringLiteral("，"))));
        return fail(QStringLiteral("命令行有误：%1").arg(m_parser.errorText()));
    }
    // The calculator takes no positional arguments, so a stray word is an error rather than being
    // ignored.
    if (!m_parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("多余的参数：%1。用 --help 查看用法。")
                        .arg(m_parser.positionalArguments().join(QLatin1Char(' '))));

    // Help wins over every check below, but not over an unknown option or a stray word, which have
    // already failed.
    if (m_parser.isSet(HelpOption)) {
        m_request.mode = TCalcRequest::Mode::Help;
        return true;
    }
    m_request.province = m_parser.value(ProvinceOption).trimmed();
    m_request.city = m_parser.value(CityOption).trimmed();
    // Read before readMode, which refuses --panel outside the calculate mode.
    m_request.panel = m_parser.isSet(PanelOption);
    if (m_parser.isSet(CustomFileOption)) {
        const QString shown = m_parser.value(CustomFileOption);
        // An empty name would quietly stand for the file beside the program.
        if (shown.isEmpty())
            return fail(QStringLiteral("--custom-file 后面的文件名是空的。"));
        // Raw bytes are searched only when there is one byte string per argument; otherwise the
        // decoded name is encoded back.
        const QByteArray native = nativeArguments.size() == arguments.size()
                                      ? NativeValue(arguments, nativeArguments, m_valueOptions, CustomFileOption)
                                      : QFile::encodeName(shown);
        // NativeValue can come back empty, for example when the value cannot be found in the raw
        // list; then the decoded name encoded with QFile::encodeName is used.
        m_request.customFile = TPathArgument{shown, native.isEmpty() ? QFile::encodeName(shown) : native};
    }

    // readMode must come first: readOutput and every check below depend on the mode it chooses.
    if (!readMode())
        return false;
    if (!readOutput(arguments, nativeArguments))
        return false;
    // Listing needs no city, formula or inputs, so it returns before they are required; a city
    // alone is refused because cities are listed per province.
    if (m_request.mode == TCalcRequest::Mode::List) {
        if (!m_request.city.isEmpty() && m_request.province.isEmpty())
            return fail(QStringLiteral("给出 --city 时也要用 --province 给出省份。"));
        return true;
    }

    if (m_request.province.isEmpty() || m_request.city.isEmpty())
        return fail(QStringLiteral("请用 --province 和 --city 给出省份和城市；用 --list 可列出它们，用 --help 查看用法。"));
    // Example: "--formula 2" gives 2; "0", "-1", "2.5" or "abc" fail, since toInt accepts only
    // whole numbers and the number must be at least 1.
    if (m_parser.isSet(FormulaOption)) {
        const QString text = m_parser.value(FormulaOption).trimmed();
        bool ok = false;
        m_request.formulaNumber = text.toInt(&ok);
        if (!ok || m_request.formulaNumber < 1)
            return fail(QStringLiteral("公式序号应为从 1 起的整数：%1").arg(text));
    }
    // Values are taken as typed: the input boxes do not trim either.
    for (size_t i = 0; i < InputFields().size(); ++i) {
        if (m_parser.isSet(InputFields()[i].name))
            m_request.inputs[i] = m_parser.value(InputFields()[i].name);
    }

    // Only Table, Hyetograph, Sewer and Checks need more reading; List returned earlier and any
    // other mode is complete here.
    switch (m_request.mode) {
    case TCalcRequest::Mode::Table:
        return readTable();
    case TCalcRequest::Mode::Hyetograph:
        return readHyetograph();
    case TCalcRequest::Mode::Sewer:
        return readSewer(arguments, nativeArguments);
    case TCalcRequest::Mode::Checks:
        // Checks recomputes each published value at its own period and duration, so -P and -t
        // would have no effect and are refused.
        if (m_parser.isSet(PeriodOption) || m_parser.isSet(DurationInputOption))
            return fail(QStringLiteral("--checks 按公布值各自的重现期和历时计算，不用 -P 和 -t。"));
        return true;
    default:
        return true;
    }
}

// Sets the mode from the mode flags and refuses options owned by another mode; with no mode flag
// the mode keeps its value from the reset in parse.
bool TCalcCommandLine::readMode()
{
    const std::pair<QString, TCalcRequest::Mode> modes[] = {
        {ListOption, TCalcRequest::Mode::List},
        {TableOption, TCalcRequest::Mode::Table},
        {HyetographOption, TCalcRequest::Mode::Hyetograph},
        {ChecksOption, TCalcRequest::Mode::Checks},
        {SewerOption, TCalcRequest::Mode::Sewer},
    };
    QStringList given;
    // Each flag given is collected and sets the mode, so after the loop the mode is the last given
    // in this table; it is kept only when exactly one was given.
    for (const auto &[option, mode] : modes) {
        if (m_parser.isSet(option)) {
            given.append(QStringLiteral("--") + option);
            m_request.mode = mode;
        }
    }
    // Example: "--table --checks" fails with "--table、--checks 不能同时使用。".
    if (given.size() > 1)
        return fail(QStringLiteral("%1 不能同时使用。").arg(given.join(QStringLiteral("、"))));

    // Options of one mode given to another would be ignored without a word.
    const std::pair<QString, TCalcRequest::Mode> belonging[] = {
        {PeriodsOption, TCalcRequest::Mode::Table},      {DurationsOption, TCalcRequest::Mode::Table},
        {UnitOption, TCalcRequest::Mode::Table},         {DurationOption, TCalcRequest::Mode::Hyetograph},
        {StepOption, TCalcRequest::Mode::Hyetograph},    {PeakOption, TCalcRequest::Mode::Hyetograph},
        {FormatOption, TCalcRequest::Mode::Hyetograph}, {StartOption, TCalcRequest::Mode::Hyetograph},
        {PatternOption, TCalcRequest::Mode::Hyetograph},
    };
    // Three cases let an option through: its own mode, --periods with --hyetograph for several
    // storms, and any option SewerSharedOptions lists while in sewer mode.
    for (const auto &[option, mode] : belonging) {
        // A storm of each of several return periods.
        const bool stormPeriods = option == PeriodsOption && m_request.mode == TCalcRequest::Mode::Hyetograph;
        // The message names the owning mode from the table, so --periods given with --checks is
        // reported as belonging to --table only.
        if (m_parser.isSet(option) && m_request.mode != mode && !stormPeriods
            && !(m_request.mode == TCalcRequest::Mode::Sewer && SewerSharedOptions().contains(option)))
            return fail(QStringLiteral("--%1 只用于 --%2。")
                            .arg(option, mode == TCalcRequest::Mode::Table ? TableOption : HyetographOption));
    }
    // Options of the sewer mode alone fail in every other mode.
    for (const QString &option : SewerOnlyOptions()) {
        if (m_parser.isSet(option) && m_request.mode != TCalcRequest::Mode::Sewer)
            return fail(QStringLiteral("--%1 只用于 --sewer。").arg(option));
    }
    // Uses panel as parse set it before calling this method.
    if (m_request.panel && m_request.mode != TCalcRequest::Mode::Calculate)
        return fail(QStringLiteral("--panel 只用于计算暴雨强度和流量。"));
    return true;
}

// Table mode: reads the period and duration lists and the unit, then bounds the number of cells.
bool TCalcCommandLine::readTable()
{
    // A table spans many periods and durations, so a single -P or -t has no place here.
    if (m_parser.isSet(PeriodOption) || m_parser.isSet(DurationInputOption))
        return fail(QStringLiteral("--table 的重现期和历时由 --periods 和 --durations 给出，不用 -P 和 -t。"));
    const std::pair<QString, QString> lists[] = {{PeriodsOption, QStringLiteral("重现期P")},
                                                 {DurationsOption, QStringLiteral("历时t")}};
    for (const auto &[option, name] : lists) {
        if (!m_parser.isSet(option))
            continue;
        // ParseNumberList reports a bad list by throwing OmbrolexError; it is caught and turned
        // into a failure that names the option, and the conditional picks which member receives
        // the list.
        try {
            (option == PeriodsOption ? m_request.periods : m_request.durations) =
                ParseNumberList(m_parser.value(option), name);
        } catch (const OmbrolexError &error) {
            return fail(QStringLiteral("--%1 有误：%2").arg(option, error.message()));
        }
    }
    if (m_parser.isSet(UnitOption)) {
        // Trimmed here, unlike the five inputs; an unknown code such as "mmh" fails with the
        // accepted codes listed.
        const QString code = m_parser.value(UnitOption).trimmed();
        const std::optional<TIntensityUnit> unit = UnitFromCode(code);
        if (!unit)
            return fail(QStringLiteral("--unit 应为 q、i、ih 或 mm：%1").arg(code));
        m_request.unit = *unit;
    }
    // A list not given keeps the size of the request's default, so the bound covers defaults too;
    // it is checked before anything is computed.
    if (m_request.periods.size() * m_request.durations.size() > MaximumTableCells)
        return fail(TableTooLargeText(m_request.periods.size(), m_request.durations.size()));
    return true;
}

// Hyetograph mode: requires --duration and --step, accepts several return periods through
// --periods, reads the pattern, then the storm options it shares with sewer mode.
bool TCalcCommandLine::readHyetograph()
{
    // The total duration T comes from --duration, so -t is refused rather than ignored.
    if (m_parser.isSet(DurationInputOption))
        return fail(QStringLiteral("--hyetograph 的总历时由 --duration 给出，不用 -t。"));
    if (!m_parser.isSet(DurationOption) || !m_parser.isSet(StepOption))
        return fail(QStringLiteral("--hyetograph 要用 --duration 和 --step 给出总历时T和时间步长Δt（分钟）。"));
    // -P and --periods both give return periods; only one may be used.
    if (m_parser.isSet(PeriodsOption)) {
        if (m_parser.isSet(PeriodOption))
            return fail(QStringLiteral("--hyetograph 的重现期由 -P 或 --periods 给出，不能同用。"));
        try {
            m_request.stormPeriods = ParseNumberList(m_parser.value(PeriodsOption), QStringLiteral("重现期P"));
        } catch (const OmbrolexError &error) {
            return fail(QStringLiteral("--periods 有误：%1").arg(error.message()));
        }
        // Example: "--periods 1,2,3,5,10,20,30,50,100,200,300,500,1000" has 13 entries and fails,
        // 12 being the most allowed.
        if (m_request.stormPeriods.size() > MaximumStormPeriods)
            return fail(QStringLiteral("--periods 最多%1个重现期。").arg(MaximumStormPeriods));
    }
    if (m_parser.isSet(PatternOption)) {
        const QString pattern = m_parser.value(PatternOption).trimmed();
        // Names are compared exactly after trimming, so "Chicago" is refused; without --pattern
        // the request keeps its default pattern.
        if (pattern == QLatin1String("chicago"))
            m_request.pattern = THyetographPattern::Chicago;
        else if (pattern == QLatin1String("alternating-block"))
            m_request.pattern = THyetographPattern::AlternatingBlock;
        else if (pattern == QLatin1String("uniform"))
            m_request.pattern = THyetographPattern::Uniform;
        else
            return fail(QStringLiteral("--pattern 应为 chicago、alternating-block 或 uniform：%1").arg(pattern));
    }
    return readStormOptions();
}

// Reads --duration, --step, --peak, --format and --start for hyetograph and sewer mode; an option
// not given leaves the request's value as it was, which lets readSewer set its own defaults first.
bool TCalcCommandLine::readStormOptions()
{
    // Only whether each is a number: the ranges are the hyetograph's to check.
    const std::pair<QString, double *> numbers[] = {{DurationOption, &m_request.stormDuration},
                                                    {StepOption, &m_request.step},
                                                    {PeakOption, &m_request.peakPosition}};
    // Each pair points at the request member its value goes into, so one loop checks and stores
    // all three.
    for (const auto &[option, target] : numbers) {
        if (!m_parser.isSet(option))
            continue;
        const QString text = m_parser.value(option).trimmed();
        // Example: "--step abc" fails with the option and its text named, while "--peak 2" passes
        // here.
        const std::optional<double> value = TryStrToFloat(text);
        if (!value)
            return fail(QStringLiteral("--%1 的值应为数：%2").arg(option, text));
        *target = *value;
    }
    if (m_parser.isSet(FormatOption)) {
        const QString format = m_parser.value(FormatOption).trimmed();
        // Compared exactly after trimming, so "CSV" is refused.
        if (format == QLatin1String("csv"))
            m_request.format = TCalcRequest::HyetographFormat::Csv;
        else if (format == QLatin1String("swmm"))
            m_request.format = TCalcRequest::HyetographFormat::Swmm;
        else
            return fail(QStringLiteral("--format 应为 csv 或 swmm：%1").arg(format));
    }
    if (m_parser.isSet(StartOption)) {
        const QString text = m_parser.value(StartOption).trimmed();
        // Example: "2024-06-01 08:00" parses at once; "2024-06-01" fails this format and is read
        // as 2024-06-01 00:00 by the next; other text leaves both invalid and fails.
        QDateTime start = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!start.isValid())
            start = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        if (!start.isValid())
            return fail(QStringLiteral("--start 应为“年-月-日 时:分”或“年-月-日”，如 2024-06-01 08:00：%1").arg(text));
        m_request.stormStart = start;
    }
    return true;
}

// Reads --output into a path that keeps the raw bytes; it runs after readMode because the allowed
// extensions depend on the mode.
bool TCalcCommandLine::readOutput(const QStringList &arguments, const QList<QByteArray> &nativeArguments)
{
    if (!m_parser.isSet(OutputOption))
        return true;
    const QString shown = m_parser.value(OutputOption);
    const TCalcRequest::Mode mode = m_request.mode;
    // List and plain calculation write to standard output only.
    if (mode != TCalcRequest::Mode::Table && mode != TCalcRequest::Mode::Hyetograph
        && mode != TCalcRequest::Mode::Checks && mode != TCalcRequest::Mode::Sewer)
        return fail(QStringLiteral("--output 只用于 --table、--hyetograph、--checks 和 --sewer。"));
    if (shown.isEmpty())
        return fail(QStringLiteral("--output 后面的文件名是空的。"));
    // CalcOutputKind judges the file by its extension for this mode; a name whose extension does
    // not fit, such as .dat with --table, fails with the extensions that do.
    if (!CalcOutputKind(shown, mode))
        return fail(QStringLiteral("--output 的格式由扩展名决定，应为 %1：%2").arg(CalcOutputExtensions(mode), shown));
    // The extension already decides the format, so --format beside --output is refused; in sewer
    // mode this also refuses --format swmm together with --output.
    if (m_parser.isSet(FormatOption))
        return fail(QStringLiteral("--output 的格式由扩展名决定，不与 --format 同用。"));
    const QByteArray native = nativeArguments.size() == arguments.size()
                                  ? NativeValue(arguments, nativeArguments, m_valueOptions, OutputOption)
                                  : QFile::encodeName(shown);
    m_request.outputFile = TPathArgument{shown, native.isEmpty() ? QFile::encodeName(shown) : native};
    return true;
}

// Sewer mode: the pipe-network file name, the options ReadSewerOptions reads, and the storm
// options used for SWMM output.
bool TCalcCommandLine::readSewer(const QStringList &arguments, const QList<QByteArray> &nativeArguments)
{
    // These three inputs are refused in sewer mode; the prefix follows the name's length, giving
    // "-t", "-F" and "--psi" in the message.
    for (const QString &input : {DurationInputOption, QStringLiteral("F"), QStringLiteral("psi")}) {
        if (m_parser.isSet(input))
            return fail(QStringLiteral("--sewer 的降雨历时、汇水面积和径流系数由管网文件和 --t1 算出，不用 %1%2。")
                            .arg(input.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), input));
    }
    TSewerRequest &sewer = m_request.sewer;
    sewer.shownFile = m_parser.value(SewerOption);
    // An empty name fails here, as for the other file options.
    if (sewer.shownFile.isEmpty())
        return fail(QStringLiteral("--sewer 后面的文件名是空的。"));
    // Unlike the other file options, this gives empty bytes when the two lists differ, and the
    // next line then encodes the decoded name.
    const QByteArray native = nativeArguments.size() == arguments.size()
                                  ? NativeValue(arguments, nativeArguments, m_valueOptions, SewerOption)
                                  : QByteArray();
    sewer.nativeFile = native.isEmpty() ? QFile::encodeName(sewer.shownFile) : native;
    // ReadSewerOptions returns an empty string on success; anything else is the message.
    if (const QString error = ReadSewerOptions(m_parser, sewer); !error.isEmpty())
        return fail(error);
    // The SWMM file's storm: two hours in 5-minute blocks unless given.
    m_request.stormDuration = 120;
    m_request.step = 5;
    return readStormOptions();
}

// Builds the usage text from two parts with CompileHelpText between them, so the --compile usage
// lines join the others before the description and option list.
QString TCalcCommandLine::helpText()
{
    return QStringLiteral(
        "用法：\n"
        "  ombrolex-calc --province 省份 --city 城市 [--formula N] [-P 重现期] [-t 降雨历时]\n"
        "                [-k 流量校正系数] [-F 汇水面积] [--psi 综合径流系数]\n"
        "                [--custom-file 文件] [--panel]\n"
        "  ombrolex-calc --province 省份 --city 城市 [--formula N] --table\n"
        "                [--periods 列表] [--durations 列表] [--unit q|i|ih|mm] [--output 文件]\n"
        "  ombrolex-calc --province 省份 --city 城市 [--formula N] --hyetograph [-P 重现期]\n"
        "                --duration T --step Δt [--peak r] [--format csv|swmm] [--start 日期时间]\n"
        "                [--pattern chicago|alternating-block|uniform] [--periods 列表]\n"
        "  ombrolex-calc --province 省份 --city 城市 [--formula N] --checks\n"
        "  ombrolex-calc --province 省份 --city 城市 [--formula N] --sewer 管网文件 [-P 重现期]\n"
        "                [-k K] [--t1 分钟] [--n n] [--vmin m/s] [--vmax m/s] [--cover m]\n"
        "                [--dmin mm] [--max-depth m] [--diameters 列表] [--format csv|swmm]\n"
        "                [--duration T] [--step Δt] [--peak r] [--output 文件]\n"
        "  ombrolex-calc --list [--province 省份 [--city 城市]]\n")
        + CompileHelpText()
        + QStringLiteral(
        "\n"
        "按所选城市的暴雨强度公式计算暴雨强度q和雨水设计流量Q，在标准输出写出与主窗口\n"
        "结果框相同的计算过程；或写出暴雨强度表、芝加哥雨型、公布值对照。输出为UTF-8\n"
        "（不带BOM），每行以 CR LF 结束。\n"
        "\n"
        "选项：\n"
        "  --province 省份      省份，写法与省份列表中的相同\n"
        "  --city 城市          城市，写法与城市列表中的相同\n"
        "  --formula N          选公式下拉框的第N项（从1起，默认1）；按P-t自动计算的城市\n"
        "                       由程序按P和t选公式，N不影响结果\n"
        "  -P 重现期            重现期P(年)，默认2\n"
        "  -t 降雨历时          降雨历时t(分钟)，默认10\n"
        "  -k 流量校正系数      流量校正系数k，默认1\n"
        "  -F 汇水面积          汇水面积F(m2)，默认500\n"
        "  --psi 综合径流系数   综合径流系数ψ，默认0.65\n"
        "  --custom-file 文件   自定义公式文件，默认为本程序文件夹中的“自定义暴雨强度公式.txt”\n"
        "  --panel              先写一行“panel: ”和公式面板的内容：五段公式文字以制表符分隔，\n"
        "                       或面板显示的一行提示\n"
        "  --list               列出省份；再给出 --province 时列出该省的城市；再给出 --city\n"
        "                       时列出该城市公式下拉框的各项\n"
        "  --table              暴雨强度表（CSV）：首行为“历时t(min)”和各列的“P=重现期”，\n"
        "                       其后每个历时一行，算出一行写出一行；没有对应公式的格子为空；\n"
        "                       最多150000格（重现期个数×历时个数）\n"
        "  --periods 列表       表的重现期(年)，以逗号分隔，默认1,2,3,5,10,20,30,50,100\n"
        "  --durations 列表     表的历时(分钟)，默认5,10,15,20,30,45,60,90,120,150,180\n"
        "  --unit 单位          表的单位：q 暴雨强度q(L/s·ha，三位小数，默认)，i 雨强(mm/min)，\n"
        "                       ih 雨强(mm/h)，mm 历时内的雨量(mm)\n"
        "  --hyetograph         芝加哥雨型：重现期为 -P，每个时段一行：开始(min)、结束(min)、\n"
        "                       雨量(mm)、平均雨强(mm/h)、累计雨量(mm)\n"
        "  --duration T         总历时T(分钟)，须为时间步长的整数倍\n"
        "  --step Δt            时间步长Δt(分钟)\n"
        "  --peak r             雨峰位置r，大于0且小于1，默认0.4\n"
        "  --pattern 雨型       chicago 芝加哥雨型（默认），alternating-block 交替区块法，\n"
        "                       uniform 均匀雨型；各雨型的总雨量均为公式在T时的雨量；按P、t\n"
        "                       选公式的城市全程按T适用的一个公式推求，公式不衔接时予以说明\n"
        "  --periods 列表       与 --hyetograph 同用：各重现期(年)的雨型，以逗号分隔，最多12个；\n"
        "                       CSV每个时段一行、每个重现期一列平均雨强(mm/h)，末行为总雨量；\n"
        "                       .xlsx 一个汇总表和每个重现期一个表；SWMM每个重现期一个雨量计\n"
        "                       和一个时间序列\n"
        "  --format 格式        csv（默认）或 swmm（SWMM的[RAINGAGES]行和[TIMESERIES]段，\n"
        "                       雨强mm/h；名称各不相同，可把几个雨型贴进同一模型）\n"
        "  --start 日期时间     SWMM雨量计文件中降雨的开始，如 2024-06-01 08:00，默认今天0:00；\n"
        "                       模型的开始日期和时间须与之相同\n"
        "  --output 文件        结果写入文件而非标准输出，格式由扩展名决定：.xlsx Excel工作簿\n"
        "                       （数值为数值，保留报告的小数位；雨型带柱状图和累计雨量图），\n"
        "                       .csv 与窗口导出的相同（UTF-8带BOM，CR LF），.inp/.txt SWMM的\n"
        "                       [RAINGAGES]和[TIMESERIES]段，.dat SWMM雨量计文件（后两种只用于\n"
        "                       --hyetograph）\n"
        "  --checks             公布值对照（CSV）：每个公布值一行：P、t、量、公布值、计算值、\n"
        "                       偏差(%)、出处；城市没有公布值时只有首行\n"
        "  --sewer 文件         雨水管渠水力计算（CSV）：管网文件为CSV（UTF-8或GBK），列见\n"
        "                       docs/sewer-design.md；先三行表头说明，再每个管段一行；\n"
        "                       --format swmm 写出SWMM 5的输入文件（芝加哥雨型，--duration\n"
        "                       默认120、--step 默认5、--peak 默认0.4）\n"
        "                       --output 文件.xlsx 写出Excel工作簿（有警告的行填黄色）\n"
        "  --t1 分钟            地面集水时间t1，默认10\n"
        "  --n n                混凝土管的粗糙系数，默认0.013（塑料管0.010）\n"
        "  --vmin m/s           满流最小设计流速，默认0.75\n"
        "  --vmax m/s           最大设计流速，默认5.0\n"
        "  --cover m            最小覆土厚度，默认0.7\n"
        "  --dmin mm            最小管径，默认300\n"
        "  --max-depth m        最大埋深，超过时在备注中提示；默认不检查\n"
        "  --diameters 列表     管径系列(mm)，从小到大以逗号分隔，默认300,400,…,3000\n"
        "  -h, --help           显示本说明\n"
        "\n"
        "五个数值的读法与主窗口的输入框相同。重现期列表城市（计算类型4）：主窗口载入这类城市\n"
        "时把P设为列表的第一项；本工具则按 -P 给出的值计算，相当于在列表中选了这一项。\n"
        "自定义公式文件未能载入时，在标准错误输出一行“注意：”和原因，只用公式库计算。\n"
        "\n"
        "退出码：0 成功；1 计算出错（标准错误输出“出错：”和原因）；2 输入数值、选项的值有误，\n"
        "省份、城市或公式序号不存在，或命令行有误；3 没有对应的公式（标准错误输出\n"
        "“没有对应的公式”）。被 SIGTERM、SIGINT 或 SIGHUP 终止时删去临时文件，随后按该信号退出。\n");
}
