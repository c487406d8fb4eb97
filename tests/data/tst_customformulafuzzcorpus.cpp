// Replays every committed input of the custom formula file fuzzer through the
// same entry function, in the ordinary build: none may report a problem.

#include "fuzz/CustomFormulaFuzzEntry.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestCustomFormulaFuzzCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replay_data();
    void replay();
};

void TestCustomFormulaFuzzCorpus::replay_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(QStringLiteral(OMBROLEX_FUZZ_CORPUS_DIR));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY2(!names.isEmpty(), "the seed corpus is missing");
    // The seed files are named after what they hold.
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << corpus.filePath(name);
}

void TestCustomFormulaFuzzCorpus::replay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString problem = fuzzCustomFormulaFile(file.readAll());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestCustomFormulaFuzzCorpus)
#include "tst_customformulafuzzcorpus.moc"
