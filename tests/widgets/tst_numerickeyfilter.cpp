// The input boxes' key filter: typed keys that could change a number's value
// reach the box for the recalculation to check; they are never dropped.

#include "NumericKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

class TestNumericKeyFilter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedText_data();
    void typedText();
};

void TestNumericKeyFilter::typedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("boxText");

    QTest::newRow("decimal point") << "2.5" << "2.5";
    QTest::newRow("comma is kept, not dropped into 25") << "2,5" << "2,5";
    QTest::newRow("full-width comma") << "2，5" << "2，5";
    QTest::newRow("ideographic full stop") << "2。5" << "2。5";
    QTest::newRow("minus sign") << "-2" << "-2";
    QTest::newRow("exponent") << "1e5" << "1e5";
    QTest::newRow("other letters are dropped") << "2a5" << "25";
    QTest::newRow("blank is kept, not joining 2 and 5") << "2 5" << "2 5";
}

void TestNumericKeyFilter::typedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, boxText);
    QLineEdit box;
    box.installEventFilter(new TNumericKeyFilter(&box));
    box.show();
    // Typed one key at a time, as a keyboard or an input method sends it
    // (QTest's key clicks take Latin-1 only).
    for (const QChar ch : std::as_const(typed)) {
        const int key = ch.unicode() < 128 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(&box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(&box, &release);
    }
    QCOMPARE(box.text(), boxText);
}

QTEST_MAIN(TestNumericKeyFilter)
#include "tst_numerickeyfilter.moc"
