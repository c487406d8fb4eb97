// The Debian package built from this build folder by cpack, unpacked with
// dpkg-deb into a temporary root and run from there: its dependencies, its
// files, the desktop's validators, ombrolex-calc on catalogue cities, and the
// program itself starting on the offscreen platform, with its program folder
// writable and read-only.

#include "IniFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Result of one tool run; exitCode stays -1 when the run did not finish or crashed, so every check
// against 0 fails, with an empty output.
struct ProcessResult
{
    int exitCode = -1;
    QString out;
};

// Runs a tool to its end; fails the running test when it does not finish.
ProcessResult Run(const QString &program, const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Error output is merged into out, so the failure messages below show what the tool wrote on
    // either channel.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits at most 300000 ms, five minutes; a crash exit counts as not finishing, just as a
    // timeout does, and both return the default result.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << "did not finish";
        return {};
    }
    // Read only after the end, so everything the merged channel buffered is returned, decoded as
    // UTF-8.
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

} // namespace

// Builds and unpacks the package once in initTestCase; the data-driven tests then read that shared
// package or tree, and only installedProgramFindsItsFiles unpacks copies of its own.
class TestDebianPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void dependsOnWhatTheProgramLoads_data();
    void dependsOnWhatTheProgramLoads();
    void installsTheProgramAndItsFiles_data();
    void installsTheProgramAndItsFiles();
    void desktopFilesPassTheirValidators_data();
    void desktopFilesPassTheirValidators();
    void installedCalcReportsCatalogueCities_data();
    void installedCalcReportsCatalogueCities();
    void installedProgramFindsItsFiles_data();
    void installedProgramFindsItsFiles();

private:
    // A home of its own for one run, readable and writable by anyone so
    // that an unprivileged user can run there too.
    QProcessEnvironment homeEnvironment(const QString &home) const;

    // Holds the package, the shared root, each run's home and each row's root; all of it is
    // removed with the test object.
    QTemporaryDir m_dir;
    // Path of the single .deb that cpack wrote; the Depends test and every unpack read it.
    QString m_package;
    QString m_root;
};

void TestDebianPackage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Others must reach the unpacked tree for the unprivileged run.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                            | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const QString output = m_dir.filePath(QStringLiteral("package"));
    const ProcessResult cpack =
        Run(QStringLiteral(OMBROLEX_CPACK), {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), output,
                                             QStringLiteral("--config"),
                                             QStringLiteral(OMBROLEX_BUILD_DIR "/CPackConfig.cmake")});
    // A failing cpack stops the whole test case here, since every later test needs the package;
    // its output becomes the failure message.
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out));
    const QStringList packages = QDir(output).entryList({QStringLiteral("ombrolex_*.deb")}, QDir::Files);
    // Exactly one file may match ombrolex_*.deb; none, or a leftover second one, fails, so
    // m_package is never ambiguous.
    QCOMPARE(packages.size(), 1);
    m_package = QDir(output).filePath(packages.first());

    m_root = m_dir.filePath(QStringLiteral("root"));
    // dpkg-deb -x only extracts the data files into m_root, without installing the package or
    // running any of its scripts.
    const ProcessResult unpack = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_package, m_root});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.out));
}

// Creates the folder if it is missing, then returns the system environment with every per-user
// location pointed into it.
QProcessEnvironment TestDebianPackage::homeEnvironment(const QString &home) const
{
    QDir().mkpath(home);
    // Qt's permission flags keep read, write and execute for owner, user, group and other in the
    // four hex digits, so 0x7777 sets all of them and uid 65534 can write here.
    QFile::setPermissions(home, QFileDevice::Permissions(0x7777));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    // These two decide where the program keeps options.ini and its per-user pictures, which
    // installedProgramFindsItsFiles then looks for under home/config and home/data.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    return environment;
}

void TestDebianPackage::dependsOnWhatTheProgramLoads_data()
{
    QTest::addColumn<QString>("package");

    QTest::newRow("the fonts the Chinese texts are drawn in") << QStringLiteral("fonts-noto-cjk");
    QTest::newRow("Qt widgets, found by dpkg-shlibdeps") << QStringLiteral("libqt6widgets6");
    QTest::newRow("SQLCipher, found by dpkg-shlibdeps") << QStringLiteral("libsqlcipher0");
}

void TestDebianPackage::dependsOnWhatTheProgramLoads()
{
    QFETCH(QString, package);
    // dpkg-deb -f prints only the Depends field of the control file, a comma-separated list of
    // packages.
    const ProcessResult depends = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_package,
                                                                   QStringLiteral("Depends")});
    QCOMPARE(depends.exitCode, 0);
    QStringList names;
    // Each entry is cut to its first word, so "libqt6widgets6 (>= 6.4)" becomes libqt6widgets6; of
    // an alternative "a | b" only a is compared.
    for (const QString &entry : depends.out.split(QLatin1Char(',')))
        names << entry.trimmed().section(QLatin1Char(' '), 0, 0);
    // contains needs the exact name, so a differently named library package fails; the whole field
    // is shown on failure.
    QVERIFY2(names.contains(package), qPrintable(depends.out));
}

void TestDebianPackage::installsTheProgramAndItsFiles_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("the program, started from bin") << QStringLiteral("usr/bin/ombrolex");
    QTest::newRow("ombrolex-calc, started from bin") << QStringLiteral("usr/bin/ombrolex-calc");
    QTest::newRow("the manual beside the program") << QStringLiteral("usr/lib/ombrolex/软件说明书.pdf");
    QTest::newRow("the area cards in update/res") << QStringLiteral("usr/lib/ombrolex/update/res/北京-北京.png");
    QTest::newRow("the menu entry") << QStringLiteral("usr/share/applications/com.nubexora.Ombrolex.desktop");
    QTest::newRow("the metainfo") << QStringLiteral("usr/share/metainfo/com.nubexora.Ombrolex.metainfo.xml");
    QTest::newRow("the licence") << QStringLiteral("usr/share/doc/ombrolex/copyright");
    QTest::newRow("the icon at 16 pixels")
        << QStringLiteral("usr/share/icons/hicolor/16x16/apps/com.nubexora.Ombrolex.png");
    QTest::newRow("the scalable icon")
        << QStringLiteral("usr/share/icons/hicolor/scalable/apps/com.nubexora.Ombrolex.svg");
}

void TestDebianPackage::installsTheProgramAndItsFiles()
{
    QFETCH(QString, path);
    const QFileInfo file(m_root + QLatin1Char('/') + path);
    // Launchers are relative links that stay inside the unpacked root.
    QVERIFY2(file.exists(), qPrintable(file.filePath()));
    // canonicalFilePath resolves every link, so an absolute link resolves outside m_root, or not
    // at all, and fails; exists comes first because a missing file has an empty canonical path.
    QVERIFY2(file.canonicalFilePath().startsWith(QDir(m_root).canonicalPath()), qPrintable(file.canonicalFilePath()));
    // The size is taken through the link, so the file it reaches must not be empty.
    QVERIFY(file.size() > 0);
}

void TestDebianPackage::desktopFilesPassTheirValidators_data()
{
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path");

    QTest::newRow("desktop-file-validate on the menu entry")
        << QStringLiteral("desktop-file-validate") << QStringList()
        << QStringLiteral("usr/share/applications/com.nubexora.Ombrolex.desktop");
    QTest::newRow("appstreamcli validate on the metainfo")
        << QStringLiteral("appstreamcli") << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net")}
        << QStringLiteral("usr/share/metainfo/com.nubexora.Ombrolex.metainfo.xml");
}

void TestDebianPackage::desktopFilesPassTheirValidators()
{
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    // The validator must be on PATH; a missing one fails rather than skips, with a hint where to
    // get it.
    QVERIFY2(!QStandardPaths::findExecutable(validator).isEmpty(),
             qPrintable(validator + QStringLiteral(" is missing: scripts/install-deps.sh installs it")));
    // arguments is this row's own copy, so appending the file's full path as the last argument
    // leaves the data untouched.
    const ProcessResult result = Run(validator, arguments << m_root + QLatin1Char('/') + path);
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
}

void TestDebianPackage::installedCalcReportsCatalogueCities_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // The expected text is the exact flow line, with its six spaces and its CRLF ending, so a
    // change of spacing or line end fails too.
    QTest::newRow("北京 reports its flow") << QStringList{QStringLiteral("--province"), QStringLiteral("北京"),
                                                          QStringLiteral("--city"), QStringLiteral("北京"),
                                                          QStringLiteral("-P"), QStringLiteral("5"),
                                                          QStringLiteral("-t"), QStringLiteral("20"),
                                                          QStringLiteral("-F"), QStringLiteral("2000"),
                                                          QStringLiteral("--psi"), QStringLiteral("0.9")}
                                          << QStringLiteral("      =52.8(L/s)\r\n");
    QTest::newRow("广东 lists its districts")
        << QStringList{QStringLiteral("--list"), QStringLiteral("--province"), QStringLiteral("广东")}
        << QStringLiteral("深圳(西部)");
}

void TestDebianPackage::installedCalcReportsCatalogueCities()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // Runs the unpacked calc directly, with its own home, so nothing is read from or written to
    // the caller's.
    const ProcessResult result = Run(m_root + QStringLiteral("/usr/bin/ombrolex-calc"), arguments,
                                     homeEnvironment(m_dir.filePath(QStringLiteral("calc-home"))));
    QVERIFY2(result.exitCode == 0, qPrintable(result.out));
    QVERIFY2(result.out.contains(expected), qPrintable(result.out));
}

void TestDebianPackage::installedProgramFindsItsFiles_data()
{
    QTest::addColumn<bool>("readOnly");

    QTest::newRow("writable program folder: pictures beside the program") << false;
    QTest::newRow("read-only program folder: pictures in the user's data folder") << true;
}

// Started from a tree of its own (a writable program folder gives up its
// update/ folder), left until it has seeded its pictures and opened its
// catalogue, then ended as the desktop ends it; the last-used province it
// saves comes from the catalogue.
void TestDebianPackage::installedProgramFindsItsFiles()
{
    QFETCH(bool, readOnly);

    // Each row unpacks a fresh tree, because the writable run alters its tree and the read-only
    // run must start from the untouched package.
    const QString root = m_dir.filePath(readOnly ? QStringLiteral("read-only-root") : QStringLiteral("writable-root"));
    const ProcessResult unpack = Run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_package, root});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.out));
    const QString home = m_dir.filePath(readOnly ? QStringLiteral("read-only-home") : QStringLiteral("writable-home"));
    const QProcessEnvironment environment = homeEnvironment(home);
    // Where the pictures go when the program folder is writable; the path below, under
    // XDG_DATA_HOME, is where they go otherwise.
    const QString besideProgram = root + QStringLiteral("/usr/lib/ombrolex/res");
    const QString perUser = home + QStringLiteral("/data/nubexora/Hyetora/res");

    QString program = root + QStringLiteral("/usr/bin/ombrolex");
    QStringList arguments;
    if (readOnly) {
        // Root writes anyway: the program runs as an unprivileged user, to
        // whom the unpacked tree (root's) is read-only.
        if (geteuid() != 0)
            QSKIP("Needs root to run the program as a user to whom the unpacked tree is read-only");
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv (util-linux) is missing");
        // setpriv runs the unpacked program with uid and gid 65534 and no supplementary groups, so
        // it cannot write root's tree.
        arguments = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                     program};
        program = QStringLiteral("setpriv");
    }

    const QString picture = (readOnly ? perUser : besideProgram) + QStringLiteral("/北京-北京.png");
    // Written by the program when it ends; a province under LASTDATA shows that the catalogue was
    // opened.
    const QString options = home + QStringLiteral("/config/nubexora/Hyetora/options.ini");
    // The window shows before it opens the catalogue at its first idle
    // moment; a program ended before that saves nothing. A slow machine (a
    // sanitizer build) gets a longer moment.
    QString province;
    // Up to three runs, waiting 3, 10 and then 30 seconds after the picture appears; the loop
    // stops at the first run that saves a province.
    for (const int moment : {3000, 10000, 30000}) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        QVERIFY(process.waitForStarted());
        // The picture must be seeded first; up to 20 seconds are allowed for it before the idle
        // wait begins.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(picture), 20000);
        QTest::qWait(moment);
        // terminate sends SIGTERM; the program must answer it by quitting normally with code 0, or
        // the two checks below fail.
        process.terminate();
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // With an empty default, a missing file, section or key all read as nothing saved.
        province = TIniFile(options).ReadString(QStringLiteral("LASTDATA"), QStringLiteral("省"), {});
        if (!province.isEmpty())
            break;
    }

    // Pictures must be in one place only: nothing beside the program in the read-only run, no
    // per-user copy in the writable one.
    QVERIFY(!QFileInfo::exists(readOnly ? besideProgram : perUser));
    // update/ survives only in the read-only tree; in the writable one the program removed it.
    QCOMPARE(QFileInfo::exists(root + QStringLiteral("/usr/lib/ombrolex/update")), readOnly);
    QVERIFY2(!province.isEmpty(), "no province saved: the catalogue was not opened");
}

QTEST_GUILESS_MAIN(TestDebianPackage)
#include "tst_debianpackage.moc"
