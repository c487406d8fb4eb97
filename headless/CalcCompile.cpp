/*
 * Runs the --compile mode: reads annual maxima, or minute rainfall records reduced to them,
 * compiles formulas from the sample with the chosen distribution and periods, and writes the
 * result. IsCompileRequest decides from the raw arguments whether to take this path; RunCompile
 * then parses with a parser of its own that knows only the compile options, so ReadRequest,
 * reading, compiling and writing run one after another. Input problems travel as TCalcFailure with
 * the WrongInput exit code through Refuse, while OmbrolexError raised after the compilation ends
 * with CalculationError.
 */
#include "CalcCompile.h"

#include "CalcExit.h"
#include "CalcOutputFile.h"
#include "CalcRequest.h"
#include "CompilationReport.h"
#include "DesignStormExport.h"
#include "MinuteRecords.h"
#include "OmbrolexError.h"
#include "XlsxWorkbook.h"

#include <QCommandLineParser>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>

namespace {

const QString CompileOption = QStringLiteral("compile");
const QString RecordsOption = QStringLiteral("records");
const QString DistributionOption = QStringLiteral("distribution");
const QString PeriodsOption = QStringLiteral("periods");
const QString FitPeriodsOption = QStringLiteral("fit-periods");
const QString CheckPeriodsOption = QStringLiteral("check-periods");
const QString MissingOption = QStringLiteral("max-missing");
const QString FormatOption = QStringLiteral("format");
const QString OutputOption = QStringLiteral("output");

// Report format on standard output; not used when --output is given, whose extension decides.
enum class Format { Text, Csv, Json };

struct CompileRequest
{
    TPathArgument file;
    // True for minute rainfall records, which are reduced to annual maxima first; false for a
    // table of annual maxima.
    bool records = false;
    TCompileOptions options;
    // Largest missing share accepted, from 0 to 1; passed on only when records is true, and 1.0
    // when --max-missing is absent.
    double maxMissing = 1.0;
    Format format = Format::Text;
    // Unset means the report goes to standard output.
    std::optional<TPathArgument> output;
};

// Every input problem ends here; RunCompile's outer catch prints the message and returns its exit
// code.
[[noreturn]] void Refuse(const QString &message)
{
    throw TCalcFailure{CalcExit::WrongInput, message};
}

// The bytes of an option's value as they stood in the arguments, for a file
// name that is no text of the locale.
TPathArgument PathOf(const QCommandLineParser &parser, const QString &option, const QStringList &arguments,
                     const QList<QByteArray> &nativeArguments)
{
    const QString shown = parser.value(option);
    if (shown.isEmpty())
        Refuse(QStringLiteral("--%1 后面的文件名是空的。").arg(option));
    QByteArray native = QFile::encodeName(shown);
    // Raw bytes are used only with one byte string per argument, and only from an argument
    // matching both the option and the decoded value; the last match wins, and with none the
    // encoded text is kept. Example: "--output=b.csv" takes the bytes after the first '='.
    if (nativeArguments.size() == arguments.size()) {
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            if (arguments[i] == QLatin1String("--") + option && i + 1 < arguments.size() && arguments[i + 1] == shown)
                native = nativeArguments[i + 1];
            else if (arguments[i] == QLatin1String("--") + option + QLatin1Char('=') + shown)
                native = nativeArguments[i].mid(nativeArguments[i].indexOf('=') + 1);
        }
    }
    return {shown, native};
}

double Number(const QString &text, const QString &option)
{
    bool ok = false;
    // The C locale makes "." the decimal mark whatever the system locale, so "1,5" fails;
    // infinities and NaN are refused as well.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        Refuse(QStringLiteral("--%1 中的“%2”不是数值。").arg(option, text.trimmed()));
    return value;
}

std::pair<double, double> Range(const QString &text, const QString &option)
{
    // Two tokens without '-' or spaces around one '-'. Example: "2-20" gives (2, 20); "5-5"
    // passes; "20-2" fails the order check below; a negative bound cannot be written.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([^-\s]+)\s*-\s*([^-\s]+)\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        Refuse(QStringLiteral("--%1 应写成“起-止”，如2-20：%2").arg(option, text));
    const double from = Number(match.captured(1), option);
    const double to = Number(match.captured(2), option);
    if (from > to)
        Refuse(QStringLiteral("--%1 的起点大于终点：%2").arg(option, text));
    return {from, to};
}

CompileRequest ReadRequest(const QStringList &arguments, const QList<QByteArray> &nativeArguments)
{
    // A parser separate from TCalcCommandLine's, so options of the other modes are reported as
    // unknown here.
    QCommandLineParser parser;
    parser.addOptions({
        {CompileOption, {}, QStringLiteral("文件")},
        {RecordsOption, {}},
        {DistributionOption, {}, QStringLiteral("分布")},
        {PeriodsOption, {}, QStringLiteral("列表")},
        {FitPeriodsOption, {}, QStringLiteral("范围")},
        {CheckPeriodsOption, {}, QStringLiteral("范围")},
        {MissingOption, {}, QStringLiteral("比例")},
        {FormatOption, {}, QStringLiteral("格式")},
        {OutputOption, {}, QStringLiteral("文件")},
    });
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            Refuse(QStringLiteral("--compile 不用这些选项：%1。用 --help 查看用法。").arg(unknown.join(QStringLiteral("，"))));
        Refuse(QStringLiteral("命令行有误：%1").arg(parser.errorText()));
    }
    if (!parser.positionalArguments().isEmpty())
        Refuse(QStringLiteral("多余的参数：%1。用 --help 查看用法。").arg(parser.positionalArguments().join(QLatin1Char(' '))));

    CompileRequest request;
    request.file = PathOf(parser, CompileOption, arguments, nativeArguments);
    request.records = parser.isSet(RecordsOption);
    if (parser.isSet(DistributionOption)) {
        const QString name = parser.value(DistributionOption).trimmed().toLower();
        // "best" clears the chosen distribution, leaving the choice to the compilation.
        if (name == QLatin1String("best")) {
            request.options.distribution.reset();
        } else {
            bool known = false;
            for (const TDistribution distribution :
                 {TDistribution::PearsonIII, TDistribution::Gumbel, TDistribution::Exponential}) {
                // Compared with DistributionKey after trimming and lower-casing.
                if (name == DistributionKey(distribution)) {
                    request.options.distribution = distribution;
                    known = true;
                }
            }
            if (!known)
                Refuse(QStringLiteral("--distribution 应为 pearson3、gumbel、exponential 或 best：%1").arg(name));
        }
    }
    if (parser.isSet(PeriodsOption)) {
        // A given list replaces the default periods entirely; an empty part, as in "2,,5", fails
        // in Number.
        request.options.periods.clear();
        for (const QString &part : parser.value(PeriodsOption).split(QLatin1Char(','))) {
            const double period = Number(part, PeriodsOption);
            // Example: "1" or "0.5" is refused, "1.5" passes.
            if (!(period > 1))
                Refuse(QStringLiteral("--periods 中的重现期应大于1年：%1").arg(part.trimmed()));
            request.options.periods.push_back(period);
        }
    }
    if (parser.isSet(FitPeriodsOption))
        std::tie(request.options.fitFrom, request.options.fitTo) = Range(parser.value(FitPeriodsOption), FitPeriodsOption);
    if (parser.isSet(CheckPeriodsOption))
        std::tie(request.options.checkFrom, request.options.checkTo) = Range(parser.value(CheckPeriodsOption), CheckPeriodsOption);
    if (parser.isSet(MissingOption)) {
        // --max-missing applies only to records, so without --records it is refused rather than
        // ignored.
        if (!request.records)
            Refuse(QStringLiteral("--max-missing 只用于分钟雨量记录（--records）。"));
        request.maxMissing = Number(parser.value(MissingOption), MissingOption);
        if (request.maxMissing < 0 || request.maxMissing > 1)
            Refuse(QStringLiteral("--max-missing 应在0到1之间：%1").arg(parser.value(MissingOption)));
    }
    if (parser.isSet(FormatOption)) {
        const QString format = parser.value(FormatOption).trimmed().toLower();
        if (format == QLatin1String("text"))
            request.format = Format::Text;
        else if (format == QLatin1String("csv"))
            request.format = Format::Csv;
        else if (format == QLatin1String("json"))
            request.format = Format::Json;
        else
            Refuse(QStringLiteral("--format 应为 text、csv 或 json：%1").arg(format));
    }
    if (parser.isSet(OutputOption)) {
        request.output = PathOf(parser, OutputOption, arguments, nativeArguments);
        // The kind is judged as for a table, and only workbook and CSV files are accepted.
        const auto kind = CalcOutputKind(request.output->shown, TCalcRequest::Mode::Table);
        if (kind != TCalcOutputKind::Workbook && kind != TCalcOutputKind::Csv)
            Refuse(QStringLiteral("--output 的文件应以 xlsx 或 csv 结尾：%1").arg(request.output->shown));
        if (parser.isSet(FormatOption))
            Refuse(QStringLiteral("--output 按文件的扩展名写出，不用 --format。"));
    }
    return request;
}

QByteArray WorkbookBytes(const TCompilationResult &result)
{
    // One sheet per compilation sheet, in the order CompilationSheets gives; in the sheet named
    // 公式, column 0 is marked as a text column.
    return XlsxWorkbookBytes([&result](TXlsxWorkbook &book) {
        for (const TCompilationSheet &sheet : CompilationSheets(result)) {
            TWorkbookSheet workbookSheet;
            workbookSheet.name = sheet.name;
            workbookSheet.rows = sheet.rows;
            if (sheet.name == QStringLiteral("公式"))
                workbookSheet.textColumns = {0};
            book.addSheet(workbookSheet);
        }
    });
}

} // namespace

bool IsCompileRequest(const QStringList &arguments)
{
    // Stops at "--", after which "--compile" would be positional; both "--compile file" and
    // "--compile=file" are recognised.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--"))
            return false;
        if (arguments[i] == QLatin1String("--compile") || arguments[i].startsWith(QLatin1String("--compile=")))
            return true;
    }
    return false;
}

int RunCompile(const QStringList &arguments, const QList<QByteArray> &nativeArguments, QTextStream &out,
               QTextStream &err)
{
    try {
        const CompileRequest request = ReadRequest(arguments, nativeArguments);
        // The path is decoded from the raw bytes rather than taken from the shown text, so names
        // that are not text in the locale still open the right file.
        const QString path = QFile::decodeName(request.file.native);
        TCompilationResult result;
        // Errors from reading or compiling the sample count as wrong input and leave through
        // Refuse; OmbrolexError after this block ends with CalculationError.
        try {
            TAnnualMaxima sample;
            if (request.records) {
                TRecordExtractionOptions options;
                options.maxMissingShare = request.maxMissing;
                ExtractAnnualMaxima(path, options, sample);
            } else {
                sample = ReadAnnualMaxima(path);
            }
            result = CompileStormFormula(std::move(sample), request.options);
        } catch (const OmbrolexError &error) {
            Refuse(error.message());
        }
        if (request.output) {
            const bool workbook = CalcOutputKind(request.output->shown, TCalcRequest::Mode::Table) == TCalcOutputKind::Workbook;
            WriteCalcOutputFile(*request.output,
                                workbook ? WorkbookBytes(result) : CsvFileBytes(CompilationTableRows(result.result())));
            // Sample warnings go to standard error when writing a file as well.
            for (const QString &warning : result.sample.warnings)
                err << QStringLiteral("注意：") << warning << Qt::endl;
            return CalcExit::Success;
        }
        switch (request.format) {
        case Format::Text:
            out << CompilationReportText(result);
            break;
        case Format::Csv:
            out << CsvText(CompilationTableRows(result.result()));
            break;
        case Format::Json:
            out << QString::fromUtf8(CompilationJson(result));
            break;
        }
        // Flushed first so the report is out before anything goes to standard error.
        out.flush();
        // Warnings go to standard error only for CSV and JSON; the text report is written alone.
        if (request.format != Format::Text) {
            for (const QString &warning : result.sample.warnings)
                err << QStringLiteral("注意：") << warning << Qt::endl;
        }
        return CalcExit::Success;
    } catch (const TCalcFailure &failure) {
        err << failure.message << Qt::endl;
        return failure.exitCode;
    } catch (const OmbrolexError &error) {
        err << QStringLiteral("出错：") << error.message() << Qt::endl;
        return CalcExit::CalculationError;
    }
}

// Usage lines for --compile, placed inside TCalcCommandLine's help text.
QString CompileHelpText()
{
    return QStringLiteral(
        "  ombrolex-calc --compile 文件 [--records [--max-missing 比例]]\n"
        "                [--distribution pearson3|gumbel|exponential|best] [--periods 列表]\n"
        "                [--fit-periods A-B] [--check-periods A-B] [--format text|csv|json]\n"
        "                [--output 文件.xlsx|.csv]\n"
        "                暴雨强度公式编制：由年最大值表（或 --records 给出的分钟雨量记录）\n"
        "                做频率分析，得暴雨强度表、总公式和单一重现期公式及其精度检验；\n"
        "                默认皮尔逊III型，重现期2,3,5,10,20,30,50,100，总公式按2-100年拟合，\n"
        "                精度按2-20年检验；best 取三种分布中平均绝对均方差最小者\n");
}
