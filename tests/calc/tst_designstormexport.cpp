// The design-storm writers: CSV that Excel reads (byte-order mark, quoting,
// CR LF), tab-separated text for the clipboard, and SWMM's [TIMESERIES]
// block and rain-gauge file with whole-minute times.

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
    void swmmRainGaugeFile();
    void swmmRefusesPartMinutes();
};

namespace {

const TDesignStormCaption Caption{QStringLiteral("广东 深圳(西部)"), QStringLiteral("q=167A/(t+b)^n")};

// A made-up storm of three 5-minute blocks (depths 2, 6, 4 mm).
THyetograph ThreeBlocks(double step = 5)
{
    THyetograph storm;
    storm.request = {5, 3 * step, step, 0.4};
    storm.peakPosition = 1.0 / 3;
    storm.peakTime = step;
    storm.totalDepth = 12;
    const double depths[] = {2, 6, 4};
    double cumulative = 0;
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
    QTest::newRow("comma quoted") << "深圳,西部" << "\"深圳,西部\"";
    QTest::newRow("quote doubled") << "q=\"A\"" << "\"q=\"\"A\"\"\"";
    QTest::newRow("line break quoted") << "a\nb" << "\"a\nb\"";
}

void TestDesignStormExport::csvCells()
{
    QFETCH(QString, cell);
    QFETCH(QString, csv);
    QCOMPARE(CsvText({{cell, QStringLiteral("x")}}), csv + QStringLiteral(",x\n"));
}

void TestDesignStormExport::csvFileStartsWithByteOrderMark()
{
    const QByteArray bytes = CsvFileBytes({{QStringLiteral("历时"), QStringLiteral("P=2")}, {QStringLiteral("5")}});
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), QStringLiteral("历时,P=2\r\n5\r\n"));
}

void TestDesignStormExport::tabSeparatedKeepsOneCellPerCell()
{
    QCOMPARE(TabSeparatedText({{QStringLiteral("a\tb"), QStringLiteral("c\r\nd")}, {QStringLiteral("1"), QString()}}),
             QStringLiteral("a b\tc d\n1\t\n"));
}

void TestDesignStormExport::tableRows()
{
    const TIntensityAt intensityAt = [](double p, double t) -> std::optional<double> {
        if (t > 60)
            return std::nullopt;
        return 100 * p + t;
    };
    const TIntensityTable table = BuildIntensityTable(intensityAt, {2, 10}, {5, 120}, TIntensityUnit::LitresPerSecondHectare);
    const TTextRows rows = CaptionedIntensityTableRows(table, Caption);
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
    QCOMPARE(rows[0].size(), 5);
    QCOMPARE(rows[2], (QStringList{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("6.000"),
                                   QStringLiteral("72.000"), QStringLiteral("8.000")}));
}

void TestDesignStormExport::swmmTimeseries()
{
    const QString text = SwmmTimeseries(ThreeBlocks(30), QStringLiteral("Chicago_P5_T90"), Caption);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("[TIMESERIES]"));
    static const QRegularExpression entry(QStringLiteral("^(\\S+) +(\\d+):([0-5]\\d) +(\\d+\\.\\d{3})$"));
    QStringList times;
    QStringList values;
    for (const QString &line : lines.mid(1)) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QCOMPARE(match.captured(1), QStringLiteral("Chicago_P5_T90"));
        times.append(match.captured(2) + QLatin1Char(':') + match.captured(3));
        values.append(match.captured(4));
    }
    QCOMPARE(times, (QStringList{"0:00", "0:30", "1:00", "1:30"}));
    QCOMPARE(values, (QStringList{"4.000", "12.000", "8.000", "0.000"}));
}

void TestDesignStormExport::swmmRainGaugeFile()
{
    const QString text = SwmmRainGaugeFile(ThreeBlocks(30), QStringLiteral("RG1"));
    QCOMPARE(text, QStringLiteral("RG1 2000 01 01 00 00 4.000\n"
                                  "RG1 2000 01 01 00 30 12.000\n"
                                  "RG1 2000 01 01 01 00 8.000\n"));
}

void TestDesignStormExport::swmmRefusesPartMinutes()
{
    QCOMPARE(ErrorMessageOf([&] { SwmmTimeseries(ThreeBlocks(0.5), QStringLiteral("S"), Caption); }), QStringLiteral("SWMM的时间以整分钟计，时段边界0.5分钟不是整分钟，请改用整分钟的时间步长"));
}

QTEST_GUILESS_MAIN(TestDesignStormExport)
#include "tst_designstormexport.moc"
