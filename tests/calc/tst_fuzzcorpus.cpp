// Replays every committed fuzz input, seeds and inputs that once failed,
// through the same entry the fuzzer runs.

#include "fuzz/FuzzEntry.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestFuzzCorpus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replays_data();
    void replays();
};

void TestFuzzCorpus::replays_data()
{
    QTest::addColumn<QString>("path");
    // OMBROLEX_FUZZ_CORPUS_DIR has to expand to a string literal, since QStringLiteral only
    // accepts one.
    const QDir corpus(QStringLiteral(OMBROLEX_FUZZ_CORPUS_DIR));
    // The names are sorted, so the rows come in the same order on every run; each file becomes one
    // row named after it.
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    // An empty folder fails here, instead of the test passing with no rows at all.
    QVERIFY2(!names.isEmpty(), "the corpus folder holds no input");
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << corpus.filePath(name);
}

void TestFuzzCorpus::replays()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    // The raw bytes go to FuzzOneInput. An empty result means the input passed, and any other text
    // is shown as the failure.
    const QString problem = FuzzOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()), size_t(input.size()));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
