// Ids are forever: the committed list of shipped ids against the catalogue
// the build produces, and the guard itself against catalogues that keep or
// break the promise. All catalogues are real enciphered files.

#include "CatalogueRows.h"
#include "ShippedIdGuard.h"

#include "CatalogueBuilder.h"
#include "support/CatalogueFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The real committed list is checked against the built catalogue. Small fixture catalogues are
// checked against hand-written lists through violations.
class TestShippedIds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shippedCatalogueKeepsEveryListedId();
    void keptPromisesPass_data();
    void keptPromisesPass();
    void brokenPromisesAreNamed_data();
    void brokenPromisesAreNamed();

private:
    // Builds a fixture catalogue from the storm lines, writes the shipped lines to a file, and
    // returns whatever the guard reports for the pair.
    static QStringList violations(const QStringList &stormLines, const QStringList &shippedLines);
};

namespace {

// The columns the guard compares. title is not among them, which is why a corrected title passes.
const QString ShippedHeader = QStringLiteral("id\tprovince\tcity\ttype\ta1\tc\ta1c\tb\tn");
// Matches the default values of beijing() column by column, so an unchanged fixture row passes
// against it.
const QString Listed196 = QStringLiteral("196\t北京\t北京\t4369\t2001\t0.811\t\t8\t0.711");

// The defaults reproduce Listed196. Tests change one of city, type, n or title to make a kept or
// broken promise.
QString beijing(const QString &city = QStringLiteral("北京"), int type = 4369, const QString &n = QStringLiteral("0.711"),
                const QString &title = QStringLiteral("北京市暴雨强度公式"))
{
    return CatalogueFixture::stormRow(196, QStringLiteral("北京"), city, type, QStringLiteral("2001"),
                                      QStringLiteral("0.811"), {}, QStringLiteral("8"), n, title);
}

// Id 197 is absent from every hand-written list, so it stands for a formula added after shipping.
QString laterFormula()
{
    return CatalogueFixture::stormRow(197, QStringLiteral("北京"), QStringLiteral("北京"), 4369, QStringLiteral("591"),
                                      QStringLiteral("0.893"), {}, QStringLiteral("1.859"), QStringLiteral("0.436"));
}

} // namespace

QStringList TestShippedIds::violations(const QStringList &stormLines, const QStringList &shippedLines)
{
    CatalogueFixture fixture;
    // The storm header is prepended, so callers pass only data lines.
    const QString database = fixture.storm(QStringList{CatalogueFixture::stormHeader()} + stormLines).build();
    QTemporaryDir dir;
    QFile shipped(dir.filePath(QStringLiteral("shipped-ids.tsv")));
    // A file that cannot be opened returns its error as the only violation, so the calling test
    // fails and shows it.
    if (!shipped.open(QIODevice::WriteOnly))
        return {shipped.errorString()};
    // Lines are joined with '\n', a final newline is added, and the result is written as UTF-8.
    shipped.write((shippedLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    shipped.close();
    // dir and fixture are locals that last until this return, after the guard and the read have
    // run.
    return ShippedIdGuard::violations(shipped.fileName(), CatalogueRows::read(database, CatalogueFixture::password()));
}

void TestShippedIds::shippedCatalogueKeepsEveryListedId()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("storm.db"));
    // The same build as the product, checked against the shipped-ids.tsv committed in the source
    // directory.
    TCatalogueBuilder::build(QStringLiteral(OMBROLEX_CATALOGUE_SOURCE_DIR), database, CatalogueFixture::password());
    const QStringList found = ShippedIdGuard::violations(
        QStringLiteral(OMBROLEX_CATALOGUE_SOURCE_DIR "/shipped-ids.tsv"),
        CatalogueRows::read(database, CatalogueFixture::password()));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestShippedIds::keptPromisesPass_data()
{
    QTest::addColumn<QStringList>("stormLines");
    QTest::addColumn<QStringList>("shippedLines");

    QTest::newRow("an unchanged id passes") << QStringList{beijing()} << QStringList{ShippedHeader, Listed196};
    QTest::newRow("ids the list does not know yet are new formulas")
        << QStringList{beijing(), laterFormula()} << QStringList{ShippedHeader, Listed196};
    QTest::newRow("title and other descriptions may be corrected")
        << QStringList{beijing(QStringLiteral("北京"), 4369, QStringLiteral("0.711"), QStringLiteral("经典公式"))}
        << QStringList{ShippedHeader, Listed196};
}

void TestShippedIds::keptPromisesPass()
{
    QFETCH(QStringList, stormLines);
    QFETCH(QStringList, shippedLines);
    QCOMPARE(violations(stormLines, shippedLines), QStringList());
}

void TestShippedIds::brokenPromisesAreNamed_data()
{
    QTest::addColumn<QStringList>("stormLines");
    QTest::addColumn<QStringList>("shippedLines");
    QTest::addColumn<QStringList>("expected");

    // Only id 197 remains in the catalogue, so the listed id 196 is reported missing.
    QTest::newRow("a shipped id removed from the catalogue")
        << QStringList{laterFormula()} << QStringList{ShippedHeader, Listed196}
        << QStringList{QStringLiteral("id 196 已发布过，目录中却没有了")};
    QTest::newRow("a shipped id given another exponent")
        << QStringList{beijing(QStringLiteral("北京"), 4369, QStringLiteral("0.712"))}
        << QStringList{ShippedHeader, Listed196}
        << QStringList{QStringLiteral("id 196 的n已发布为“0.711”，目录中却是“0.712”")};
    // Each changed column gives its own message, city before type, following the header order.
    QTest::newRow("a shipped id moved to another city and form")
        << QStringList{beijing(QStringLiteral("北京(城区)"), 4625)} << QStringList{ShippedHeader, Listed196}
        << QStringList{QStringLiteral("id 196 的city已发布为“北京”，目录中却是“北京(城区)”"),
                       QStringLiteral("id 196 的type已发布为“4369”，目录中却是“4625”")};
    // Without the header line, the expected result is the single header message, with nothing said
    // about id 196.
    QTest::newRow("a list without its header")
        << QStringList{beijing()} << QStringList{Listed196}
        << QStringList{QStringLiteral("shipped-ids.tsv 的表头应为：id province city type a1 c a1c b n")};
}

void TestShippedIds::brokenPromisesAreNamed()
{
    QFETCH(QStringList, stormLines);
    QFETCH(QStringList, shippedLines);
    QFETCH(QStringList, expected);
    QCOMPARE(violations(stormLines, shippedLines), expected);
}

QTEST_GUILESS_MAIN(TestShippedIds)
#include "tst_shippedids.moc"
