// What the report memo shows of a report: long lines cut with a note.

#include "MemoText.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMemoText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shown_data();
    void shown();
};

void TestMemoText::shown_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("expected");

    // The rows are built from the limit itself, so they hold for whatever MaxLineLength is.
    const qsizetype max = MemoText::MaxLineLength;
    const QString longest(max, u'q');
    const QString tooLong(max + 1, u'q');
    // The note names the line's full length, max + 1, and the length shown, max.
    const QString note = u"……（此行共%1个字符，只显示前%2个）"_s.arg(max + 1).arg(max);
    QTest::newRow("an ordinary report is shown as it is") << u"q=1\r\nQ=2\r\n"_s << u"q=1\r\nQ=2\r\n"_s;
    QTest::newRow("a line of the longest length is shown whole") << longest + u"\r\n"_s << longest + u"\r\n"_s;
    // Only the long line changes: its first max characters, then the note, then its own CRLF; the
    // lines around it stay as they were.
    QTest::newRow("a longer line is cut with a note, its line end kept")
        << u"公式：\r\n"_s + tooLong + u"\r\nq=1\r\n"_s << u"公式：\r\n"_s + longest + note + u"\r\nq=1\r\n"_s;
    // With no line end, the note simply ends the text.
    QTest::newRow("a long last line without a line end") << tooLong << longest + note;
}

void TestMemoText::shown()
{
    QFETCH(QString, report);
    QFETCH(QString, expected);
    QCOMPARE(MemoText::of(report), expected);
}

QTEST_GUILESS_MAIN(TestMemoText)
#include "tst_memotext.moc"
