// Suggested file names cut to the 255 bytes file systems take, by whole
// characters.

#include "FileNameLength.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestFileNameLength : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitted_data();
    void fitted();
};

void TestFileNameLength::fitted_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("expected");

    const QString han = u"暴"_s; // three bytes
    const QString extension = u"𠀀"_s; // four bytes, two UTF-16 units
    QTest::newRow("a short name stays") << u"暴雨强度公式(北京-北京-公式一)"_s << u"暴雨强度公式(北京-北京-公式一)"_s;
    // 251 bytes plus the 4 bytes of ".png" is exactly 255, the largest length allowed.
    QTest::newRow("exactly 255 bytes stays") << QString(251, u'a') << QString(251, u'a');
    // 100 copies make 300 bytes. 83 copies make 249, which is 253 with ".png", while 84 copies
    // would give 256.
    QTest::newRow("Chinese cut after the last character that fits")
        << han.repeated(100) << han.repeated(83);
    // "A" plus 62 four-byte characters is 249 bytes, or 253 with ".png". A 63rd would make 257,
    // and cutting by UTF-16 units could split its surrogate pair.
    QTest::newRow("a character outside the BMP is never halved")
        << u"A"_s + extension.repeated(70) << u"A"_s + extension.repeated(62);
}

void TestFileNameLength::fitted()
{
    QFETCH(QString, stem);
    QFETCH(QString, expected);
    const QString name = FitFileName(stem, u".png"_s);
    QCOMPARE(name, expected + u".png"_s);
    QVERIFY(name.toUtf8().size() <= 255);
}

QTEST_GUILESS_MAIN(TestFileNameLength)
#include "tst_filenamelength.moc"
