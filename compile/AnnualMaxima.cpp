/*
 * Turns a CSV table of annual maximum rainfall depths into a TAnnualMaxima sample.
 * ReadAnnualMaxima reads the file's bytes and passes them to ParseAnnualMaxima. The parser decodes
 * them with DecodeCsvText and takes the first non-blank line as the header. It maps the header's
 * columns to one year column and to duration columns, then checks each data row and files its
 * depths under each duration. Every error is raised as OmbrolexError, and ReadAnnualMaxima puts
 * the file path in front of any parse message. CheckSampleYears is a separate step, run on a
 * parsed sample to enforce a minimum record length and add warnings.
 */
#include "AnnualMaxima.h"

#include "FileErrorText.h"
#include "OmbrolexError.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Converts a path to the platform's native separator form; it is used only inside error messages.
QString Shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Splits at every comma and trims each field, which also removes the trailing carriage return of a
// CRLF line. Quotes are removed only when a pair wraps the whole field, so a comma inside quotes
// still splits it.
QStringList SplitFields(const QString &line)
{
    QStringList fields = line.split(QLatin1Char(','));
    for (QString &field : fields) {
        field = field.trimmed();
        if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
            field = field.mid(1, field.size() - 2).trimmed();
    }
    return fields;
}

bool IsYearHeader(const QString &name)
{
    // The two Chinese headers must match exactly; only the English one ignores case, so "Year" and
    // "YEAR" also count.
    return name == QStringLiteral("年份") || name == QStringLiteral("年") || name.compare(u"year", Qt::CaseInsensitive) == 0;
}

// 5, 5min, 5 min, 5分钟, 5分 → 5; anything else → 0.
int DurationOfHeader(const QString &name)
{
    // The pattern is one to four digits, optional spaces, then an optional unit, and it ignores
    // case, so "15MIN" and "15 分钟" both give 15. A header of "0" yields 0, so it is treated as
    // unknown rather than as a duration.
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{1,4})\s*(min|分钟|分)?$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

// Copies one duration's depths in series order, which is ascending year; durationIndex is not
// range-checked.
std::vector<double> TAnnualMaxima::depths(size_t durationIndex) const
{
    std::vector<double> values;
    values.reserve(series[durationIndex].size());
    for (const TAnnualMaximum &maximum : series[durationIndex])
        values.push_back(maximum.depth);
    return values;
}

QString DecodeCsvText(const QByteArray &bytes)
{
    // This is the UTF-8 byte order mark. When it is present, the rest is taken as UTF-8 without
    // checking for decoding errors.
    static const QByteArray mark("\xEF\xBB\xBF");
    if (bytes.startsWith(mark))
        return QString::fromUtf8(bytes.mid(mark.size()));
    // A strict UTF-8 pass decides the encoding: any invalid sequence sets hasError and sends the
    // same bytes to GBK instead.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GBK");
    // Whether GBK is available depends on the Qt build, so a missing codec raises an error instead
    // of producing garbled text.
    if (!gbk.isValid())
        throw OmbrolexError(QStringLiteral("文件不是UTF-8编码，而本机缺少GBK编码转换。"));
    text = gbk(bytes);
    if (gbk.hasError())
        throw OmbrolexError(QStringLiteral("文件既不是UTF-8编码，也不是GBK编码。"));
    return text;
}

TAnnualMaxima ReadAnnualMaxima(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("无法打开年最大值文件“%1”：%2")
                                .arg(Shown(path), FileErrorText::fromSystemText(file.errorString())));
    const QByteArray bytes = file.readAll();
    // Parse errors get the path put in front, so the user sees which file failed; an error opening
    // the file already names it.
    try {
        return ParseAnnualMaxima(bytes);
    } catch (const OmbrolexError &error) {
        throw OmbrolexError(QStringLiteral("年最大值文件“%1”：%2").arg(Shown(path), error.message()));
    }
}

TAnnualMaxima ParseAnnualMaxima(const QByteArray &bytes)
{
    // Splitting on '\n' alone still handles CRLF files, because every later test trims the '\r'.
    const QStringList lines = DecodeCsvText(bytes).split(QLatin1Char('\n'));
    int headerLine = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].trimmed().isEmpty()) {
            headerLine = i;
            break;
        }
    }
    if (headerLine < 0)
        throw OmbrolexError(QStringLiteral("文件是空的。"));

    const QStringList header = SplitFields(lines[headerLine]);
    int yearColumn = -1;
    std::vector<std::pair<int, int>> durationColumns; // duration, column
    QStringList ignored;
    // Each header column becomes the year, a duration or unknown. Blank headers are skipped
    // silently; other unknown names are collected, both for a warning and for the error text when
    // no duration column exists.
    for (int column = 0; column < header.size(); ++column) {
        const QString &name = header[column];
        if (IsYearHeader(name)) {
            if (yearColumn >= 0)
                throw OmbrolexError(QStringLiteral("第%1行：年份列出现了两次（第%2列和第%3列）。")
                                        .arg(headerLine + 1).arg(yearColumn + 1).arg(column + 1));
            yearColumn = column;
        } else if (const int duration = DurationOfHeader(name); duration > 0) {
            // Durations are compared by minutes, so "5" and "5min" in one header count as the same
            // duration and raise an error.
            for (const auto &[known, knownColumn] : durationColumns) {
                if (known == duration)
                    throw OmbrolexError(QStringLiteral("第%1行：历时%2分钟出现了两次（第%3列和第%4列）。")
                                            .arg(headerLine + 1).arg(duration).arg(knownColumn + 1).arg(column + 1));
            }
            durationColumns.emplace_back(duration, column);
        } else if (!name.isEmpty()) {
            ignored << QStringLiteral("第%1列“%2”").arg(column + 1).arg(name);
        }
    }
    if (yearColumn < 0)
        throw OmbrolexError(QStringLiteral("第%1行：表头中没有年份列（年份、年或year）；表头为“%2”。")
                                .arg(headerLine + 1).arg(header.join(QStringLiteral("，"))));
    if (durationColumns.empty())
        throw OmbrolexError(QStringLiteral("第%1行：表头中没有历时列（如5、5min、5分钟）；未知的列：%2。")
                                .arg(headerLine + 1).arg(ignored.join(QStringLiteral("，"))));
    // Sorting the (duration, column) pairs orders them by duration. sample.durations needs this
    // ascending order, and so does the depth check against shorter durations below.
    std::sort(durationColumns.begin(), durationColumns.end());

    TAnnualMaxima sample;
    for (const auto &[duration, column] : durationColumns)
        sample.durations.push_back(duration);
    // The series index d matches the index into durationColumns and into sample.durations.
    sample.series.resize(durationColumns.size());
    if (!ignored.isEmpty())
        sample.warnings << QStringLiteral("未识别的列已忽略：%1。").arg(ignored.join(QStringLiteral("，")));

    const QLocale c = QLocale::c();
    std::map<int, int> yearLines;
    for (int i = headerLine + 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const int lineNumber = i + 1;
        const QStringList fields = SplitFields(lines[i]);
        // fields.value returns an empty string for a short row, so a missing year cell fails the
        // four-digit test instead of reading out of range.
        const QString yearText = fields.value(yearColumn);
        bool ok = false;
        const int year = yearText.toInt(&ok);
        // Only whole numbers from 1000 to 9999 pass; "1985.0", for example, fails toInt.
        if (!ok || year < 1000 || year > 9999)
            throw OmbrolexError(QStringLiteral("第%1行第%2列：年份“%3”不是四位数的年份。")
                                    .arg(lineNumber).arg(yearColumn + 1).arg(yearText));
        // yearLines records each year's line number so that a duplicate's message can cite the
        // first one. Being a std::map, it also yields the years in ascending order at the end.
        if (const auto found = yearLines.find(year); found != yearLines.end())
            throw OmbrolexError(QStringLiteral("第%1行第%2列：%3年重复（第%4行已有）。")
                                    .arg(lineNumber).arg(yearColumn + 1).arg(year).arg(found->second));
        yearLines.emplace(year, lineNumber);

        // previousDuration stays 0 until the first non-empty depth, so the first value in a row is
        // never compared.
        double previous = 0;
        int previousDuration = 0;
        for (size_t d = 0; d < durationColumns.size(); ++d) {
            const int column = durationColumns[d].second;
            const QString text = fields.value(column);
            // An empty cell means that duration has no value for this year, so its series simply
            // gets no entry.
            if (text.isEmpty())
                continue;
            // Uses the C locale so the decimal separator is always a point, whatever the system
            // locale.
            const double depth = c.toDouble(text, &ok);
            if (!ok || !std::isfinite(depth))
                throw OmbrolexError(QStringLiteral("第%1行第%2列：“%3”不是数值。").arg(lineNumber).arg(column + 1).arg(text));
            if (depth < 0)
                throw OmbrolexError(QStringLiteral("第%1行第%2列：雨量%3 mm为负值。").arg(lineNumber).arg(column + 1).arg(text));
            // Empty cells are skipped, so each depth is compared with the nearest shorter duration
            // that has a value. Example: 5 min at 12.0 and 10 min at 11.5 in one row raises here.
            if (previousDuration > 0 && depth < previous)
                throw OmbrolexError(QStringLiteral("第%1行第%2列：%3年%4分钟雨量%5 mm小于%6分钟的%7 mm，"
                                                   "年最大值不会随历时减小。")
                                        .arg(lineNumber).arg(column + 1).arg(year).arg(durationColumns[d].first)
                                        .arg(text, QString::number(previousDuration), c.toString(previous, 'g', 15)));
            previous = depth;
            previousDuration = durationColumns[d].first;
            sample.series[d].push_back({year, depth, {}});
        }
    }
    // Rows may come in any year order, so each series is sorted by year afterwards.
    for (auto &series : sample.series)
        std::sort(series.begin(), series.end(), [](const TAnnualMaximum &a, const TAnnualMaximum &b) { return a.year < b.year; });
    for (const auto &[year, line] : yearLines)
        sample.years.push_back(year);
    return sample;
}

void CheckSampleYears(TAnnualMaxima &sample, int minimumYears, int warningYears)
{
    const int years = int(sample.years.size());
    for (size_t d = 0; d < sample.durations.size(); ++d) {
        const int count = int(sample.series[d].size());
        // The check runs per duration, so a duration thinned by empty cells can fail even when the
        // whole sample has enough years.
        if (count < minimumYears)
            throw OmbrolexError(QStringLiteral("%1分钟历时只有%2年资料，编制公式至少需要%3年。")
                                    .arg(sample.durations[d]).arg(count).arg(minimumYears));
        // Example: with 32 years in the sample and 29 values for 10 min, the warning reports 3
        // years missing and a calculation on 29.
        if (count < years)
            sample.warnings << QStringLiteral("%1分钟历时缺%2年，按%3年计算。")
                                   .arg(sample.durations[d]).arg(years - count).arg(count);
    }
    if (years < warningYears)
        sample.warnings << QStringLiteral("资料只有%1年，GB 50014要求不少于%2年。").arg(years).arg(warningYears);
}
