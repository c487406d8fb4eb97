// Reading a table of annual maxima: the encodings and header forms a
// station's table comes in, and every value the method cannot use refused
// with its line and column.

#include "AnnualMaxima.h"
#include "OmbrolexError.h"

#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// n years from 2000 with depths growing with duration.
QString Table(const QString &header, int years)
{
    // Builds a header line and then one row per year, with depths that rise by 0.5 mm a year and
    // with the second duration 4 mm above the first. For example, years = 3 gives the rows
    // 2000,5,9, 2001,5.5,9.5 and 2002,6,10, which are the depths the checks in encodingsAndHeaders
    // expect.
    QString text = header + u'\n';
    for (int y = 0; y < years; ++y)
        text += u"%1,%2,%3\n"_s.arg(2000 + y).arg(5 + y * 0.5).arg(9 + y * 0.5);
    return text;
}

} // namespace

class TestAnnualMaxima : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodingsAndHeaders_data();
    void encodingsAndHeaders();
    void refused_data();
    void refused();
    void emptyCellShortensItsDuration();
    void yearsChecked_data();
    void yearsChecked();
};

void TestAnnualMaxima::encodingsAndHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The same three-year table goes into every row, so each encoding and header form must parse
    // to one sample. The Chinese header is what makes the UTF-8 bytes and the GBK bytes differ.
    const QString chinese = Table(u"年份,5分钟,10分钟"_s, 3);
    QTest::newRow("UTF-8") << chinese.toUtf8();
    // These three bytes are the UTF-8 byte order mark; the test expects it to be dropped before
    // the header is read.
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF" + chinese.toUtf8());
    QStringEncoder gbk("GBK");
    QTest::newRow("GBK") << QByteArray(gbk(chinese));
    QTest::newRow("minutes as numbers, year in English") << Table(u"year,5,10"_s, 3).toUtf8();
    // Quoted cells, "5min", "10 MIN" with a space and upper case, and CRLF line ends must all
    // still read as durations 5 and 10.
    QTest::newRow("min, quoted, CRLF") << Table(u"\"Year\",\"5min\",10 MIN"_s, 3).replace(u"\n"_s, u"\r\n"_s).toUtf8();
}

void TestAnnualMaxima::encodingsAndHeaders()
{
    QFETCH(QByteArray, bytes);
    const TAnnualMaxima sample = ParseAnnualMaxima(bytes);
    QCOMPARE(sample.durations, (std::vector<int>{5, 10}));
    QCOMPARE(sample.years, (std::vector<int>{2000, 2001, 2002}));
    QCOMPARE(sample.depths(0), (std::vector<double>{5, 5.5, 6}));
    QCOMPARE(sample.depths(1), (std::vector<double>{9, 9.5, 10}));
    QVERIFY(sample.warnings.isEmpty());
}

void TestAnnualMaxima::refused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // The header counts as row 1, so the first data line is row 2, and a message names the column
    // only when one cell is at fault.
    QTest::newRow("no duration column") << u"年份,站名,备注\n2000,甲,乙\n"_s
                                        << u"第1行：表头中没有历时列（如5、5min、5分钟）；未知的列：第2列“站名”，第3列“备注”。"_s;
    QTest::newRow("no year column") << u"5,10\n1,2\n"_s << u"第1行：表头中没有年份列（年份、年或year）；表头为“5，10”。"_s;
    QTest::newRow("not a number") << u"年份,5,10\n2000,5,9\n2001,五,9\n"_s << u"第3行第2列：“五”不是数值。"_s;
    QTest::newRow("negative") << u"年份,5,10\n2000,5,-9\n"_s << u"第2行第3列：雨量-9 mm为负值。"_s;
    QTest::newRow("year twice") << u"年份,5,10\n2000,5,9\n2001,5,9\n2000,6,9\n"_s
                                << u"第4行第1列：2000年重复（第2行已有）。"_s;
    // The header lists 10 before 5, so depths are compared by duration and not by column order:
    // the 2001 row's 4.5 mm at 10 min falls below its 5 mm at 5 min.
    QTest::newRow("depth falls with duration")
        << u"年份,10,5\n2000,9,5\n2001,4.5,5\n"_s
        << u"第3行第2列：2001年10分钟雨量4.5 mm小于5分钟的5 mm，年最大值不会随历时减小。"_s;
    QTest::newRow("not a year") << u"年份,5\n20x0,5\n"_s << u"第2行第1列：年份“20x0”不是四位数的年份。"_s;
}

void TestAnnualMaxima::refused()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Any return from the parse fails the row; only an OmbrolexError with exactly the expected
    // message passes.
    try {
        ParseAnnualMaxima(text.toUtf8());
        QFAIL("accepted");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestAnnualMaxima::emptyCellShortensItsDuration()
{
    QString text = Table(u"年份,5,10"_s, 30);
    // This blanks the 2003 5-minute cell (5 + 3 × 0.5 = 6.5), so only that duration loses a year.
    text.replace(u"2003,6.5,"_s, u"2003,,"_s);
    TAnnualMaxima sample = ParseAnnualMaxima(text.toUtf8());
    QCOMPARE(sample.series[0].size(), size_t(29));
    QCOMPARE(sample.series[1].size(), size_t(30));
    CheckSampleYears(sample);
    QCOMPARE(sample.warnings, QStringList{u"5分钟历时缺1年，按29年计算。"_s});
}

void TestAnnualMaxima::yearsChecked_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("warnings");
    // The boundaries sit at 20 and 30 years: 19 throws, 20 passes with a warning, and 30 passes
    // with no warning.
    QTest::newRow("19 years refused") << 19 << u"5分钟历时只有19年资料，编制公式至少需要20年。"_s << QStringList();
    QTest::newRow("20 years warned") << 20 << QString() << QStringList{u"资料只有20年，GB 50014要求不少于30年。"_s};
    QTest::newRow("30 years") << 30 << QString() << QStringList();
}

void TestAnnualMaxima::yearsChecked()
{
    QFETCH(int, years);
    QFETCH(QString, error);
    QFETCH(QStringList, warnings);
    TAnnualMaxima sample = ParseAnnualMaxima(Table(u"年份,5,10"_s, years).toUtf8());
    // If CheckSampleYears throws, the row must have expected that message; if it returns, the row
    // must have expected no error, and the warnings are compared only then.
    try {
        CheckSampleYears(sample);
        QVERIFY(error.isEmpty());
        QCOMPARE(sample.warnings, warnings);
    } catch (const OmbrolexError &e) {
        QCOMPARE(e.message(), error);
    }
}

QTEST_GUILESS_MAIN(TestAnnualMaxima)
#include "tst_annualmaxima.moc"
