// Annual maxima extracted from minute records by the sliding window, on a
// small hand-made record whose every maximum is worked out below, and the
// lines a record file cannot have.

#include "AnnualMaxima.h"
#include "MinuteRecords.h"
#include "OmbrolexError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMinuteRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slidingWindow();
    void missingShare();
    void refused_data();
    void refused();
    void cancelled();

private:
    QString write(const QByteArray &bytes);
    QTemporaryDir m_dir;
    int m_files = 0;
};

QString TestMinuteRecords::write(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(u"records%1.csv"_s.arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void TestMinuteRecords::slidingWindow()
{
    // Durations 2 and 60 min.
    // 2019: 2 at 10:00 and 4 at 10:03 (10:01, 10:02 not listed: dry):
    //   2 min: the window from 10:03 holds 4; 60 min: 10:00–10:59 holds 6.
    // 2020: 3 at 23:59 on 10 August and 3 at 00:00 next day: 2 min = 6 from
    //   23:59, across midnight. Then 5 at 23:58 and 23:59 on 31 December and
    //   5 at 00:00 and 00:01 on 1 January: the 60-min window from 23:58 holds
    //   20 and belongs to 2020, where its first rain fell.
    // 2021: its own storm, 9 at 12:00 and 12:01: 2 min = 18, 60 min = 18; the
    //   New Year storm's tail (10 from 00:00) is no 2021 maximum, and the
    //   storm's 20 is not counted again.
    // 2022: no line at all: left out. 2023: 1 at 08:00: 1 and 1.
    const QByteArray records = "时间,雨量(mm)\n"
                               "2019-06-01 10:00,2\n"
                               "2019-06-01 10:03,4\n"
                               "2020-08-10 23:59,3\n"
                               "2020-08-11 00:00,3\n"
                               "2020-08-11 00:01,0\n"
                               "2020-12-31 23:58,5\n"
                               "2020-12-31 23:59,5\n"
                               "2021-01-01 00:00,5\n"
                               "2021-01-01 00:01,5\n"
                               "2021-07-01 12:00,9\n"
                               "2021-07-01 12:01,9\n"
                               "2023-03-01 08:00,1\n";
    const QString path = write(records);
    TRecordExtractionOptions options;
    options.durations = {60, 2};
    TAnnualMaxima sample;
    QVERIFY(ExtractAnnualMaxima(path, options, sample));
    QCOMPARE(sample.durations, (std::vector<int>{2, 60}));
    QCOMPARE(sample.years, (std::vector<int>{2019, 2020, 2021, 2023}));
    QCOMPARE(sample.depths(0), (std::vector<double>{4, 10, 18, 1}));
    QCOMPARE(sample.depths(1), (std::vector<double>{6, 20, 18, 1}));
    QCOMPARE(sample.leftOutYears, QStringList{u"2022年（无记录）"_s});
    QCOMPARE(sample.warnings, QStringList{u"已剔除：2022年（无记录）。"_s});

    const auto start = [](const TAnnualMaximum &maximum) { return maximum.start.toString(u"yyyy-MM-dd HH:mm"_s); };
    QCOMPARE(start(sample.series[0][0]), u"2019-06-01 10:03"_s);
    // 2020's 2-min maximum: 10 from 23:58 on 31 December, larger than the
    // 6 across midnight in August.
    QCOMPARE(start(sample.series[0][1]), u"2020-12-31 23:58"_s);
    QCOMPARE(start(sample.series[1][1]), u"2020-12-31 23:58"_s);
    QCOMPARE(start(sample.series[1][2]), u"2021-07-01 12:00"_s);
}

void TestMinuteRecords::missingShare()
{
    // 2019 lists every minute of its last day only (1440 of 525600, 99.7 %
    // missing); 2020 every minute of the year.
    QByteArray records;
    QDateTime at(QDate(2019, 12, 31), QTime(0, 0), Qt::UTC);
    const QDateTime end(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    for (; at < end; at = at.addSecs(60))
        records += at.toString(u"yyyy-MM-dd HH:mm"_s).toLatin1() + (at.time() == QTime(12, 0) ? ",1.5\n" : ",0\n");
    const QString path = write(records);
    TRecordExtractionOptions options;
    options.durations = {5};
    TAnnualMaxima sample;
    QVERIFY(ExtractAnnualMaxima(path, options, sample));
    QCOMPARE(sample.years, (std::vector<int>{2019, 2020}));
    options.maxMissingShare = 0.5;
    QVERIFY(ExtractAnnualMaxima(path, options, sample));
    QCOMPARE(sample.years, std::vector<int>{2020});
    QCOMPARE(sample.leftOutYears, QStringList{u"2019年（缺测99.7%）"_s});
    QCOMPARE(sample.depths(0), std::vector<double>{1.5});
}

void TestMinuteRecords::refused_data()
{
    QTest::addColumn<QByteArray>("records");
    QTest::addColumn<QString>("reason");
    QTest::newRow("time") << QByteArray("时间,雨量\n2020-01-01 10:00,1\n2020-13-01 10:00,1\n")
                          << u"第3行：时间“2020-13-01 10:00”不是“YYYY-MM-DD HH:MM”。"_s;
    QTest::newRow("not a number") << QByteArray("2020-01-01 10:00,1\n2020-01-01 10:01,abc\n")
                                  << u"第2行：雨量“abc”不是数值。"_s;
    QTest::newRow("negative") << QByteArray("2020-01-01 10:00,-0.5\n") << u"第1行：雨量-0.5 mm为负值。"_s;
    QTest::newRow("duplicate minute") << QByteArray("2020-01-01 10:00,1\r\n2020-01-01 10:00,2\r\n")
                                      << u"第2行：时间2020-01-01 10:00重复。"_s;
    QTest::newRow("out of order") << QByteArray("2020-01-01 10:05,1\n2020-01-01 10:00,2\n")
                                  << u"第2行：时间2020-01-01 10:00早于上一行，记录须按时间先后排列。"_s;
    QTest::newRow("no depth") << QByteArray("2020-01-01 10:05\n") << u"第1行：缺少雨量列（“时间,雨量(mm)”）。"_s;
}

void TestMinuteRecords::refused()
{
    QFETCH(QByteArray, records);
    QFETCH(QString, reason);
    const QString path = write(records);
    TRecordExtractionOptions options;
    TAnnualMaxima sample;
    try {
        ExtractAnnualMaxima(path, options, sample);
        QFAIL("accepted");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), u"分钟雨量文件“%1”%2"_s.arg(QDir::toNativeSeparators(path), reason));
    }
}

void TestMinuteRecords::cancelled()
{
    const QString path = write("2020-01-01 10:00,1\n");
    TRecordExtractionOptions options;
    options.progress = [](qint64, qint64) { return false; };
    TAnnualMaxima sample;
    QVERIFY(!ExtractAnnualMaxima(path, options, sample));
}

QTEST_GUILESS_MAIN(TestMinuteRecords)
#include "tst_minuterecords.moc"
