// Where the user's files go: beside a program folder that can be written,
// in the per-user data folder when it cannot. Read-only folders are real:
// /proc (which refuses new files even to root), a folder whose parent is a
// regular file, and a folder without write permission (skipped where the
// tests run as root, whom permissions do not stop).

#include "CoreSession.h"
#include "AppPaths.h"
#include "PictureFolder.h"
#include "support/CatalogueFixture.h"
#include "support/ProcedureCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The file name every path in these tests ends in; CustomFormulaPath is expected to be the chosen
// user folder followed by exactly this name.
const QString CustomFileName = QStringLiteral("自定义暴雨强度公式.txt");

// The kinds of program folder a data row can ask for; programFolder() turns each one into a real
// path, and only UnderProc points outside the temporary root.
enum class ProgramFolder { Writable, UnderProc, ParentIsFile, WithoutWritePermission };

// A width function handed to TCoreSession that depends only on the number of characters: seven per
// character, so "武汉" measures 14.
int TestWidth(const QString &text)
{
    return int(text.size()) * 7;
}

// Creates the parent folders and then writes the bytes. A failing QVERIFY or QCOMPARE here records
// the failure and returns from this helper only, so the calling test carries on after it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Registers the enum with the meta-type system so that QTest::addColumn<ProgramFolder> and QFETCH
// can carry it through a data row.
Q_DECLARE_METATYPE(ProgramFolder)

class TestAppPaths : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void userFilesFollowTheProgramFolder_data();
    void userFilesFollowTheProgramFolder();
    void startCreatesThePerUserFolder();
    void picturesAreSeededWhereThePathsSay_data();
    void picturesAreSeededWhereThePathsSay();
    void customFormulaOfReadOnlyProgramSurvivesRestart_data();
    void customFormulaOfReadOnlyProgramSurvivesRestart();

private:
    // The program folder of a row; empty when this user writes even to a
    // folder without write permission.
    QString programFolder(ProgramFolder kind);

    // A fresh temporary root for each test function and data row. Every folder a row builds lies
    // under it, except /proc/self.
    std::unique_ptr<QTemporaryDir> m_root;
};

// Runs before each test function and before each of its data rows, so no row sees files that
// another row left behind.
void TestAppPaths::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

// Gives the owner back read, write and execute on the locked folder, if a row made one, before the
// root is removed. Where no such folder exists, the call simply fails and nothing changes.
void TestAppPaths::cleanup()
{
    QFile::setPermissions(m_root->filePath(QStringLiteral("locked")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_root.reset();
}

// Builds the program folder a row asks for. An empty result means the row cannot be tested here,
// and both callers skip on it.
QString TestAppPaths::programFolder(ProgramFolder kind)
{
    switch (kind) {
    case ProgramFolder::Writable:
        // The folder is created before it is returned, so that under() finds a writable folder
        // that really exists.
        QDir().mkpath(m_root->filePath(QStringLiteral("program")));
        return m_root->filePath(QStringLiteral("program"));
    case ProgramFolder::UnderProc:
        // /proc refuses new files even to root, so this folder is read-only for any user.
        return QStringLiteral("/proc/self");
    case ProgramFolder::ParentIsFile: {
        const QString file = m_root->filePath(QStringLiteral("plain-file"));
        writeFile(file, "not a folder");
        // A folder below a regular file can never be created, so the probe in under() must fail.
        return file + QStringLiteral("/program");
    }
    case ProgramFolder::WithoutWritePermission: {
        const QString folder = m_root->filePath(QStringLiteral("locked"));
        QDir().mkpath(folder);
        // Removes write permission for the owner and for others while keeping read and execute.
        // That leaves a folder that exists and can be entered but, permissions allowing, not
        // written.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        QFile probe(folder + QStringLiteral("/probe"));
        // If the probe opens anyway, this user is not stopped by permissions (root). The probe is
        // removed and an empty path tells the caller to skip.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            return {};
        }
        return folder;
    }
    }
    // Reached only for a value outside the enum. The empty result makes the caller skip the row.
    return {};
}

// besideTheProgram is true only for the writable folder; each read-only kind expects the per-user
// folder.
void TestAppPaths::userFilesFollowTheProgramFolder_data()
{
    QTest::addColumn<ProgramFolder>("kind");
    QTest::addColumn<bool>("besideTheProgram");

    QTest::newRow("writable program folder keeps them beside the program") << ProgramFolder::Writable << true;
    QTest::newRow("program folder under /proc sends them to the user") << ProgramFolder::UnderProc << false;
    QTest::newRow("program folder below a regular file sends them to the user") << ProgramFolder::ParentIsFile
                                                                                << false;
    QTest::newRow("program folder without write permission sends them to the user")
        << ProgramFolder::WithoutWritePermission << false;
}

void TestAppPaths::userFilesFollowTheProgramFolder()
{
    QFETCH(ProgramFolder, kind);
    QFETCH(bool, besideTheProgram);

    const QString appDir = programFolder(kind);
    if (appDir.isEmpty())
        QSKIP("This user (root) writes to a folder without write permission: no read-only folder to test with");
    const QString userBase = m_root->filePath(QStringLiteral("data"));
    // The three arguments are the program folder, the base for the options file and the base for
    // the per-user data. Each of them is a real folder of this row.
    const TAppPaths paths = TAppPaths::under(appDir, m_root->filePath(QStringLiteral("config")), userBase);

    // AppDir is given back with a trailing slash, and the folders below are built by appending to
    // it.
    QCOMPARE(paths.AppDir, appDir + QLatin1Char('/'));
    // The options file lies under the config base in every row, whether or not the program folder
    // can be written.
    QCOMPARE(paths.OptionsIniPath, m_root->filePath(QStringLiteral("config/nubexora/Hyetora/options.ini")));
    const QString userFolder = besideTheProgram ? paths.AppDir : userBase + QStringLiteral("/nubexora/Hyetora/");
    // UserDataDir stays empty when the files go beside the program; it names the per-user folder
    // only when they do not.
    QCOMPARE(paths.UserDataDir, besideTheProgram ? QString() : userFolder);
    QCOMPARE(paths.CustomFormulaPath, userFolder + CustomFileName);
    QCOMPARE(paths.PictureDir, userFolder + QStringLiteral("res/"));
    // The probe leaves nothing behind.
    if (besideTheProgram)
        QCOMPARE(QDir(appDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// With /proc/self as the program folder, the user files fall to the data base.
// createOptionsFolder() must then create both the per-user folder and the folder of options.ini,
// and both are checked.
void TestAppPaths::startCreatesThePerUserFolder()
{
    const TAppPaths paths = TAppPaths::under(QStringLiteral("/proc/self"), m_root->filePath(QStringLiteral("config")),
                                             m_root->filePath(QStringLiteral("data")));
    QVERIFY(paths.createOptionsFolder());
    QVERIFY(QFileInfo(paths.UserDataDir).isDir());
    QVERIFY(QFileInfo(QFileInfo(paths.OptionsIniPath).absolutePath()).isDir());
}

void TestAppPaths::picturesAreSeededWhereThePathsSay_data()
{
    QTest::addColumn<bool>("readOnlyProgram");

    QTest::newRow("beside a writable program, update is removed after the copy") << false;
    QTest::newRow("per user for a read-only program, update stays for other users") << true;
}

// The paths are those under() gives for either kind of program folder; the
// program folder itself stays writable so that the test can lay out
// update/res in it whoever runs the test.
void TestAppPaths::picturesAreSeededWhereThePathsSay()
{
    // Both rows start from a writable program folder. Only the paths say where the pictures go, so
    // the test can lay out update/res whoever runs it.
    QFETCH(bool, readOnlyProgram);

    const QString appDir = programFolder(ProgramFolder::Writable);
    writeFile(appDir + QStringLiteral("/update/res/北京.png"), "picture");
    writeFile(appDir + QStringLiteral("/update/res/maps/广东-深圳(西部).jpg"), "map");
    TAppPaths paths = TAppPaths::under(appDir, m_root->filePath(QStringLiteral("config")));
    // For the read-only row the per-user layout is set by hand: the data folder plus res/, as
    // userFilesFollowTheProgramFolder expects under() to give it.
    if (readOnlyProgram) {
        paths.UserDataDir = m_root->filePath(QStringLiteral("data/nubexora/Hyetora/"));
        paths.PictureDir = paths.UserDataDir + QStringLiteral("res/");
    }

    // seed() copies the tree below update/res into PictureDir, subfolders included, as the maps/
    // check below shows.
    PictureFolder::seed(paths);

    QFile picture(paths.PictureDir + QStringLiteral("北京.png"));
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), QByteArray("picture"));
    QVERIFY(QFileInfo::exists(paths.PictureDir + QStringLiteral("maps/广东-深圳(西部).jpg")));
    // update/ is removed only when the pictures were seeded beside the program; for a per-user
    // copy it stays so that other users can be seeded from it too.
    QCOMPARE(QFileInfo::exists(appDir + QStringLiteral("/update")), readOnlyProgram);
    // res/ appears in the program folder only in the writable row, where PictureDir is AppDir plus
    // res/.
    QCOMPARE(QFileInfo::exists(appDir + QStringLiteral("/res")), !readOnlyProgram);
}

void TestAppPaths::customFormulaOfReadOnlyProgramSurvivesRestart_data()
{
    QTest::addColumn<ProgramFolder>("kind");

    QTest::newRow("program folder under /proc") << ProgramFolder::UnderProc;
    QTest::newRow("program folder without write permission") << ProgramFolder::WithoutWritePermission;
}

void TestAppPaths::customFormulaOfReadOnlyProgramSurvivesRestart()
{
    QFETCH(ProgramFolder, kind);

    CatalogueFixture catalogue;
    // The session opens a real catalogue built by the fixture, so the custom formula is merged
    // with real lists.
    const QString cataloguePath = BuildProcedureCatalogue(catalogue);
    const QString appDir = programFolder(kind);
    if (appDir.isEmpty())
        QSKIP("This user (root) writes to a folder without write permission: no read-only folder to test with");
    const TAppPaths paths = TAppPaths::under(appDir, m_root->filePath(QStringLiteral("config")),
                                             m_root->filePath(QStringLiteral("data")));
    // The per-user folder must exist before the session saves the custom file into it.
    QVERIFY(paths.createOptionsFolder());

    const TCustomFormulaValues values{QStringLiteral("湖北"), QStringLiteral("武汉"), 4386, QStringLiteral("9.686"),
                                      QStringLiteral("0.887"), {}, QStringLiteral("11.23"), QStringLiteral("0.658")};
    {
        TCoreSession session(paths.CustomFormulaPath, TestWidth);
        QCOMPARE(session.openCatalogueFile(cataloguePath).status,
                 TFormulaDatabase::OpenStatus::Opened);
        // The first formula added to a custom file that does not exist yet gets id 50001.
        QCOMPARE(session.addFormula(values), QStringLiteral("50001"));
    }
    // The file lands in the per-user folder, not in the read-only program folder.
    QVERIFY(QFileInfo::exists(m_root->filePath(QStringLiteral("data/nubexora/Hyetora/")) + CustomFileName));

    // The paths are computed again from the same arguments, as a fresh start would. They must lead
    // to the same per-user file, or the formula would be lost.
    TCoreSession restarted(TAppPaths::under(appDir, m_root->filePath(QStringLiteral("config")),
                                            m_root->filePath(QStringLiteral("data")))
                               .CustomFormulaPath,
                           TestWidth);
    QCOMPARE(restarted.openCatalogueFile(cataloguePath).status,
             TFormulaDatabase::OpenStatus::Opened);
    QVERIFY(restarted.provinceNames().contains(QStringLiteral("湖北")));
    QCOMPARE(restarted.cityNames(QStringLiteral("湖北")), QStringList{QStringLiteral("武汉")});
    // The loaded city holds only the added formula, and the session's formula list has one entry.
    const TCoreSession::LoadedCity &city = restarted.loadCity(QStringLiteral("湖北"), QStringLiteral("武汉"));
    QCOMPARE(city.items.size(), 1);
    QCOMPARE(restarted.formulas().count(), 1);
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
