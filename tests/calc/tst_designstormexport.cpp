// The design-storm writers: CSV that Excel reads (byte-order mark, quoting,
// CR LF), tab-separated text for the clipboard, and SWMM's [TIMESERIES]
// and [RAINGAGES] block (times to the second, names no two storms share)
// and rain-gauge file with whole-minute times and the model's start lines.

#include "DesignStormExport.h"
#include "OmbrolexError.h"
#include "support/ErrorMessage.h"

#include <QRegularExpression>
#include <QTest>

class TestDesignStormExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void csvCells_data();
    void csvCells();
    void csvFileStartsWithByteOrderMark();
    void tabSeparatedKeepsOneCellPerCell();
    void tableRows();
    void hyetographRows();
    void swmmTimeseries();
    void swmmTimeseriesToTheSecond();
    void swmmNamesTellStormsApart_data();
    void swmmNamesTellStormsApart();
    void swmmRainGaugeFile();
    void swmmRefusesWhatItCannotTime_data();
    void swmmRefusesWhatItCannotTime();
};

namespace {

// A caption whose city and formula are reused across tests; swmmNamesTellStormsApart changes one
// of them at a time.
const TDesignStormCaption Caption{QStringLiteral("广东 深圳(西部)"), QStringLiteral("q=167A/(t+b)^n")};

// A made-up storm of three 5-minute blocks (depths 2, 6, 4 mm).
THyetograph ThreeBlocks(double step = 5)
{
    // The request's duration is three steps to match the three blocks, and its peak position is
    // 0.4. The peak fields set below describe the 6 mm block, which starts at one step.
    THyetograph storm;
    storm.request = {5, 3 * step, step, 0.4};
    storm.peakPosition = 1.0 / 3;
    storm.peakTime = step;
    storm.totalDepth = 12;
    const double depths[] = {2, 6, 4};
    double cumulative = 0;
    // Cumulative depths run 2, 8, 12, so the last one equals totalDepth.
    for (int i = 0; i < 3; ++i) {
        cumulative += depths[i];
        storm.blocks.push_back({i * step, (i + 1) * step, depths[i], cumulative});
    }
    return storm;
}

} // namespace

void TestDesignStormExport::csvCells_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("csv");

    QTest::newRow("plain cell as is") << "P=2" << "P=2";
    // A comma, a quote or a line break forces quotes around the cell; a quote inside is doubled.
    QTest::newRow("comma quoted") << "深圳,西部" << "\"深圳,西部\"";
    QTest::newRow("quote doubled") << "q=\"A\"" << "\"q=\"\"A\"\"\"";
    QTest::newRow("line break quoted") << "a\nb" << "\"a\nb\"";
}

void TestDesignStormExport::csvCells()
{
    QFETCH(QString, cell);
    QFETCH(QString, csv);
    // CsvText ends rows with a bare \n, while CsvFileBytes uses CR LF (see the next test).
    QCOMPARE(CsvText({{cell, QStringLiteral("x")}}), csv + QStringLiteral(",x\n"));
}

void TestDesignStormExport::csvFileStartsWithByteOrderMark()
{
    const QByteArray bytes = CsvFileBytes({{QStringLiteral("历时"), QStringLiteral("P=2")}, {QStringLiteral("5")}});
    // The UTF-8 byte-order mark comes first; the text after it is checked from byte 3.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // A short row such as "5" is written with its one cell, unpadded.
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), QStringLiteral("历时,P=2\r\n5\r\n"));
}

void TestDesignStormExport::tabSeparatedKeepsOneCellPerCell()
{
    // A tab or a CR LF inside a cell each becomes one space, "c\r\nd" giving "c d", so a cell
    // never splits into columns or rows. An empty last cell still leaves its tab.
    QCOMPARE(TabSeparatedText({{QStringLiteral("a\tb"), QStringLiteral("c\r\nd")}, {QStringLiteral("1"), QString()}}),
             QStringLiteral("a b\tc d\n1\t\n"));
}

void TestDesignStormExport::tableRows()
{
    // The intensity stops at 60 minutes, so the 120-minute row of the table has blank cells.
    const TIntensityAt intensityAt = [](double p, double t) -> std::optional<double> {
        if (t > 60)
            return std::nullopt;
        return 100 * p + t;
    };
    // For P=2 and t=5 this gives 100·2+5 = 205, and for P=10 it gives 1005, both printed to three
    // decimals.
    const TIntensityTable table = BuildIntensityTable(intensityAt, {2, 10}, {5, 120}, TIntensityUnit::LitresPerSecondHectare);
    const TTextRows rows = CaptionedIntensityTableRows(table, Caption);
    // Title, formula, unit, column headings, then one row per duration.
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0], (QStringList{QStringLiteral("暴雨强度表"), Caption.city}));
    QCOMPARE(rows[1], (QStringList{QStringLiteral("公式"), Caption.formula}));
    QVERIFY(rows[2].join(QString()).contains(QStringLiteral("q (L/s·ha)")));
    QCOMPARE(rows[3], (QStringList{QStringLiteral("历时t(min)"), QStringLiteral("P=2"), QStringLiteral("P=10")}));
    QCOMPARE(rows[4], (QStringList{QStringLiteral("5"), QStringLiteral("205.000"), QStringLiteral("1005.000")}));
    QCOMPARE(rows[5], (QStringList{QStringLiteral("120"), QString(), QString()}));
}

void TestDesignStormExport::hyetographRows()
{
    const TTextRows rows = HyetographRows(ThreeBlocks());
    QCOMPARE(rows.size(), 4);
    // Each block row has five columns, and a header row comes before the three blocks.
    QCOMPARE(rows[0].size(), 5);
    // The second block: 6 mm over 5 minutes is 6·60/5 = 72 mm/h, and the cumulative depth is 2+6 =
    // 8.
    QCOMPARE(rows[2], (QStringList{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("6.000"),
                                   QStringLiteral("72.000"), QStringLiteral("8.000")}));
}

void TestDesignStormExport::swmmTimeseries()
{
    // Steps of 30 minutes, so the times fall on whole minutes.
    const QString text = SwmmTimeseries(ThreeBlocks(30), Caption);
    const TSwmmStorm names = SwmmStormNames(ThreeBlocks(30), Caption);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList sections;
    QStringList gauges;
    QStringList times;
    QStringList values;
    // A series line is the name, a time h:mm with optional seconds, and a value with exactly three
    // decimals.
    static const QRegularExpression entry(QStringLiteral("^(\\S+) +(\\d+:[0-5]\\d(?::[0-5]\\d)?) +(\\d+\\.\\d{3})$"));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            sections.append(line);
        } else if (sections.last() == QLatin1String("[RAINGAGES]")) {
            gauges.append(line);
        } else {
            const QRegularExpressionMatch match = entry.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            QCOMPARE(match.captured(1), names.seriesName);
            times.append(match.captured(2));
            values.append(match.captured(3));
        }
    }
    QCOMPARE(sections, (QStringList{"[RAINGAGES]", "[TIMESERIES]"}));
    // The gauge records at Δt: another interval is an error or a wrong depth in SWMM.
    QCOMPARE(gauges, QStringList{names.gaugeName + " INTENSITY 0:30 1.0 TIMESERIES " + names.seriesName});
    // One point at each block start plus a closing point at the end of the storm.
    QCOMPARE(times, (QStringList{"0:00", "0:30", "1:00", "1:30"}));
    // Depths over 30 minutes become mm/h: 2→4, 6→12, 4→8. The closing point is 0.
    QCOMPARE(values, (QStringList{"4.000", "12.000", "8.000", "0.000"}));
}

void TestDesignStormExport::swmmTimeseriesToTheSecond()
{
    const QString text = SwmmTimeseries(ThreeBlocks(0.5), Caption);
    const TSwmmStorm names = SwmmStormNames(ThreeBlocks(0.5), Caption);
    // A step of 0.5 minute needs seconds in the time, so the interval reads 0:00:30.
    QCOMPARE(names.interval, QStringLiteral("0:00:30"));
    QVERIFY2(text.contains(names.seriesName + QStringLiteral(" 0:00:30   ")), qPrintable(text));
    // Three half-minute blocks end at 1.5 minutes, so the closing zero sits at 0:01:30.
    QVERIFY2(QRegularExpression(QRegularExpression::escape(names.seriesName) + QStringLiteral(" 0:01:30 +0.000\n"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
}

void TestDesignStormExport::swmmNamesTellStormsApart_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("peak");

    QTest::newRow("another city, same P and T") << QStringLiteral("湖北 武汉") << Caption.formula << 30.0 << 0.4;
    QTest::newRow("another formula of the city") << Caption.city << QStringLiteral("i=A/(t+b)^n") << 30.0 << 0.4;
    QTest::newRow("another step") << Caption.city << Caption.formula << 15.0 << 0.4;
    QTest::newRow("another peak") << Caption.city << Caption.formula << 30.0 << 0.5;
}

void TestDesignStormExport::swmmNamesTellStormsApart()
{
    QFETCH(QString, city);
    QFETCH(QString, formula);
    QFETCH(double, step);
    QFETCH(double, peak);

    THyetograph other = ThreeBlocks(step);
    // ThreeBlocks(30) lasts 90 minutes. Fixing the other storm at 90 too makes the step row differ
    // in the step alone.
    other.request.duration = 90;
    other.request.peakPosition = peak;
    const TSwmmStorm mine = SwmmStormNames(ThreeBlocks(30), Caption);
    const TSwmmStorm theirs = SwmmStormNames(other, {city, formula});
    QVERIFY(mine.seriesName != theirs.seriesName);
    QVERIFY(mine.gaugeName != theirs.gaugeName);
    // Names are 1 to 63 characters of ASCII letters, digits, underscores and dots.
    static const QRegularExpression swmmName(QStringLiteral("^[A-Za-z0-9_.]{1,63}$"));
    for (const QString &name : {mine.seriesName, mine.gaugeName, theirs.seriesName, theirs.gaugeName})
        QVERIFY2(swmmName.match(name).hasMatch(), qPrintable(name));
}

void TestDesignStormExport::swmmRainGaugeFile()
{
    const QString text = SwmmRainGaugeFile(ThreeBlocks(30), Caption, QDateTime(QDate(2024, 6, 1), QTime(8, 0)),
                                           QStringLiteral("storm.dat"));
    const TSwmmStorm names = SwmmStormNames(ThreeBlocks(30), Caption);
    QStringList comments;
    QStringList readings;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        (line.startsWith(QLatin1Char(';')) ? comments : readings).append(line);
    // One reading per block start, at 08:00, 08:30 and 09:00 with the same mm/h values as the
    // series. Unlike the series, there is no closing zero reading.
    QCOMPARE(readings, (QStringList{names.gaugeName + " 2024 06 01 08 00 4.000",
                                    names.gaugeName + " 2024 06 01 08 30 12.000",
                                    names.gaugeName + " 2024 06 01 09 00 8.000"}));
    // The model's lines that read the file right: its start and the gauge.
    QVERIFY(comments.contains(QStringLiteral(";START_DATE           06/01/2024")));
    QVERIFY(comments.contains(QStringLiteral(";START_TIME           08:00:00")));
    // The gauge line names the file in quotes and gives the depths in MM.
    QVERIFY(comments.contains(";" + names.gaugeName + " INTENSITY 0:30 1.0 FILE \"storm.dat\" " + names.gaugeName + " MM"));
    // Readings first: SWMM looks for one in the first five lines only.
    QVERIFY(text.startsWith(names.gaugeName + " 2024"));
}

void TestDesignStormExport::swmmRefusesWhatItCannotTime_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("rainGaugeFile");
    QTest::addColumn<QString>("message");

    // 0.01 minute is 0.6 s, not a whole second, so even the timeseries refuses it.
    QTest::newRow("a series edge inside a second")
        << 0.01 << false << QStringLiteral("SWMM的时间以整秒计，时段边界0.01分钟不是整秒，请改用整秒的时间步长");
    // Half-minute steps suit the timeseries (see swmmTimeseriesToTheSecond) but not the rain-gauge
    // file, which needs whole minutes.
    QTest::newRow("a rain file's half-minute steps")
        << 0.5 << true
        << QStringLiteral("SWMM雨量计文件的时间以整分钟计，时段边界0.5分钟不是整分钟；请改用整分钟的时间步长，或导出SWMM时间序列");
}

void TestDesignStormExport::swmmRefusesWhatItCannotTime()
{
    QFETCH(double, step);
    QFETCH(bool, rainGaugeFile);
    QFETCH(QString, message);

    const THyetograph storm = ThreeBlocks(step);
    // Only the writer the row names is called; the check is on the message it fails with.
    QCOMPARE(ErrorMessageOf([&] {
                 if (rainGaugeFile)
                     SwmmRainGaugeFile(storm, Caption, QDateTime(QDate(2024, 6, 1), QTime(0, 0)), QStringLiteral("a.dat"));
                 else
                     SwmmTimeseries(storm, Caption);
             }),
             message);
}

QTEST_GUILESS_MAIN(TestDesignStormExport)
#include "tst_designstormexport.moc"
