/*
 * Turns intensity tables and hyetographs into text rows (TTextRows) that are written out as CSV,
 * as UTF-8 CSV file bytes or as tab-separated text, and into SWMM input: a [RAINGAGES] and
 * [TIMESERIES] block, or a rain gauge data file. SwmmStormNames derives the series and gauge names
 * from a hash of the caption plus the request's numbers, so a different place or formula gives
 * different names. Every SWMM time is checked: a block boundary that is not a whole second (or a
 * whole minute for the gauge file) raises OmbrolexError before anything is returned.
 */
#include "DesignStormExport.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <cmath>

namespace {

QString Fixed(double value, int decimals)
{
    // The magnitude is rounded and the sign put back, so a negative value rounds the same way as
    // its positive counterpart.
    return QString::number(std::copysign(RoundHalfUp(decimals, std::fabs(value)), value), 'f', decimals);
}

QString CsvCell(const QString &cell)
{
    // Only cells holding a comma, a quote or a line break are quoted, with inner quotes doubled:
    // a"b becomes "a""b".
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n'))
        && !cell.contains(QLatin1Char('\r')))
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int WholeSecond(double minutes)
{
    const double seconds = minutes * 60;
    const double rounded = std::round(seconds);
    // The tolerance absorbs floating error: 2.5 minutes gives 150 seconds, while 0.01 minutes (0.6
    // s) raises.
    if (std::fabs(seconds - rounded) > 1e-6)
        throw OmbrolexError(QStringLiteral("SWMM的时间以整秒计，时段边界%1分钟不是整秒，请改用整秒的时间步长")
                                .arg(FormatGeneral(minutes)));
    return int(rounded);
}

int WholeMinute(double minutes)
{
    // 5 minutes passes, while 0.5 minutes raises even though the time series would accept it as 30
    // seconds.
    const double rounded = std::round(minutes);
    if (std::fabs(minutes - rounded) > 1e-6)
        throw OmbrolexError(QStringLiteral("SWMM雨量计文件的时间以整分钟计，时段边界%1分钟不是整分钟；"
                                           "请改用整分钟的时间步长，或导出SWMM时间序列")
                                .arg(FormatGeneral(minutes)));
    return int(rounded);
}

// H:MM, or H:MM:SS when the seconds are not all zero.
QString ClockText(int seconds, bool withSeconds)
{
    // Hours are not wrapped at 24: 5400 s gives "1:30", and with seconds 5430 s gives "1:30:30".
    QString text = QStringLiteral("%1:%2").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
    if (withSeconds)
        text += QStringLiteral(":%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QString DateText(const QDate &date)
{
    // The month/day/year order of the dates in SWMM's options.
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

} // namespace

QString StormCommentLines(const THyetograph &hyetograph, const TDesignStormCaption &caption)
{
    // Every line starts with ";", which SWMM reads as a comment.
    QString text = QStringLiteral(";%1 %2 %3\n").arg(HyetographPatternName(hyetograph.request.pattern), caption.city,
                                                      caption.formula);
    for (const QStringList &row : HyetographFormulaRows(hyetograph))
        text += QStringLiteral(";%1：%2\n").arg(row.at(0), row.at(1));
    text += QStringLiteral(";%1  雨强单位mm/h\n").arg(HyetographParameterText(hyetograph));
    return text;
}

TTextRows IntensityTableRows(const TIntensityTable &table)
{
    TTextRows rows;
    // One header cell per return period, then one row per duration with the table's own cell text.
    QStringList header{QStringLiteral("历时t(min)")};
    for (const double p : table.periods)
        header.append(QStringLiteral("P=") + FormatGeneral(p));
    rows.append(header);
    for (qsizetype r = 0; r < table.durations.size(); ++r) {
        QStringList row{FormatGeneral(table.durations[r])};
        for (qsizetype c = 0; c < table.periods.size(); ++c)
            row.append(table.cellText(r, c));
        rows.append(row);
    }
    return rows;
}

TTextRows CaptionedIntensityTableRows(const TIntensityTable &table, const TDesignStormCaption &caption)
{
    TTextRows rows{{QStringLiteral("暴雨强度表"), caption.city},
                   {QStringLiteral("公式"), caption.formula},
                   {QStringLiteral("单位"), UnitLabel(table.unit) + QStringLiteral("，重现期P(年)，历时t(min)")}};
    // The conversion note is appended only when the unit is not L/s·ha, the unit q is given in.
    if (table.unit != TIntensityUnit::LitresPerSecondHectare)
        rows[2].append(ConversionText(table.conversion));
    rows.append(IntensityTableRows(table));
    return rows;
}

TTextRows HyetographRows(const THyetograph &hyetograph)
{
    TTextRows rows{{QStringLiteral("开始(min)"), QStringLiteral("结束(min)"), QStringLiteral("雨量(mm)"),
                    QStringLiteral("平均雨强(mm/h)"), QStringLiteral("累计雨量(mm)")}};
    for (const THyetographBlock &block : hyetograph.blocks) {
        rows.append({FormatGeneral(block.start), FormatGeneral(block.end), Fixed(block.depth, 3),
                     Fixed(block.intensityPerHour(), 3), Fixed(block.cumulative, 3)});
    }
    return rows;
}

TTextRows HyetographSummaryRows(const std::vector<THyetograph> &storms)
{
    // One column per storm; the rows follow the first storm's blocks, a storm with fewer blocks
    // gets empty cells and one with more is cut off.
    TTextRows rows{{QStringLiteral("开始(min)"), QStringLiteral("结束(min)")}};
    // The empty second cell keeps the totals under the storm columns, past the "结束" column.
    QStringList totals{QStringLiteral("总雨量(mm)"), QString()};
    for (const THyetograph &storm : storms) {
        rows[0].append(QStringLiteral("P=%1年").arg(FormatGeneral(storm.request.period)));
        totals.append(Fixed(storm.totalDepth, 3));
    }
    const size_t count = storms.empty() ? 0 : storms.front().blocks.size();
    for (size_t i = 0; i < count; ++i) {
        const THyetographBlock &block = storms.front().blocks[i];
        QStringList row{FormatGeneral(block.start), FormatGeneral(block.end)};
        for (const THyetograph &storm : storms)
            row.append(i < storm.blocks.size() ? Fixed(storm.blocks[i].intensityPerHour(), 3) : QString());
        rows.append(row);
    }
    rows.append(totals);
    return rows;
}

TTextRows CaptionedHyetographSummaryRows(const std::vector<THyetograph> &storms, const TDesignStormCaption &caption)
{
    TTextRows rows;
    // The caption needs the first storm's pattern, so no storms means no rows at all.
    if (storms.empty())
        return rows;
    rows.append({HyetographPatternName(storms.front().request.pattern), caption.city});
    rows.append({QStringLiteral("公式"), caption.formula});
    for (const THyetograph &storm : storms) {
        rows.append(HyetographFormulaRows(storm));
        rows.append({QStringLiteral("参数"), HyetographParameterText(storm)});
    }
    rows.append(HyetographSummaryRows(storms));
    return rows;
}

QString HyetographParameterText(const THyetograph &hyetograph)
{
    const THyetographRequest &request = hyetograph.request;
    // A uniform storm has no peak, so r and the peak's place are left out.
    if (request.pattern == THyetographPattern::Uniform) {
        return QStringLiteral("P=%1年  T=%2分钟  Δt=%3分钟  总雨量H=%4mm")
            .arg(FormatGeneral(request.period), FormatGeneral(request.duration), FormatGeneral(request.step),
                 Fixed(hyetograph.totalDepth, 3));
    }
    return QStringLiteral("P=%1年  T=%2分钟  Δt=%3分钟  r=%4（雨峰在%5处，第%6分钟）  总雨量H=%7mm")
        .arg(FormatGeneral(request.period), FormatGeneral(request.duration), FormatGeneral(request.step),
             FormatGeneral(request.peakPosition), Fixed(hyetograph.peakPosition, 3),
             FormatGeneral(RoundHalfUp(3, hyetograph.peakTime)), Fixed(hyetograph.totalDepth, 3));
}

TTextRows HyetographFormulaRows(const THyetograph &hyetograph)
{
    TTextRows rows;
    if (!hyetograph.formulaText.isEmpty())
        rows.append({QStringLiteral("雨型所用公式"), hyetograph.formulaText});
    if (!hyetograph.jointNote.isEmpty())
        rows.append({QStringLiteral("说明"), hyetograph.jointNote});
    return rows;
}

TTextRows CaptionedHyetographRows(const THyetograph &hyetograph, const TDesignStormCaption &caption)
{
    TTextRows rows{{HyetographPatternName(hyetograph.request.pattern), caption.city},
                   {QStringLiteral("公式"), caption.formula}};
    rows.append(HyetographFormulaRows(hyetograph));
    rows.append({QStringLiteral("参数"), HyetographParameterText(hyetograph)});
    rows.append(HyetographRows(hyetograph));
    return rows;
}

QString CsvText(const TTextRows &rows, const QString &lineEnd)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString &cell : row)
            cells.append(CsvCell(cell));
        text += cells.join(QLatin1Char(',')) + lineEnd;
    }
    return text;
}

QByteArray CsvFileBytes(const TTextRows &rows)
{
    // CRLF line ends, with a fixed three-byte prefix placed ahead of the UTF-8 text.
    return QByteArray("\xEF\xBB\xBF") + CsvText(rows, QStringLiteral("\r\n")).toUtf8();
}

QString TabSeparatedText(const TTextRows &rows)
{
    // Runs of tabs and line breaks in a cell become one space, so no cell can split a row or a
    // column.
    static const QRegularExpression breaks(QStringLiteral("[\t\r\n]+"));
    QString text;
    for (const QStringList &row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (QString cell : row)
            cells.append(cell.replace(breaks, QStringLiteral(" ")));
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

TSwmmStorm SwmmStormNames(const THyetograph &hyetograph, const TDesignStormCaption &caption)
{
    // The first 8 hex digits of the SHA-1 of place and formula, followed by _P, _T, _D and _R with
    // the period, duration, step and peak position.
    const QByteArray digest = QCryptographicHash::hash((caption.city + QLatin1Char('\n') + caption.formula).toUtf8(),
                                                       QCryptographicHash::Sha1)
                                  .toHex()
                                  .left(8);
    const THyetographRequest &request = hyetograph.request;
    const QString parameters =
        QStringLiteral("%1_P%2_T%3_D%4_R%5")
            .arg(QString::fromLatin1(digest), FormatGeneral(request.period), FormatGeneral(request.duration),
                 FormatGeneral(request.step), FormatGeneral(request.peakPosition));
    // The gauge's recording interval is the step in whole seconds: 5 minutes gives "0:05", 0.5
    // minutes gives "0:00:30", and a step that is not a whole second raises here.
    const int step = WholeSecond(request.step);
    // Chicago gauges kept their names from before the other patterns.
    const QString gaugePattern = request.pattern == THyetographPattern::Chicago
                                     ? QString() : HyetographPatternKey(request.pattern) + QLatin1Char('_');
    return {HyetographPatternKey(request.pattern) + QLatin1Char('_') + parameters,
            QStringLiteral("RG_") + gaugePattern + parameters,
            ClockText(step, step % 60 != 0)};
}

QString SwmmTimeseries(const THyetograph &hyetograph, const TDesignStormCaption &caption)
{
    return SwmmTimeseries(std::vector<THyetograph>{hyetograph}, caption);
}

QString SwmmTimeseries(const std::vector<THyetograph> &storms, const TDesignStormCaption &caption)
{
    QString text;
    for (const THyetograph &storm : storms)
        text += StormCommentLines(storm, caption);
    // Comments for every storm come first, then one gauge per storm, then each storm's series.
    text += QStringLiteral(";雨量计的记录间隔须等于时间步长Δt\n");
    text += QStringLiteral("[RAINGAGES]\n");
    text += QStringLiteral(";;Name           Format    Interval SCF      Source\n");
    for (const THyetograph &storm : storms) {
        const TSwmmStorm names = SwmmStormNames(storm, caption);
        text += QStringLiteral("%1 INTENSITY %2 1.0 TIMESERIES %3\n").arg(names.gaugeName, names.interval, names.seriesName);
    }
    text += QStringLiteral("\n[TIMESERIES]\n");
    text += QStringLiteral(";;Name           Time       Value\n");
    for (const THyetograph &hyetograph : storms) {
        const TSwmmStorm names = SwmmStormNames(hyetograph, caption);
        // If any boundary of this storm is not a whole minute, all its times carry seconds, so one
        // series keeps a single time format.
        bool withSeconds = false;
        for (const THyetographBlock &block : hyetograph.blocks)
            withSeconds = withSeconds || WholeSecond(block.start) % 60 != 0 || WholeSecond(block.end) % 60 != 0;
        // The negative field widths left-align the name in 16 characters and the time in 10.
        const auto line = [&](double minute, double value) {
            return QStringLiteral("%1 %2 %3\n")
                .arg(names.seriesName, -16)
                .arg(ClockText(WholeSecond(minute), withSeconds), -10)
                .arg(Fixed(value, 3));
        };
        for (const THyetographBlock &block : hyetograph.blocks)
            text += line(block.start, block.intensityPerHour());
        // A closing 0 reading at the storm's duration gives the last block an end time.
        text += line(hyetograph.request.duration, 0);
    }
    return text;
}

QString SwmmRainGaugeFile(const THyetograph &hyetograph, const TDesignStormCaption &caption, const QDateTime &start,
                          const QString &fileName)
{
    const TSwmmStorm names = SwmmStormNames(hyetograph, caption);
    // Every boundary is checked before any line is written, so a storm with a boundary that is not
    // a whole minute raises at once.
    for (const THyetographBlock &block : hyetograph.blocks) {
        WholeMinute(block.start);
        WholeMinute(block.end);
    }
    QString text;
    for (const THyetographBlock &block : hyetograph.blocks) {
        // SWMM's user-prepared format lists only non-zero readings.
        if (block.depth <= 0)
            continue;
        const QDateTime at = start.addSecs(qint64(WholeMinute(block.start)) * 60);
        // Gauge name, year, month, day, hour and minute, then the block's intensity in mm/h.
        text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                    .arg(names.gaugeName)
                    .arg(at.date().year())
                    .arg(at.date().month(), 2, 10, QLatin1Char('0'))
                    .arg(at.date().day(), 2, 10, QLatin1Char('0'))
                    .arg(at.time().hour(), 2, 10, QLatin1Char('0'))
                    .arg(at.time().minute(), 2, 10, QLatin1Char('0'))
                    .arg(Fixed(block.intensityPerHour(), 3));
    }
    // After the readings: SWMM looks for the first one in the file's first
    // five lines, and passes over lines it cannot read once it has found it.
    text += StormCommentLines(hyetograph, caption);
    // The first block with rain sets the time quoted in the note; with no rain at all the start
    // itself is quoted.
    QDateTime firstReading = start;
    for (const THyetographBlock &block : hyetograph.blocks) {
        if (block.depth > 0) {
            firstReading = start.addSecs(qint64(WholeMinute(block.start)) * 60);
            break;
        }
    }
    text += QStringLiteral(";SWMM在模型开始时读入本文件：模型的开始时间不得晚于第一个读数（%1 %2），否则读不到这场雨；"
                           "可照下列设置：\n")
                .arg(DateText(firstReading.date()), firstReading.time().toString(QStringLiteral("HH:mm")));
    text += QStringLiteral(";[OPTIONS]\n");
    const QString date = DateText(start.date());
    const QString time = start.time().toString(QStringLiteral("HH:mm:ss"));
    text += QStringLiteral(";START_DATE           %1\n;START_TIME           %2\n").arg(date, time);
    text += QStringLiteral(";REPORT_START_DATE    %1\n;REPORT_START_TIME    %2\n").arg(date, time);
    text += QStringLiteral(";[RAINGAGES]\n");
    // A commented gauge line reading this file, with the gauge name as its station and depths in
    // millimetres.
    text += QStringLiteral(";%1 INTENSITY %2 1.0 FILE \"%3\" %4 MM\n")
                .arg(names.gaugeName, names.interval, fileName, names.gaugeName);
    return text;
}
