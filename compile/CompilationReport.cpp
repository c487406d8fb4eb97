/*
 * Formats a TCompilationResult in four ways: a plain-text report, rows of the P–i–t table, an
 * indented JSON document, and workbook sheets whose cells are text. Numbers pass through the C
 * locale, with fixed decimals for display or in shortest round-trip form where full precision
 * matters. The report and the sheets describe the sample and only the chosen compilation,
 * result.result(). When there is more than one compilation, the report's last section and the
 * JSON's candidates array cover every one of them. Each formula appears in i form and in q form;
 * the q form scales A1 by LitresPerHectarePerMillimetrePerMinute.
 */
#include "CompilationReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace {

QString Fixed(double value, int decimals)
{
    // The C locale keeps a point as the decimal separator whatever the system locale. Decimals are
    // fixed: Fixed(12.8, 3) gives "12.800".
    return QLocale::c().toString(value, 'f', decimals);
}

QString Full(double value)
{
    // Gives the shortest text that reads back to the same double, so 0.1 prints as "0.1" rather
    // than with seventeen digits.
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

QString Signed(double value, int decimals)
{
    // Writes the operator and the magnitude separately, so a negative C prints as "1 - 0.2500lgP"
    // rather than "1 + -0.2500lgP".
    return value < 0 ? QStringLiteral(" - ") + Fixed(-value, decimals) : QStringLiteral(" + ") + Fixed(value, decimals);
}

QString FormulaBody(double a, double c, double b, double n)
{
    // Example: a 10.52, c 0.803, b 12.8 and n 0.768 give "10.520(1 + 0.8030lgP)/(t +
    // 12.800)^0.7680".
    return QStringLiteral("%1(1%2lgP)/(t%3)^%4").arg(Fixed(a, 3), Signed(c, 4), Signed(b, 3), Fixed(n, 4));
}

QString Percent(double share)
{
    // Shares are stored as fractions, so 0.0345 prints as "3.45%".
    return Fixed(share * 100, 2) + QLatin1Char('%');
}

} // namespace

QString TotalFormulaText(const TTotalFormula &formula)
{
    return QStringLiteral("i = ") + FormulaBody(formula.a1, formula.c, formula.b, formula.n);
}

QString TotalFormulaQText(const TTotalFormula &formula)
{
    // q differs from i only by a constant factor, so only the leading coefficient is scaled; C, b
    // and n stay as fitted.
    return QStringLiteral("q = ")
           + FormulaBody(LitresPerHectarePerMillimetrePerMinute * formula.a1, formula.c, formula.b, formula.n);
}

QString AccuracyVerdict(const TFormulaAccuracy &accuracy)
{
    // The range comes from the accuracy's own check bounds: 2 and 20 give "2～20年".
    const QString range = QStringLiteral("%1～%2年").arg(Full(accuracy.checkFrom), Full(accuracy.checkTo));
    // The four cases follow passes(): either limit alone is enough. A passing message names the
    // limit that held and gives the other figure in brackets; only when both fail is the verdict
    // negative.
    if (accuracy.absolutePasses() && accuracy.relativePasses())
        return QStringLiteral("合格：%1平均绝对均方差%2 mm/min ≤ 0.05 mm/min，平均相对均方差%3 ≤ 5%。")
            .arg(range, Fixed(accuracy.absolute, 4), Percent(accuracy.relative));
    if (accuracy.absolutePasses())
        return QStringLiteral("合格：%1平均绝对均方差%2 mm/min ≤ 0.05 mm/min（平均相对均方差%3 > 5%）。")
            .arg(range, Fixed(accuracy.absolute, 4), Percent(accuracy.relative));
    if (accuracy.relativePasses())
        return QStringLiteral("合格：%1平均相对均方差%2 ≤ 5%（平均绝对均方差%3 mm/min > 0.05 mm/min）。")
            .arg(range, Percent(accuracy.relative), Fixed(accuracy.absolute, 4));
    return QStringLiteral("不合格：%1平均绝对均方差%2 mm/min > 0.05 mm/min，平均相对均方差%3 > 5%。")
        .arg(range, Fixed(accuracy.absolute, 4), Percent(accuracy.relative));
}

TCompilationRows CompilationTableRows(const TCompilation &compilation)
{
    TCompilationRows rows{{QStringLiteral("重现期P(a)"), QStringLiteral("历时t(min)"), QStringLiteral("i(mm/min)"),
                           QStringLiteral("q(L/(s·hm²))")}};
    // Writes one row per cell, in the table's own order. q is derived from i by the same constant
    // used for the formula.
    for (const TIntensityCell &cell : compilation.table)
        rows.append({Full(cell.period), Full(cell.duration), Full(cell.intensity),
                     Full(LitresPerHectarePerMillimetrePerMinute * cell.intensity)});
    return rows;
}

QString CompilationReportText(const TCompilationResult &result)
{
    const TAnnualMaxima &sample = result.sample;
    const TCompilation &chosen = result.result();
    QString text;
    // Appends the text plus a newline; called with no argument, it writes the blank line between
    // sections.
    auto line = [&text](const QString &content = {}) { text += content + QLatin1Char('\n'); };

    line(QStringLiteral("暴雨强度公式编制（年最大值法）"));
    line();
    line(QStringLiteral("一、样本"));
    // front() and back() give the first and last year because sample.years is ascending.
    line(QStringLiteral("  资料年份：%1～%2年，共%3年；历时%4分钟。")
             .arg(sample.years.front()).arg(sample.years.back()).arg(sample.years.size())
             .arg([&] {
                 QStringList minutes;
                 for (const int t : sample.durations)
                     minutes << QString::number(t);
                 return minutes.join(QStringLiteral("、"));
             }()));
    for (const QString &warning : sample.warnings)
        line(QStringLiteral("  注意：") + warning);
    // A sample extracted from records: each maximum with where it starts.
    if (!sample.series.empty() && !sample.series[0].empty() && sample.series[0][0].start.isValid()) {
        line(QStringLiteral("  由分钟雨量记录提取的年最大值 mm（括号内为起始时刻）："));
        for (size_t y = 0; y < sample.years.size(); ++y) {
            QString row = QStringLiteral("  %1").arg(sample.years[y]);
            for (size_t d = 0; d < sample.durations.size(); ++d) {
                // Indexing by year position pairs sample.years[y] with series[d][y]. This requires
                // every duration's list to hold every year, in the same order.
                const TAnnualMaximum &maximum = sample.series[d][y];
                row += QStringLiteral("  %1min %2").arg(sample.durations[d]).arg(Full(maximum.depth));
                if (maximum.start.isValid())
                    row += QStringLiteral("(%1)").arg(maximum.start.toString(QStringLiteral("MM-dd HH:mm")));
            }
            line(row);
        }
    }
    line();

    line(QStringLiteral("二、频率分析（%1）").arg(DistributionName(chosen.distribution)));
    line(QStringLiteral("  历时(min)  年数    均值(mm)     Cv       Cs    离差平方和"));
    for (size_t d = 0; d < sample.durations.size(); ++d) {
        const TFrequencyFit &fit = chosen.frequency[d];
        // A field width in arg pads on the left with spaces, which right-aligns each value under
        // the column header printed above.
        line(QStringLiteral("  %1  %2  %3  %4  %5  %6")
                 .arg(sample.durations[d], 9).arg(fit.sorted.size(), 4).arg(Fixed(fit.mean, 2), 10)
                 .arg(Fixed(fit.cv, 4), 7).arg(Fixed(fit.cs, 4), 7).arg(Fixed(fit.sse, 3), 10));
    }
    line();

    line(QStringLiteral("三、暴雨强度表 i(mm/min)"));
    QList<double> periods;
    // The column periods come from the single formulas, in their order.
    for (const TSingleFormula &single : chosen.single)
        periods << single.period;
    QString header = QStringLiteral("  历时(min)");
    for (const double p : periods)
        header += QStringLiteral("%1").arg(QStringLiteral("P=") + Full(p), 9);
    line(header);
    const size_t durations = sample.durations.size();
    for (size_t d = 0; d < durations; ++d) {
        QString row = QStringLiteral("  %1").arg(sample.durations[d], 9);
        for (qsizetype p = 0; p < periods.size(); ++p)
            row += QStringLiteral("%1").arg(Fixed(chosen.table[size_t(p) * durations + d].intensity, 4), 9);
        line(row);
    }
    line(QStringLiteral("  q = 167i (L/(s·hm²))"));
    line();

    line(QStringLiteral("四、暴雨强度公式"));
    // The total formula's period range is the fit range from the options, not the accuracy check
    // range.
    line(QStringLiteral("  总公式（重现期%1～%2年）：").arg(Full(result.options.fitFrom), Full(result.options.fitTo)));
    line(QStringLiteral("    ") + TotalFormulaText(chosen.total) + QStringLiteral(" (mm/min)"));
    line(QStringLiteral("    ") + TotalFormulaQText(chosen.total) + QStringLiteral(" (L/(s·hm²))"));
    line(QStringLiteral("  单一重现期公式 i = A/(t + b)^n："));
    line(QStringLiteral("    P(a)         A         b        n"));
    for (const TSingleFormula &single : chosen.single)
        line(QStringLiteral("    %1  %2  %3  %4").arg(Full(single.period), 4).arg(Fixed(single.a, 3), 8)
                 .arg(Fixed(single.b, 3), 8).arg(Fixed(single.n, 4), 7));
    line();

    line(QStringLiteral("五、精度检验（总公式）"));
    line(QStringLiteral("    P(a)  绝对均方差(mm/min)  相对均方差"));
    for (const TPeriodAccuracy &period : chosen.accuracy.perPeriod)
        line(QStringLiteral("    %1  %2  %3").arg(Full(period.period), 4).arg(Fixed(period.absolute, 4), 18)
                 .arg(Percent(period.relative), 10));
    line(QStringLiteral("  ") + AccuracyVerdict(chosen.accuracy));
    // The star marks the compilation at result.chosen, which is the same one the sections above
    // describe.
    if (result.compilations.size() > 1) {
        line();
        line(QStringLiteral("六、三种分布比较（按总公式平均绝对均方差取优）"));
        for (size_t i = 0; i < result.compilations.size(); ++i) {
            const TCompilation &compilation = result.compilations[i];
            line(QStringLiteral("  %1%2：%3；平均绝对均方差%4 mm/min，平均相对均方差%5")
                     .arg(i == result.chosen ? QStringLiteral("★") : QStringLiteral("  "),
                          DistributionName(compilation.distribution), TotalFormulaQText(compilation.total),
                          Fixed(compilation.accuracy.absolute, 4), Percent(compilation.accuracy.relative)));
        }
    }
    return text;
}

QByteArray CompilationJson(const TCompilationResult &result)
{
    const TAnnualMaxima &sample = result.sample;
    // Serialises one compilation. Its frequency object is keyed by the shared sample's duration
    // minutes, so compilation.frequency must hold one fit per sample duration, in the same order.
    const auto compilationObject = [&](const TCompilation &compilation) {
        QJsonObject root;
        root.insert(QStringLiteral("distribution"), DistributionKey(compilation.distribution));
        QJsonObject frequency;
        for (size_t d = 0; d < sample.durations.size(); ++d) {
            const TFrequencyFit &fit = compilation.frequency[d];
            // JSON object keys are strings, so each duration's minutes become the key, for example
            // "10"; the values keep full double precision.
            frequency.insert(QString::number(sample.durations[d]),
                             QJsonObject{{QStringLiteral("mean"), fit.mean},
                                         {QStringLiteral("cv"), fit.cv},
                                         {QStringLiteral("cs"), fit.cs},
                                         {QStringLiteral("sse"), fit.sse}});
        }
        root.insert(QStringLiteral("frequency"), frequency);
        QJsonArray table;
        for (const TIntensityCell &cell : compilation.table)
            table.append(QJsonArray{cell.period, cell.duration, cell.intensity});
        root.insert(QStringLiteral("table"), table);
        const TTotalFormula &total = compilation.total;
        root.insert(QStringLiteral("total"),
                    QJsonObject{{QStringLiteral("A1"), total.a1},
                                {QStringLiteral("C"), total.c},
                                {QStringLiteral("b"), total.b},
                                {QStringLiteral("n"), total.n},
                                {QStringLiteral("q_A1"), LitresPerHectarePerMillimetrePerMinute * total.a1}});
        QJsonObject single;
        for (const TSingleFormula &formula : compilation.single)
            single.insert(Full(formula.period), QJsonObject{{QStringLiteral("A"), formula.a},
                                                            {QStringLiteral("b"), formula.b},
                                                            {QStringLiteral("n"), formula.n}});
        root.insert(QStringLiteral("single"), single);
        QJsonArray perPeriod;
        for (const TPeriodAccuracy &period : compilation.accuracy.perPeriod)
            perPeriod.append(QJsonObject{{QStringLiteral("P"), period.period},
                                         {QStringLiteral("absolute"), period.absolute},
                                         {QStringLiteral("relative"), period.relative}});
        root.insert(QStringLiteral("accuracy"),
                    QJsonObject{{QStringLiteral("absolute"), compilation.accuracy.absolute},
                                {QStringLiteral("relative"), compilation.accuracy.relative},
                                {QStringLiteral("passes"), compilation.accuracy.passes()},
                                {QStringLiteral("per_period"), perPeriod}});
        return root;
    };

    // The top level is the chosen compilation's object with the sample data added. The candidates
    // array repeats every compilation, the chosen one included.
    QJsonObject root = compilationObject(result.result());
    root.insert(QStringLiteral("years"), qint64(sample.years.size()));
    QJsonObject series;
    for (size_t d = 0; d < sample.durations.size(); ++d) {
        QJsonArray points;
        for (const TAnnualMaximum &maximum : sample.series[d]) {
            // A point is [year, depth], with the start time as a third element when the maximum
            // was extracted from records.
            QJsonArray point{maximum.year, maximum.depth};
            if (maximum.start.isValid())
                point.append(maximum.start.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
            points.append(point);
        }
        series.insert(QString::number(sample.durations[d]), points);
    }
    root.insert(QStringLiteral("sample"), series);
    root.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(sample.warnings));
    if (result.compilations.size() > 1) {
        QJsonArray candidates;
        for (const TCompilation &compilation : result.compilations)
            candidates.append(compilationObject(compilation));
        root.insert(QStringLiteral("candidates"), candidates);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QList<TCompilationSheet> CompilationSheets(const TCompilationResult &result)
{
    const TAnnualMaxima &sample = result.sample;
    const TCompilation &chosen = result.result();
    QList<TCompilationSheet> sheets;

    // Only extracted samples carry start times, so a valid start on the first maximum of the first
    // duration is taken to mean the whole sample was extracted.
    const bool extracted = !sample.series.empty() && !sample.series[0].empty() && sample.series[0][0].start.isValid();
    TCompilationRows sampleRows{{QStringLiteral("年份")}};
    for (const int t : sample.durations) {
        // With extracted samples, each duration's depth column is followed by its start-time
        // column.
        sampleRows[0] << QStringLiteral("%1min(mm)").arg(t);
        if (extracted)
            sampleRows[0] << QStringLiteral("%1min起始时刻").arg(t);
    }
    for (const int year : sample.years) {
        QStringList row{QString::number(year)};
        for (const auto &series : sample.series) {
            // Each year is looked up in each series, so a year missing for a duration leaves its
            // depth and start cells blank instead of shifting later columns.
            const auto found = std::find_if(series.begin(), series.end(), [year](const TAnnualMaximum &m) { return m.year == year; });
            row << (found == series.end() ? QString() : Full(found->depth));
            if (extracted)
                row << (found == series.end() || !found->start.isValid()
                            ? QString()
                            : found->start.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        }
        sampleRows << row;
    }
    sheets.append({QStringLiteral("样本"), sampleRows});

    TCompilationRows frequencyRows{{QStringLiteral("历时t(min)"), QStringLiteral("年数"), QStringLiteral("均值(mm)"),
                                    QStringLiteral("Cv"), QStringLiteral("Cs"), QStringLiteral("离差平方和"),
                                    QStringLiteral("矩法Cv"), QStringLiteral("矩法Cs")}};
    for (size_t d = 0; d < sample.durations.size(); ++d) {
        const TFrequencyFit &fit = chosen.frequency[d];
        // Alongside the fitted Cv and Cs, this sheet also records the moment estimates.
        frequencyRows.append({QString::number(sample.durations[d]), QString::number(fit.sorted.size()), Full(fit.mean),
                              Full(fit.cv), Full(fit.cs), Full(fit.sse), Full(fit.momentCv), Full(fit.momentCs)});
    }
    sheets.append({QStringLiteral("频率分析"), frequencyRows});
    sheets.append({QStringLiteral("暴雨强度表"), CompilationTableRows(chosen)});

    TCompilationRows formulaRows{{QStringLiteral("公式"), QStringLiteral("P(a)"), QStringLiteral("A1或A"),
                                  QStringLiteral("C"), QStringLiteral("b"), QStringLiteral("n"), QStringLiteral("167A1或167A")}};
    // The total formula row leaves P blank, and single-period rows leave C blank; the last column
    // holds the coefficient in q form.
    formulaRows.append({QStringLiteral("总公式"), QString(), Full(chosen.total.a1), Full(chosen.total.c), Full(chosen.total.b),
                        Full(chosen.total.n), Full(LitresPerHectarePerMillimetrePerMinute * chosen.total.a1)});
    for (const TSingleFormula &single : chosen.single)
        formulaRows.append({QStringLiteral("单一重现期"), Full(single.period), Full(single.a), QString(), Full(single.b),
                            Full(single.n), Full(LitresPerHectarePerMillimetrePerMinute * single.a)});
    sheets.append({QStringLiteral("公式"), formulaRows});

    TCompilationRows accuracyRows{{QStringLiteral("P(a)"), QStringLiteral("绝对均方差(mm/min)"), QStringLiteral("相对均方差")}};
    for (const TPeriodAccuracy &period : chosen.accuracy.perPeriod)
        accuracyRows.append({Full(period.period), Full(period.absolute), Full(period.relative)});
    // An average row and then a one-cell verdict row close the accuracy sheet.
    accuracyRows.append({QStringLiteral("平均"), Full(chosen.accuracy.absolute), Full(chosen.accuracy.relative)});
    accuracyRows.append({AccuracyVerdict(chosen.accuracy)});
    sheets.append({QStringLiteral("精度"), accuracyRows});
    return sheets;
}
