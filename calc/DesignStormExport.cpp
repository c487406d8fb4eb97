#include "DesignStormExport.h"

#include "NumberFormat.h"
#include "OmbrolexError.h"

#include <QRegularExpression>

#include <cmath>

namespace {

QString Fixed(double value, int decimals)
{
    return QString::number(std::copysign(RoundHalfUp(decimals, std::fabs(value)), value), 'f', decimals);
}

QString CsvCell(const QString &cell)
{
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n'))
        && !cell.contains(QLatin1Char('\r')))
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int WholeMinute(double minutes)
{
    const double rounded = std::round(minutes);
    if (std::fabs(minutes - rounded) > 1e-6)
        throw OmbrolexError(QStringLiteral("SWMM的时间以整分钟计，时段边界%1分钟不是整分钟，请改用整分钟的时间步长")
                                .arg(FormatGeneral(minutes)));
    return int(rounded);
}

QString ClockText(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TTextRows IntensityTableRows(const TIntensityTable &table)
{
    TTextRows rows;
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

QString HyetographParameterText(const THyetograph &hyetograph)
{
    const THyetographRequest &request = hyetograph.request;
    return QStringLiteral("P=%1年  T=%2分钟  Δt=%3分钟  r=%4（雨峰在%5处，第%6分钟）  总雨量H=%7mm")
        .arg(FormatGeneral(request.period), FormatGeneral(request.duration), FormatGeneral(request.step),
             FormatGeneral(request.peakPosition), Fixed(hyetograph.peakPosition, 3),
             FormatGeneral(RoundHalfUp(3, hyetograph.peakTime)), Fixed(hyetograph.totalDepth, 3));
}

TTextRows CaptionedHyetographRows(const THyetograph &hyetograph, const TDesignStormCaption &caption)
{
    TTextRows rows{{QStringLiteral("芝加哥雨型"), caption.city},
                   {QStringLiteral("公式"), caption.formula},
                   {QStringLiteral("参数"), HyetographParameterText(hyetograph)}};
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
    return QByteArray("\xEF\xBB\xBF") + CsvText(rows, QStringLiteral("\r\n")).toUtf8();
}

QString TabSeparatedText(const TTextRows &rows)
{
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

QString SwmmSeriesName(const THyetograph &hyetograph)
{
    QString name = QStringLiteral("Chicago_P%1_T%2")
                       .arg(FormatGeneral(hyetograph.request.period), FormatGeneral(hyetograph.request.duration));
    // SWMM names hold no blanks; a decimal point is fine.
    return name.replace(QLatin1Char(' '), QLatin1Char('_'));
}

QString SwmmTimeseries(const THyetograph &hyetograph, const QString &name, const TDesignStormCaption &caption)
{
    QString text = QStringLiteral("[TIMESERIES]\n");
    text += QStringLiteral(";;Name           Time       Value\n");
    text += QStringLiteral(";;-------------- ---------- ----------\n");
    text += QStringLiteral(";芝加哥雨型 %1 %2\n").arg(caption.city, caption.formula);
    text += QStringLiteral(";%1  雨强单位mm/h\n").arg(HyetographParameterText(hyetograph));
    const auto line = [&name](int minute, double value) {
        return QStringLiteral("%1 %2 %3\n").arg(name, -16).arg(ClockText(minute), -10).arg(Fixed(value, 3));
    };
    for (const THyetographBlock &block : hyetograph.blocks) {
        WholeMinute(block.end);
        text += line(WholeMinute(block.start), block.intensityPerHour());
    }
    text += line(WholeMinute(hyetograph.request.duration), 0);
    return text;
}

QString SwmmRainGaugeFile(const THyetograph &hyetograph, const QString &station, const QDateTime &start)
{
    QString text;
    for (const THyetographBlock &block : hyetograph.blocks) {
        WholeMinute(block.end);
        // SWMM's user-prepared format lists only non-zero readings.
        if (block.depth <= 0)
            continue;
        const QDateTime at = start.addSecs(qint64(WholeMinute(block.start)) * 60);
        text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                    .arg(station)
                    .arg(at.date().year())
                    .arg(at.date().month(), 2, 10, QLatin1Char('0'))
                    .arg(at.date().day(), 2, 10, QLatin1Char('0'))
                    .arg(at.time().hour(), 2, 10, QLatin1Char('0'))
                    .arg(at.time().minute(), 2, 10, QLatin1Char('0'))
                    .arg(Fixed(block.intensityPerHour(), 3));
    }
    return text;
}
