// The report box replaces only what changed: whatever the step from one
// report to the next, it then holds exactly what a fresh box given the new
// report holds, and a step that changes one number leaves the other lines'
// layout alone.

#include "ReportMemo.h"

#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

class TestReportMemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsExactlyTheNewReport_data();
    void holdsExactlyTheNewReport();
    void textSetOtherwiseIsReplacedWhole();
    void oneNumberRelaysOneLine_data();
    void oneNumberRelaysOneLine();
};

namespace {

const QString Report = u"暴雨强度公式：q=2001(1+0.811lgP)/(t+8)^0.711\n"
                       u"重现期P=2年\n降雨历时t=10分钟\n\n暴雨强度q=279.13 L/(s·ha)\n流量Q=0.28 m³/s"_s;

QString FreshBoxText(const QString &report)
{
    QPlainTextEdit fresh;
    fresh.setPlainText(report);
    return fresh.toPlainText();
}

} // namespace

void TestReportMemo::holdsExactlyTheNewReport_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QString changedNumber = Report;
    changedNumber.replace(u"279.13"_s, u"281.5"_s);
    QString moreLines = Report;
    moreLines.replace(u"\n\n"_s, u"\n区间变量计算：n=0.711\nb=8\n\n"_s);
    QTest::newRow("one number") << Report << changedNumber;
    QTest::newRow("the same report") << Report << Report;
    QTest::newRow("lines added in the middle") << Report << moreLines;
    QTest::newRow("lines taken out of the middle") << moreLines << Report;
    QTest::newRow("from nothing") << QString() << Report;
    QTest::newRow("to nothing") << Report << QString();
    QTest::newRow("a line break ends where one began") << u"a\nb"_s << u"a\n\nb"_s;
    QTest::newRow("repeated characters across the change") << u"11\n11"_s << u"11\n1\n11"_s;
    QTest::newRow("only the last line") << Report << Report + u"\n"_s;
    QTest::newRow("only the first character") << u"q=1\nQ=2"_s << u"Q=1\nQ=2"_s;
    QTest::newRow("carriage returns kept as a fresh box keeps them") << u"a\r\nb"_s << u"a\r\nc\r\n"_s;
}

void TestReportMemo::holdsExactlyTheNewReport()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    TReportMemo memo;
    memo.showReport(u"first report\nof another city"_s);
    memo.showReport(before);
    QCOMPARE(memo.toPlainText(), FreshBoxText(before));
    memo.showReport(after);
    QCOMPARE(memo.toPlainText(), FreshBoxText(after));
    QCOMPARE(memo.document()->blockCount(), FreshBoxText(after).count(u'\n') + 1);
}

void TestReportMemo::textSetOtherwiseIsReplacedWhole()
{
    // Text of the same length put there by other means must not be taken
    // for the report last shown.
    TReportMemo memo;
    memo.showReport(u"q=279.13"_s);
    memo.setPlainText(u"Q=000000"_s);
    memo.showReport(u"q=279.14"_s);
    QCOMPARE(memo.toPlainText(), u"q=279.14"_s);
    memo.clear();
    memo.showReport(u"q=279.14"_s);
    QCOMPARE(memo.toPlainText(), u"q=279.14"_s);
}

void TestReportMemo::oneNumberRelaysOneLine_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("line feeds") << u"\n"_s;
    QTest::newRow("carriage return and line feed, as the report writes them") << u"\r\n"_s;
}

void TestReportMemo::oneNumberRelaysOneLine()
{
    QFETCH(QString, lineEnd);
    const QString report = QString(Report).replace(u"\n"_s, lineEnd);
    // The layout lays out again the blocks a change spans, no more.
    TReportMemo memo;
    memo.showReport(report);
    QList<QList<int>> changes;
    connect(memo.document(), &QTextDocument::contentsChange, this,
            [&changes](int position, int removed, int added) { changes << QList<int>{position, removed, added}; });
    QString changed = report;
    changed.replace(u"279.13"_s, u"281.50"_s);
    memo.showReport(changed);
    QCOMPARE(memo.toPlainText(), FreshBoxText(changed));
    QCOMPARE(changes.size(), 1);
    const int position = changes.first().at(0);
    const QTextBlock block = memo.document()->findBlock(position);
    QVERIFY(block.text().startsWith(u"暴雨强度q="_s));
    QVERIFY(position + changes.first().at(2) <= block.position() + block.length());
}

QTEST_MAIN(TestReportMemo)
#include "tst_reportmemo.moc"
