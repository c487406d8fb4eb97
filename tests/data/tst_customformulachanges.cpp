// Changes to the custom file by more than one window or program: each change
// is made to the file as it is on disk, under a lock, with ids free in it at
// that moment; a modify replaces its own line; lines an older version
// appended per change are read last-wins and cleaned on the next save.

#include "CustomFormulaFile.h"
#include "FormulaList.h"
#include "OmbrolexError.h"
#include "support/FileBytes.h"

#include <QDateTime>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds values that always use province 测试省 and the same fixed numbers. Lines made from them
// differ only in id, city and A1, which is what the checks tell apart.
TCustomFormulaValues formula(const QString &city, const QString &a1)
{
    return {u"测试省"_s, city, 4369, a1, u"0.5"_s, {}, u"8"_s, u"0.7"_s};
}

// The exact text a save writes for formula(city, a1) under the given id: nine bar-separated fields
// with an empty sixth one. For example, line("50001", "甲市", "100") gives
// 50001|测试省|甲市|4369|100|0.5||8|0.7.
QString line(const QString &id, const QString &city, const QString &a1)
{
    return id + u"|测试省|"_s + city + u"|4369|"_s + a1 + u"|0.5||8|0.7"_s;
}

// Reads the file again through a fresh TCustomFormulaLines, so the result reflects the disk and
// not any object under test. It keeps only lines that start with a digit and not with "0|":
// comments, blank lines and the hidden-ids line are dropped.
QStringList formulaLines(const QString &path)
{
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    QStringList found;
    for (const QString &text : lines.lines()) {
        if (!text.isEmpty() && text.front().isDigit() && !text.startsWith(u"0|"_s))
            found << text;
    }
    return found;
}

// Writes each line followed by CR LF and encodes the whole text with the gbk() helper from the
// support header, which is the layout the program itself saves in.
void writeGbk(const QString &path, const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + u"\r\n"_s;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(gbk(text));
}

} // namespace

class TestCustomFormulaChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modifyReplacesItsLineInPlace();
    void duplicatesOfAnOlderVersionAreReadLastAndCleaned();
    void twoWindowsKeepEachOthersFormulas_data();
    void twoWindowsKeepEachOthersFormulas();
    void twoProgramsAddingAtOnce();
    void lockOfACrashedProgramIsTakenAtOnce_data();
    void lockOfACrashedProgramIsTakenAtOnce();
    void modifyBegunOnAnOlderLineIsRefused_data();
    void modifyBegunOnAnOlderLineIsRefused();
};

// Three modifies in a row must leave one 50001 line in its original place, holding the last A1.
// The comment and 50002 must stay byte for byte as they were.
void TestCustomFormulaChanges::modifyReplacesItsLineInPlace()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"自定义暴雨强度公式.txt"_s);
    writeGbk(path, {u"// 我的公式"_s, line(u"50001"_s, u"甲市"_s, u"100"_s), line(u"50002"_s, u"乙市"_s, u"200"_s)});
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    for (const QString &a1 : {u"110"_s, u"120"_s, u"130"_s})
        lines.ReplaceCustomFormula(u"50001"_s, formula(u"甲市"_s, a1));
    QCOMPARE(fileBytes(path), gbk(u"// 我的公式\r\n"_s + line(u"50001"_s, u"甲市"_s, u"130"_s) + u"\r\n"_s
                                  + line(u"50002"_s, u"乙市"_s, u"200"_s) + u"\r\n"_s));
}

// The file is laid out as an older version left it, with 50001 appended once more for each change.
void TestCustomFormulaChanges::duplicatesOfAnOlderVersionAreReadLastAndCleaned()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"自定义暴雨强度公式.txt"_s);
    writeGbk(path, {line(u"50001"_s, u"甲市"_s, u"100"_s), line(u"50002"_s, u"乙市"_s, u"200"_s),
                    line(u"50001"_s, u"甲市"_s, u"110"_s), line(u"50001"_s, u"甲市"_s, u"120"_s)});
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();
    QVERIFY(lines.loadError().isEmpty());
    TFormulaList list;
    // The merge reads the duplicates last-wins, so the city holds one formula with A1 120.
    lines.mergeCity(list, u"测试省"_s, u"甲市"_s);
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.at(0)->a1, u"120"_s);

    // The append saves the whole file. The id is 50003 because 50001 and 50002 are taken. The
    // earlier duplicates of 50001 go, and its surviving line stands where its last copy stood,
    // after 50002.
    QCOMPARE(lines.AppendCustomFormula(formula(u"丙市"_s, u"300"_s)), u"50003"_s);
    QCOMPARE(formulaLines(path), (QStringList{line(u"50002"_s, u"乙市"_s, u"200"_s),
                                              line(u"50001"_s, u"甲市"_s, u"120"_s),
                                              line(u"50003"_s, u"丙市"_s, u"300"_s)}));
}

void TestCustomFormulaChanges::twoWindowsKeepEachOthersFormulas_data()
{
    QTest::addColumn<QString>("secondChange");
    QTest::newRow("the second window adds") << u"add"_s;
    QTest::newRow("the second window modifies its own") << u"modify"_s;
    QTest::newRow("the second window deletes its own") << u"delete"_s;
}

void TestCustomFormulaChanges::twoWindowsKeepEachOthersFormulas()
{
    QFETCH(QString, secondChange);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"自定义暴雨强度公式.txt"_s);
    writeGbk(path, {line(u"50001"_s, u"乙市"_s, u"200"_s)});
    // Both windows read the file before either changes it.
    TCustomFormulaLines first(path);
    first.LoadCustomFormulas();
    TCustomFormulaLines second(path);
    second.LoadCustomFormulas();

    // The first window's append writes to disk, so the second window's in-memory lines are now out
    // of date.
    QCOMPARE(first.AppendCustomFormula(formula(u"成都"_s, u"2806"_s)), u"50002"_s);
    QVERIFY(second.changedOnDisk());
    if (secondChange == u"add"_s) {
        // The id is taken from the file as it is on disk. The second window therefore gets 50003,
        // not the 50002 that its own stale lines would have left free.
        QCOMPARE(second.AppendCustomFormula(formula(u"绵阳"_s, u"1000"_s)), u"50003"_s);
        QCOMPARE(formulaLines(path), (QStringList{line(u"50001"_s, u"乙市"_s, u"200"_s),
                                                  line(u"50002"_s, u"成都"_s, u"2806"_s),
                                                  line(u"50003"_s, u"绵阳"_s, u"1000"_s)}));
    } else if (secondChange == u"modify"_s) {
        // The modify replaces only the 50001 line, and the first window's 50002 line survives.
        second.ReplaceCustomFormula(u"50001"_s, formula(u"乙市"_s, u"210"_s));
        QCOMPARE(formulaLines(path), (QStringList{line(u"50001"_s, u"乙市"_s, u"210"_s),
                                                  line(u"50002"_s, u"成都"_s, u"2806"_s)}));
    } else {
        QVERIFY(second.RemoveCustomFormula(u"50001"_s));
        QCOMPARE(formulaLines(path), QStringList{line(u"50002"_s, u"成都"_s, u"2806"_s)});
    }
    // The second window's lists now hold the first window's formula too.
    QVERIFY(second.cities(u"测试省"_s).contains(u"成都"_s));
    // Making a change re-reads the file, so afterwards the second window no longer reports it as
    // changed on disk.
    QVERIFY(!second.changedOnDisk());
}

// Two separate processes, each running the helper writer named by OMBROLEX_FORMULA_WRITER, add
// formulas to one file at the same time. The lock must keep every line and every id distinct.
void TestCustomFormulaChanges::twoProgramsAddingAtOnce()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"自定义暴雨强度公式.txt"_s);
    constexpr int Times = 25;
    QProcess writers[2];
    const QString cities[2] = {u"甲市"_s, u"乙市"_s};
    for (int i = 0; i < 2; ++i)
        writers[i].start(QStringLiteral(OMBROLEX_FORMULA_WRITER), {path, cities[i], QString::number(Times)});
    for (QProcess &writer : writers) {
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        // On a non-zero exit, the writer's standard error becomes the failure message.
        QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    }
    const QStringList found = formulaLines(path);
    // Nothing may be lost: 2 × 25 = 50 formula lines.
    QCOMPARE(found.size(), 2 * Times);
    QSet<QString> ids;
    for (const QString &text : found)
        ids.insert(text.section(u'|', 0, 0));
    QCOMPARE(ids.size(), 2 * Times);
    // Every id from 50001 to 50050 is present. Together with the count of 50 distinct ids, this
    // means no id was given twice and none was skipped.
    for (int id = 50001; id <= 50000 + 2 * Times; ++id)
        QVERIFY(ids.contains(QString::number(id)));
    // Each writer's city appears exactly 25 times, so neither process overwrote the other's lines.
    for (const QString &city : cities)
        QCOMPARE(found.filter(u"|测试省|"_s + city + u"|"_s).size(), Times);
}

void TestCustomFormulaChanges::lockOfACrashedProgramIsTakenAtOnce_data()
{
    QTest::addColumn<QByteArray>("lockFile"); // empty: left by a killed holder

    QTest::newRow("the lock of a program killed while it held it") << QByteArray();
    // A crash between creating the lock file and writing into it.
    QTest::newRow("a lock file left empty") << QByteArray("\n");
    QTest::newRow("a lock file cut short after the process id") << QByteArray("999999\n");
}

void TestCustomFormulaChanges::lockOfACrashedProgramIsTakenAtOnce()
{
    QFETCH(QByteArray, lockFile);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"自定义暴雨强度公式.txt"_s);
    writeGbk(path, {line(u"50001"_s, u"甲市"_s, u"100"_s)});
    TCustomFormulaLines lines(path);
    lines.LoadCustomFormulas();

    const QString lockPath = path + u".lock"_s;
    if (lockFile.isEmpty()) {
        // The writer started with --hold prints "locked" once it holds the lock. It is then
        // killed, so the lock file stays behind with its owner gone.
        QProcess holder;
        holder.start(QStringLiteral(OMBROLEX_FORMULA_WRITER), {path, u"--hold"_s});
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("locked"));
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
        QVERIFY(QFile::exists(lockPath));
    } else {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The row's bytes are trimmed before writing. The "\n" row therefore leaves an empty lock
        // file, and the other row leaves the id with no line end.
        lock.write(lockFile.trimmed());
        // Left a few seconds ago: well within QLockFile's own 30 s.
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
    }

    // No other window is changing the file: the change is made at once,
    // not refused after waiting for a lock nobody holds.
    QString refused;
    // A refusal is caught and kept as text, so the comparison below shows the program's own
    // message instead of ending the test.
    try {
        QCOMPARE(lines.AppendCustomFormula(formula(u"乙市"_s, u"200"_s)), u"50002"_s);
    } catch (const OmbrolexError &error) {
        refused = error.message();
    }
    QCOMPARE(refused, QString());
    QCOMPARE(formulaLines(path).size(), 2);
    // The lock is released after the change, and its file is removed.
    QVERIFY(!QFile::exists(lockPath));
}

void TestCustomFormulaChanges::modifyBegunOnAnOlderLineIsRefused_data()
{
    QTest::addColumn<QString>("otherWindow"); // what the other window did
    QTest::addColumn<QString>("lineNow");

    QTest::newRow("nothing: the modify is saved") << u"none"_s << QString();
    QTest::newRow("modified it: refused, the new line named")
        << u"modify"_s << line(u"50001"_s, u"甲市"_s, u"150"_s);
    QTest::newRow("deleted it: refused, no line now") << u"delete"_s << QString();
}

// Each row starts a modify from the line as it was when loaded, while another window may change
// that line in between.
void TestCustomFormulaChanges::modifyBegunOnAnOlderLineIsRefused()
{
    QFETCH(QString, otherWindow);
    QFETCH(QString, lineNow);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"自定义暴雨强度公式.txt"_s);
    writeGbk(path, {line(u"50001"_s, u"甲市"_s, u"100"_s)});
    TCustomFormulaLines mine(path);
    mine.LoadCustomFormulas();
    // formulaLine() returns the line currently held for the id. It is passed below as the line the
    // modify started from.
    const QString startedFrom = mine.formulaLine(u"50001"_s);
    QCOMPARE(startedFrom, line(u"50001"_s, u"甲市"_s, u"100"_s));

    TCustomFormulaLines other(path);
    other.LoadCustomFormulas();
    if (otherWindow == u"modify"_s)
        other.ReplaceCustomFormula(u"50001"_s, formula(u"甲市"_s, u"150"_s));
    else if (otherWindow == u"delete"_s)
        other.RemoveCustomFormula(u"50001"_s);
    // The file as it stands after the other window's change; a refused modify must leave exactly
    // this on disk.
    const QStringList before = formulaLines(path);

    if (otherWindow == u"none"_s) {
        // The third argument of ReplaceCustomFormula is the line the edit began from. It is
        // compared with the line on disk, and here they still agree, so the save goes ahead.
        mine.ReplaceCustomFormula(u"50001"_s, formula(u"甲市"_s, u"120"_s), startedFrom);
        QCOMPARE(formulaLines(path), QStringList{line(u"50001"_s, u"甲市"_s, u"120"_s)});
        return;
    }
    try {
        mine.ReplaceCustomFormula(u"50001"_s, formula(u"甲市"_s, u"120"_s), startedFrom);
        QFAIL("the other window's change was overwritten");
    } catch (const TFormulaChangedMeanwhile &changed) {
        // The exception carries the line as it stands on disk now, or an empty text when the other
        // window deleted it.
        QCOMPARE(changed.lineNow(), lineNow);
        // valuesNow() holds parsed values exactly when a line still exists. For the modify row
        // they show the other window's A1 of 150.
        QCOMPARE(changed.valuesNow().has_value(), !lineNow.isEmpty());
        if (changed.valuesNow())
            QCOMPARE(changed.valuesNow()->a1, u"150"_s);
    }
    QCOMPARE(formulaLines(path), before);
    // Agreed to against the line now, it is saved.
    mine.ReplaceCustomFormula(u"50001"_s, formula(u"甲市"_s, u"120"_s), lineNow);
    QCOMPARE(formulaLines(path), QStringList{line(u"50001"_s, u"甲市"_s, u"120"_s)});
}

QTEST_GUILESS_MAIN(TestCustomFormulaChanges)
#include "tst_customformulachanges.moc"
