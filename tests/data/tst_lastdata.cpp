// The last-used state in options.ini: read and written whole, written in part
// against a baseline, and two programs saving at the same moment.

#include "LastDataWriter.h"

#include "LastData.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A user's saved state, by hand, with a comment the program must keep.
const QString SavedFile = u"; 我的设置\r\n[LASTDATA]\r\n省=湖北\r\n市=武汉\r\n公式编号=2\r\n重现期=5\r\n降雨历时=20\r\n"
                          u"流量校正系数=1.2\r\n汇水面积=800\r\n综合径流系数=0.7\r\n[OPTIONS]\r\n显示适用范围图示=1\r\n"_s;

TLastData savedState()
{
    TLastData state;
    state.province = u"湖北"_s;
    state.city = u"武汉"_s;
    state.formulaIndex = 2;
    state.inputs = {u"5"_s, u"20"_s, u"1.2"_s, u"800"_s, u"0.7"_s};
    return state;
}

// What start-up left on screen when it could not restore the state.
TLastData defaultsOnScreen()
{
    TLastData state;
    state.province = u"北京"_s;
    state.city = u"北京"_s;
    state.formulaIndex = 0;
    state.inputs = {u"2"_s, u"10"_s, u"1"_s, u"500"_s, u"0.65"_s};
    return state;
}

} // namespace

class TestLastData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheSavedState();
    void missingFileReadsDefaults();
    void writtenAgainstBaseline_data();
    void writtenAgainstBaseline();
    void twoProgramsSavingAtOnceLeaveOneWholeState();
    void windowPlaceRoundTrips_data();
    void windowPlaceRoundTrips();
};

void TestLastData::readsTheSavedState()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    putFile(path, gbk(SavedFile));
    QCOMPARE(TLastData::read(path), savedState());
}

void TestLastData::missingFileReadsDefaults()
{
    QTemporaryDir folder;
    TLastData expected;
    expected.formulaIndex = 0;
    QCOMPARE(TLastData::read(folder.filePath(u"options.ini"_s)), expected);
}

void TestLastData::writtenAgainstBaseline_data()
{
    QTest::addColumn<QString>("change"); // what the user changed after start-up
    QTest::addColumn<QString>("expected"); // the file afterwards; empty: as it was

    QTest::newRow("nothing changed: file left byte for byte") << QString() << QString();
    QTest::newRow("one input changed: only its key written")
        << u"input"_s << QString(SavedFile).replace(u"降雨历时=20"_s, u"降雨历时=15"_s);
    QTest::newRow("formula changed: province, city and formula written together")
        << u"city"_s
        << QString(SavedFile)
               .replace(u"省=湖北"_s, u"省=北京"_s)
               .replace(u"市=武汉"_s, u"市=北京"_s)
               .replace(u"公式编号=2"_s, u"公式编号=1"_s);
    QTest::newRow("area pictures switched off: only the switch written")
        << u"switch"_s << QString(SavedFile).replace(u"显示适用范围图示=1"_s, u"显示适用范围图示=0"_s);
}

void TestLastData::writtenAgainstBaseline()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);

    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    putFile(path, gbk(SavedFile));
    const TLastData baseline = defaultsOnScreen();
    TLastData screen = baseline;
    if (change == u"input"_s)
        screen.inputs[1] = u"15"_s;
    else if (change == u"city"_s)
        screen.formulaIndex = 1;
    else if (change == u"switch"_s)
        screen.showAreaDefine = false;

    QCOMPARE(screen.write(path, &baseline), !change.isEmpty());
    QCOMPARE(fileBytes(path), gbk(expected.isEmpty() ? SavedFile : expected));
}

void TestLastData::windowPlaceRoundTrips_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("a normal window: its place") << false;
    QTest::newRow("a maximised window: its normal place and the maximised state") << true;
}

void TestLastData::windowPlaceRoundTrips()
{
    QFETCH(bool, maximized);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    TLastData state = savedState();
    state.window = QRect(120, 90, 800, 737);
    state.maximized = maximized;
    QVERIFY(state.write(path));
    QCOMPARE(TLastData::read(path), state);

    // Maximising alone, the place unchanged, is a change to save.
    TLastData baseline = state;
    baseline.maximized = !maximized;
    putFile(path, gbk(SavedFile));
    QVERIFY(state.write(path, &baseline));
    QCOMPARE(TLastData::read(path).maximized, maximized);
}

// Both programs write their whole state again and again while the test reads
// the file between their writes: every reading, and the file at the end, is
// the complete state of one of them. Saving key by key mixed them.
void TestLastData::twoProgramsSavingAtOnceLeaveOneWholeState()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.ini"_s);
    const TLastData first = LastDataWriter::stateNamed(u"甲"_s);
    const TLastData second = LastDataWriter::stateNamed(u"乙乙"_s);

    QProcess writers[2];
    writers[0].start(QStringLiteral(OMBROLEX_LASTDATA_WRITER), {path, u"甲"_s, u"300"_s});
    writers[1].start(QStringLiteral(OMBROLEX_LASTDATA_WRITER), {path, u"乙乙"_s, u"300"_s});
    QVERIFY(writers[0].waitForStarted());
    QVERIFY(writers[1].waitForStarted());

    int readings = 0;
    while (writers[0].state() != QProcess::NotRunning || writers[1].state() != QProcess::NotRunning) {
        if (QFile::exists(path)) {
            const TLastData read = TLastData::read(path);
            QVERIFY2(read == first || read == second, qPrintable(u"mixed state: %1 %2 %3"_s.arg(
                                                          read.province, read.city, read.inputs[0])));
            ++readings;
        }
        writers[0].waitForFinished(1);
        writers[1].waitForFinished(1);
    }
    for (QProcess &writer : writers) {
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
    }
    const TLastData last = TLastData::read(path);
    QVERIFY(last == first || last == second);
    QVERIFY(readings > 0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"options.ini"_s});
}

QTEST_GUILESS_MAIN(TestLastData)
#include "tst_lastdata.moc"
