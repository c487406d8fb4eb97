// The catalogue file as the program opens and reads it: real SQLCipher files
// built by the catalogue builder in a temporary folder.

#include "FormulaDatabase.h"
#include "OmbrolexError.h"
#include "TemporaryDatabase.h"
#include "support/CatalogueFixture.h"
#include "support/FileSizeLimit.h"
#include "support/SystemReasons.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Status = TFormulaDatabase::OpenStatus;

class TestFormulaDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithThePassword();
    void wrongPasswordFailsAtOpening();
    void missingFileIsReported();
    void optionsRows_data();
    void optionsRows();
    void hiddenRowsLeaveTheListsButCount();
    void namesWithQuotesAreFound_data();
    void namesWithQuotesAreFound();
    void cityFormulasInPriorOrderWithNullsAsEmpty();
    void autoCityAndTabulatedIntensity();
    void reopeningReplacesTheConnection();
    void temporaryCopyIsPrivateAndRemoved();
    void temporaryCopyFailures_data();
    void temporaryCopyFailures();
};

// Two visible rows, ids 1 and 2, in two provinces. Most cases below build on them.
static QStringList twoProvinces()
{
    return {CatalogueFixture::stormHeader(),
            CatalogueFixture::stormRow(1, QStringLiteral("北京"), QStringLiteral("北京"), 4369, QStringLiteral("2001"),
                                       QStringLiteral("0.811"), {}, QStringLiteral("8"), QStringLiteral("0.711")),
            CatalogueFixture::stormRow(2, QStringLiteral("湖北"), QStringLiteral("武汉"), 4386, QStringLiteral("9.686"),
                                       QStringLiteral("0.887"), {}, QStringLiteral("11.23"), QStringLiteral("0.658"))};
}

void TestFormulaDatabase::opensWithThePassword()
{
    CatalogueFixture fixture;
    const QString path = fixture.storm(twoProvinces()).build();
    TFormulaDatabase db;
    const auto result = db.open(path, CatalogueFixture::password());
    QCOMPARE(result.status, Status::Opened);
    // The count comes back as text. With no options() call, the built catalogue is expected to
    // carry the date 2026-01-01.
    QCOMPARE(db.formulaCount(), QStringLiteral("2"));
    QCOMPARE(db.dataUpdateDate(), QStringLiteral("2026-01-01"));
    QCOMPARE(db.provinces(), (QStringList{QStringLiteral("北京"), QStringLiteral("湖北")}));
}

void TestFormulaDatabase::wrongPasswordFailsAtOpening()
{
    CatalogueFixture fixture;
    const QString path = fixture.storm(twoProvinces()).build();
    TFormulaDatabase db;
    const auto result = db.open(path, QByteArrayLiteral("not the password"));
    // A wrong key fails while connecting, with the database library's own message, and leaves no
    // open connection behind.
    QCOMPARE(result.status, Status::ConnectFailed);
    QCOMPARE(result.errorMessage, QStringLiteral("file is encrypted or is not a database"));
    QVERIFY(!db.isOpen());
}

void TestFormulaDatabase::missingFileIsReported()
{
    QTemporaryDir dir;
    TFormulaDatabase db;
    const QString path = dir.filePath(QStringLiteral("tmp-gone"));
    // The status is FileMissing for a path that was never created, and the attempt must not leave
    // a file there.
    QCOMPARE(db.open(path, CatalogueFixture::password()).status, Status::FileMissing);
    QVERIFY2(!QFile::exists(path), "a missing file must not be created");
}

// These are the data rows of the options table under its "value" header. The first row is the
// version, compared exactly with 1.10, and the second is the update date. With a single row, that
// row also serves as the date; with no rows the date is empty.
void TestFormulaDatabase::optionsRows_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("updateDate");

    QTest::newRow("version and date") << QStringList{QStringLiteral("1.10"), QStringLiteral("2024年12月")}
                                      << int(Status::Opened) << QStringLiteral("2024年12月");
    QTest::newRow("a single row gives the version as date") << QStringList{QStringLiteral("1.10")}
                                                            << int(Status::Opened) << QStringLiteral("1.10");
    QTest::newRow("another version ends the program") << QStringList{QStringLiteral("1.11"), QStringLiteral("x")}
                                                      << int(Status::VersionMismatch) << QStringLiteral("x");
    QTest::newRow("the version is compared exactly") << QStringList{QStringLiteral("1.10 "), QStringLiteral("x")}
                                                     << int(Status::VersionMismatch) << QStringLiteral("x");
    QTest::newRow("an empty table ends the program") << QStringList{} << int(Status::VersionMismatch) << QString();
}

void TestFormulaDatabase::optionsRows()
{
    QFETCH(QStringList, rows);
    QFETCH(int, status);
    QFETCH(QString, updateDate);

    CatalogueFixture fixture;
    // The "value" header is prepended here, so each data row lists only values.
    const QString path = fixture.storm(twoProvinces()).options(QStringList{QStringLiteral("value")} + rows).build();
    TFormulaDatabase db;
    QCOMPARE(int(db.open(path, CatalogueFixture::password()).status), status);
    QCOMPARE(db.dataUpdateDate(), updateDate);
    // The count is read after a version mismatch too: start-up goes on.
    QCOMPARE(db.formulaCount(), QStringLiteral("2"));
}

// Row 1 is 甲省's only row, and it is hidden. Row 2 is hidden, but row 3 in the same city is
// visible; their priors are 2 and 1.
void TestFormulaDatabase::hiddenRowsLeaveTheListsButCount()
{
    CatalogueFixture fixture;
    const QString path =
        fixture
            .storm({CatalogueFixture::stormHeader(),
                    CatalogueFixture::stormRow(1, QStringLiteral("甲省"), QStringLiteral("甲市"), 4369, QStringLiteral("1"),
                                               QStringLiteral("0.5"), {}, QStringLiteral("1"), QStringLiteral("0.5"),
                                               {}, {}, 1, QStringLiteral("1")),
                    CatalogueFixture::stormRow(2, QStringLiteral("乙省"), QStringLiteral("乙市"), 4369, QStringLiteral("1"),
                                               QStringLiteral("0.5"), {}, QStringLiteral("1"), QStringLiteral("0.5"),
                                               {}, {}, 2, QStringLiteral("1")),
                    CatalogueFixture::stormRow(3, QStringLiteral("乙省"), QStringLiteral("乙市"), 4369, QStringLiteral("2"),
                                               QStringLiteral("0.5"), {}, QStringLiteral("1"), QStringLiteral("0.5"),
                                               {}, {}, 1)})
            .build();
    TFormulaDatabase db;
    QCOMPARE(db.open(path, CatalogueFixture::password()).status, Status::Opened);
    // Hidden rows still count toward the total of 3.
    QCOMPARE(db.formulaCount(), QStringLiteral("3"));
    // 甲省 has no visible row, so it drops out of the list.
    QCOMPARE(db.provinces(), QStringList{QStringLiteral("乙省")});
    const auto cities = db.cities(QStringLiteral("乙省"));
    QCOMPARE(cities.size(), size_t(1));
    // The city entry carries the id of its visible row, 3.
    QCOMPARE(cities.front().id, QStringLiteral("3"));
    // A listed city still loads its hidden rows, in prior order.
    const auto formulas = db.cityFormulas(QStringLiteral("乙市"), QStringLiteral("乙省"));
    QCOMPARE(formulas.size(), size_t(2));
    // Prior 1 comes before prior 2, so row 3 precedes hidden row 2.
    QCOMPARE(formulas[0]->id, QStringLiteral("3"));
    QCOMPARE(formulas[1]->id, QStringLiteral("2"));
}

void TestFormulaDatabase::namesWithQuotesAreFound_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::newRow("apostrophe") << QStringLiteral("O'Province") << QStringLiteral("D'City");
    QTest::newRow("double quote") << QStringLiteral("Say \"A\"") << QStringLiteral("\"B\" town");
    // If this name were spliced into the SQL text, it would break the statement or match every
    // row.
    QTest::newRow("quote that would end the statement") << QStringLiteral("x' OR '1'='1") << QStringLiteral("y\"; --");
}

void TestFormulaDatabase::namesWithQuotesAreFound()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    CatalogueFixture fixture;
    // The extra "other" row makes the size checks below meaningful: a query that matched every row
    // would return two.
    const QString path = fixture
                             .storm({CatalogueFixture::stormHeader(),
                                     CatalogueFixture::stormRow(7, province, city, 4369, QStringLiteral("1"), {}, {},
                                                                QStringLiteral("1"), QStringLiteral("1")),
                                     CatalogueFixture::stormRow(8, QStringLiteral("other"), QStringLiteral("other"), 4369,
                                                                QStringLiteral("1"), {}, {}, QStringLiteral("1"),
                                                                QStringLiteral("1"))})
                             .autocity({QStringLiteral("province\tcity\tcalc_type\tautocityid"),
                                        province + u'\t' + city + QStringLiteral("\t3\t9")})
                             .build();
    TFormulaDatabase db;
    QCOMPARE(db.open(path, CatalogueFixture::password()).status, Status::Opened);
    const auto cities = db.cities(province);
    QCOMPARE(cities.size(), size_t(1));
    QCOMPARE(cities.front().city, city);
    const auto formulas = db.cityFormulas(city, province);
    QCOMPARE(formulas.size(), size_t(1));
    QCOMPARE(formulas.front()->id, QStringLiteral("7"));
    // The autocity row holding the same quoted names must be found by exact match, giving id 9.
    const auto autoCity = db.autoCity(city, province);
    QVERIFY(autoCity.has_value());
    QCOMPARE(autoCity->autocityid, 9);
}

void TestFormulaDatabase::cityFormulasInPriorOrderWithNullsAsEmpty()
{
    CatalogueFixture fixture;
    const QString header = CatalogueFixture::stormHeader();
    // The first line is written raw with most fields blank. Its row is stored before row 10, yet
    // it is expected second, so the order comes from the query and not from insertion.
    const QString path =
        fixture
            .storm({header,
                    QStringLiteral("11\t省\t市\t\t2001\t\t\t8\t0.711\t\t\t\t\t20\t"),
                    CatalogueFixture::stormRow(10, QStringLiteral("省"), QStringLiteral("市"), 4625, QStringLiteral("0.0"),
                                               {}, QStringLiteral("5"), QStringLiteral("8"), QStringLiteral("0.711"),
                                               QStringLiteral("T1"), QStringLiteral("P≤10"), 10, {},
                                               QStringLiteral("全市"), QStringLiteral("某出处"))})
            .build();
    TFormulaDatabase db;
    QCOMPARE(db.open(path, CatalogueFixture::password()).status, Status::Opened);
    const auto formulas = db.cityFormulas(QStringLiteral("市"), QStringLiteral("省"));
    QCOMPARE(formulas.size(), size_t(2));
    const TFormulaObject &first = *formulas[0];
    QCOMPARE(first.id, QStringLiteral("10"));
    QCOMPARE(first.Formula_Type, 4625);
    QCOMPARE(first.a1, QStringLiteral("0.0")); // coefficients stay text as stored
    QCOMPARE(first.a1c, QStringLiteral("5"));
    QCOMPARE(first.A_title, QStringLiteral("T1"));
    QCOMPARE(first.A_condition, QStringLiteral("P≤10"));
    QCOMPARE(first.A_Area, QStringLiteral("全市"));
    QCOMPARE(first.A_source, QStringLiteral("某出处"));
    const TFormulaObject &second = *formulas[1];
    QCOMPARE(second.id, QStringLiteral("11"));
    // The blank type reads back as 0 and the blank texts as empty strings.
    QCOMPARE(second.Formula_Type, 0);
    QCOMPARE(second.A_title, QString());
    QVERIFY(second.A_显示公式.isEmpty() && second.A_计算公式.isEmpty());
}

void TestFormulaDatabase::autoCityAndTabulatedIntensity()
{
    CatalogueFixture fixture;
    // Only 深圳 in 广东 has an autocity row, id 4, with two tabulated intensities for repeat year 5 at
    // durations 15 and 20.
    const QString path = fixture.storm(twoProvinces())
                             .autocity({QStringLiteral("province\tcity\tcalc_type\tautocityid"),
                                        QStringLiteral("广东\t深圳\t3\t4")})
                             .substorm({QStringLiteral("autocityid\trepeatyear\tstormtime\ttype\tstorm"),
                                        QStringLiteral("4\t5\t15\t16\t412.5"), QStringLiteral("4\t5\t20\t32\t2.5")})
                             .build();
    TFormulaDatabase db;
    QCOMPARE(db.open(path, CatalogueFixture::password()).status, Status::Opened);
    // 武汉 has formulas but no autocity row, so nothing is returned.
    QVERIFY(!db.autoCity(QStringLiteral("武汉"), QStringLiteral("湖北")).has_value());
    const auto city = db.autoCity(QStringLiteral("深圳"), QStringLiteral("广东"));
    QVERIFY(city.has_value());
    QCOMPARE(city->calc_type, 3);
    QCOMPARE(city->autocityid, 4);
    // The prepared queries are reused: ask twice.
    QVERIFY(db.autoCity(QStringLiteral("深圳"), QStringLiteral("广东")).has_value());
    // The arguments are autocity id, repeat year and duration, matching the substorm columns.
    const auto value = db.tabulatedIntensity(4, 5, 15);
    QVERIFY(value.has_value());
    QCOMPARE(value->type, 16);
    QCOMPARE(value->storm, 412.5);
    QCOMPARE(db.tabulatedIntensity(4, 5, 20)->type, 32);
    // 16 lies between the tabulated 15 and 20 but has no row of its own, so the result is empty.
    QVERIFY(!db.tabulatedIntensity(4, 5, 16).has_value());
}

void TestFormulaDatabase::reopeningReplacesTheConnection()
{
    CatalogueFixture fixture;
    const QString path = fixture.storm(twoProvinces()).build();
    TFormulaDatabase db;
    QCOMPARE(db.open(path, CatalogueFixture::password()).status, Status::Opened);
    // The exclusive lock belongs to the open connection; opening again must
    // close it first or the second connection could not read.
    QCOMPARE(db.open(path, CatalogueFixture::password()).status, Status::Opened);
    QCOMPARE(db.provinces().size(), 2);
    // After close(), isOpen() must report false.
    db.close();
    QVERIFY(!db.isOpen());
}

void TestFormulaDatabase::temporaryCopyIsPrivateAndRemoved()
{
    CatalogueFixture fixture;
    const QString source = fixture.storm(twoProvinces()).build();
    QString copied;
    {
        // The copy lives only in this scope, and remove() is checked explicitly before the
        // destructor runs.
        TTemporaryDatabase temporary;
        copied = temporary.extract(source);
        QVERIFY(QFileInfo(copied).fileName().startsWith(QStringLiteral("tmp")));
#ifndef Q_OS_WIN
        // Windows keeps the user's temporary folder private by its own rights.
        QCOMPARE(QFileInfo(copied).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
#endif
        // The copy must equal the source byte for byte. b is closed, so this test no longer holds
        // the file open when the database opens it and when remove() deletes it.
        QFile a(source), b(copied);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
        b.close();

        TFormulaDatabase db;
        QCOMPARE(db.open(copied, CatalogueFixture::password()).status, Status::Opened);
        db.close();
        QVERIFY(temporary.remove());
        QVERIFY(!QFile::exists(copied));
    }
    // A source that cannot be read is reported by throwing OmbrolexError, not by returning an
    // empty path.
    QVERIFY_THROWS_EXCEPTION(OmbrolexError, TTemporaryDatabase().extract(QStringLiteral(":/no-such-resource")));
}

// The copy must be whole or not at all: a copy cut short by a full folder
// would open as "database disk image is malformed".
void TestFormulaDatabase::temporaryCopyFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message"); // %1: the temporary folder as named

    const QString full = QStringLiteral("无法把公式数据库写入临时文件夹“%1”：文件太大。"
                                        "请检查该文件夹（是否已满、能否写入）后重新启动程序。");
    // With a limit of 0, no byte of the copy can be written.
    QTest::newRow("temporary folder full") << QStringLiteral("0") << full;
    // A limit of 4096 cuts the copy after its first 4 KB; the test checks that the source is
    // larger.
    QTest::newRow("temporary folder fills after 4 KB") << QStringLiteral("4096") << full;
    // size - 1 lets every byte but the last fit, the closest case to success.
    QTest::newRow("temporary folder fills one byte short") << QStringLiteral("one short") << full;
    // No size limit applies here; the folder itself is absent.
    QTest::newRow("temporary folder that does not exist")
        << QStringLiteral("missing")
        << QStringLiteral("临时文件夹“%1”不存在，无法存放公式数据库。请检查临时文件夹的设置后重新启动程序。");
}

void TestFormulaDatabase::temporaryCopyFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    // The size cases need a per-process file size limit and are skipped where one cannot be set.
    // The missing-folder case runs everywhere.
    if (failure != QLatin1String("missing"))
        SKIP_WITHOUT_FILE_SIZE_LIMIT();

    CatalogueFixture fixture;
    const QString source = fixture.storm(twoProvinces()).build();
    const qint64 size = QFileInfo(source).size();
    // Without this check, the 4096 limit might never interrupt the copy.
    QVERIFY(size > 4096);
    QTemporaryDir temporaryFolder;
    QString folder = temporaryFolder.path();
    if (failure == QLatin1String("missing"))
        folder += QStringLiteral("/gone");
    // The temporary folder is chosen through this environment variable. Its old value is kept so
    // it can be restored.
    const QByteArray oldTmpdir = qgetenv(TemporaryFolderVariable());
    qputenv(TemporaryFolderVariable(), QFile::encodeName(folder));
    // The root folder is listed before the copy, to show afterwards that the failed copy wrote
    // nothing there.
    const QStringList rootBefore = QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QString thrown;
    TTemporaryDatabase temporary;
    try {
        // RLIM_INFINITY leaves the file size unlimited in the missing-folder case.
        const rlim_t limit = failure == QLatin1String("missing")     ? RLIM_INFINITY
                             : failure == QLatin1String("one short") ? rlim_t(size - 1)
                                                                      : rlim_t(failure.toLongLong());
        // The limit lasts only for this scope, so it is lifted as soon as extract returns or
        // throws.
        FileSizeLimit fileSizeLimit(limit);
        temporary.extract(source);
    } catch (const OmbrolexError &error) {
        thrown = error.message();
    }
    // The variable is restored before any QCOMPARE, because a failing compare returns from the
    // test and would skip a later restore.
    qputenv(TemporaryFolderVariable(), oldTmpdir);

    // The expected message names the folder with native separators.
    QCOMPARE(thrown, message.arg(QDir::toNativeSeparators(folder)));
    // After a failure no path is kept, and the folder holds no partial file, hidden files
    // included.
    QVERIFY(temporary.path().isEmpty());
    QCOMPARE(QDir(temporaryFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), rootBefore);
}

QTEST_GUILESS_MAIN(TestFormulaDatabase)
#include "tst_formuladatabase.moc"
