// The update window against a real HTTP server on 127.0.0.1: the check and
// what it shows, the download with its progress bar and cancel, and a signed
// package installed through the window into a temporary program folder.
#include "support/FileBytes.h"
#include "support/FolderDigests.h"
#include "support/LocalHttpServer.h"
#include "support/MessageLog.h"
#include "UnitUpdate.h"
#include "UpdateSignature.h"
#include "ZipArchiveWriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMap>
#include <QMutex>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The endpoint path the check asks for on the local server.
const QString CheckPath = QStringLiteral("/zb_users/upload/hyetora/update.php");
// Where servePackage offers the package; the signature is at the same path plus .sig.
const QString PackagePath = QStringLiteral("/files/update.zip");
// In the download tests below, this notice is logged first, as kind|text.
const QString Notice = QStringLiteral("提示|防护软件可能影响自动升级\r\n如不能正常升级，请关闭防护软件或直接到网站下载");

// The running version 1.10 in its folder, with the user's own picture and
// formula file beside it, and what the window would start and end.
class ProgramFolder
{
public:
    // update.ini lists only the files the program itself brought, with backslashes. The user's
    // picture and formula file are not in it and must survive an update.
    ProgramFolder()
    {
        putFile(path(QStringLiteral("Ombrolex")), "old program");
        putFile(path(QStringLiteral("res/北京.jpg")), "old beijing");
        putFile(path(QStringLiteral("res/我的.jpg")), "the user's own picture");
        putFile(path(QStringLiteral("自定义暴雨强度公式.txt")), "50001|北京|北京|1|1|1|0|1|1\r\n");
        putFile(path(QStringLiteral("update.ini")), "Ombrolex\r\nres\\北京.jpg\r\nupdate.ini\r\n");
        // A fresh key pair per folder, so a package signed with any other key does not verify.
        keys = GenerateUpdateKeyPair();
    }

    QString path(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }

    TUpdateSetup setup()
    {
        TUpdateSetup setup;
        // appDir ends with a slash.
        setup.appDir = m_dir.path() + u'/';
        setup.runningProgram = path(QStringLiteral("Ombrolex"));
        // The same list as update.ini, in its backslash form.
        setup.oldFileList = {QStringLiteral("Ombrolex"), QStringLiteral("res\\北京.jpg"), QStringLiteral("update.ini")};
        setup.runningVersion = QStringLiteral("1.10");
        setup.publicKeyHex = keys.publicKeyHex;
        // Each transfer in these tests gets 5 seconds.
        setup.transferTimeoutMs = 5000;
        setup.settleMs = 10;
        // Quitting and starting a program are counted and recorded instead of done, so the tests
        // can check them.
        setup.quitApplication = [this] { ++quits; };
        setup.startProgram = [this](const QString &program) { started << program; };
        return setup;
    }

    // Public, so makePackage can sign with the matching secret key.
    TUpdateKeyPair keys;
    int quits = 0;
    QStringList started;

private:
    QTemporaryDir m_dir;
};

// Version 1.11's release as the publisher packs and signs it.
struct SignedPackage
{
    QByteArray zip;
    QByteArray signature;
};

// Builds version 1.11's files in a temporary folder, zips them, and signs the zip for version with
// the given key. Both folders are gone on return, after the zip's bytes were read.
SignedPackage makePackage(const QString &version, const QByteArray &secretKeyHex)
{
    QTemporaryDir release;
    const QString program = QDir(release.path()).filePath(QStringLiteral("Ombrolex"));
    putFile(program, "new program");
    // The new program is marked executable by its owner before it is zipped.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    putFile(QDir(release.path()).filePath(QStringLiteral("res/北京.jpg")), "new beijing");
    putFile(QDir(release.path()).filePath(QStringLiteral("更新日志.txt")), "1.11");
    // The package's update.ini is encoded as GBK and adds the change log to the list.
    putFile(QDir(release.path()).filePath(QStringLiteral("update.ini")),
            gbk(QStringLiteral("Ombrolex\r\nres\\北京.jpg\r\n更新日志.txt\r\nupdate.ini\r\n")));
    QTemporaryDir out;
    const QString zipPath = QDir(out.path()).filePath(QStringLiteral("update.zip"));
    WriteZipArchive(zipPath, FolderZipEntries(release.path()));
    // The version is part of what is signed, so a package signed for 1.12 can be told from one
    // announced as 1.11.
    return {fileBytes(zipPath), SignUpdatePackage(zipPath, version, secretKeyHex).toText()};
}

void answerCheck(LocalHttpServer &server, const std::string &body)
{
    // body is copied into the handler.
    server.routes().Get(CheckPath.toStdString(), [body](const httplib::Request &, httplib::Response &response) {
        response.set_content(body, "text/html; charset=utf-8");
    });
}

// Version 1.11 offered at this server's own package address; tail follows
// the address in the answer (the notes and the end marker).
void answerCheckWithPackage(LocalHttpServer &server, const QString &tail)
{
    // Gives "1.11|" + the server's package url + tail. The url carries the server's port, so the
    // tests call this after start.
    answerCheck(server, server.url(PackagePath).prepend(u"1.11|").append(tail).toStdString());
}

// The package must outlive the server.
void servePackage(LocalHttpServer &server, const SignedPackage &package)
{
    // Only references to the bytes are kept, hence the package must outlive the server.
    server.routes().Get(PackagePath.toStdString(), [&package](const httplib::Request &, httplib::Response &response) {
        response.set_content(package.zip.constData(), size_t(package.zip.size()), "application/zip");
    });
    server.routes().Get((PackagePath + QStringLiteral(".sig")).toStdString(),
                        [&package](const httplib::Request &, httplib::Response &response) {
                            response.set_content(package.signature.constData(), size_t(package.signature.size()),
                                                 "text/plain");
                        });
}

// The check runs on the event loop; the tests wait for its answer.
void checkAndWait(TFormUpdate &form, const QString &address)
{
    // FormCreate only starts the check; QTRY spins the event loop for up to 10 s until the check
    // ends.
    form.FormCreate(address);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isChecking(), 10000);
}

QProgressDialog *visibleCheckNote()
{
    // Returns the first visible progress dialog among the top-level windows, or null.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *note = qobject_cast<QProgressDialog *>(widget); note && note->isVisible())
            return note;
    }
    return nullptr;
}

} // namespace

class TestUpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void checkShowsWhatTheServerAnswered_data();
    void checkShowsWhatTheServerAnswered();
    void failedCheckOpensNothing_data();
    void failedCheckOpensNothing();
    void theMainWindowStaysUsableWhileChecking();
    void showUpdateWindowRunsTheWindowOnlyForANewerVersion();
    void buildWithoutOnlineUpdateChecksNothing();
    void cancelledDownloadClosesQuietlyAndLeavesNothing();
    void installsASignedPackageAndEndsTheProgram();
    void failedInstallationsLeaveTheProgramFolder_data();
    void failedInstallationsLeaveTheProgramFolder();
};

void TestUpdateWindow::checkShowsWhatTheServerAnswered_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QStringList>("messages");

    // Notes follow the address, one field each, and each becomes one memo line ending in a
    // newline. Anything after @@@@ is ignored.
    QTest::newRow("a newer version shows its notes, one a line")
        << QByteArray("1.11|http://127.0.0.1/update.zip|修正了北京的公式|新增城市@@@@<html>")
        << true << QStringLiteral("修正了北京的公式\n新增城市\n") << QStringList();
    // CR LF separates fields as | does.
    QTest::newRow("notes on CR LF lines read like items")
        << QByteArray("1.2\r\nhttp://127.0.0.1/update.zip\r\n修正了北京的公式@@@@")
        << true << QStringLiteral("修正了北京的公式\n") << QStringList();
    QTest::newRow("a newer version without notes shows an empty memo")
        << QByteArray("1.11|http://127.0.0.1/update.zip@@@@") << true << QString() << QStringList();
    QTest::newRow("the running version is no update")
        << QByteArray("1.10|http://127.0.0.1/update.zip|x@@@@") << false << QStringLiteral("已经是最新版本")
        << QStringList{QStringLiteral("提示|已经是最新版本了")};
    // 1.100 equals the running 1.10 as a number, so it is no update.
    QTest::newRow("1.100 is the running version as a number")
        << QByteArray("1.100|http://127.0.0.1/update.zip@@@@") << false << QStringLiteral("已经是最新版本")
        << QStringList{QStringLiteral("提示|已经是最新版本了")};
}

void TestUpdateWindow::checkShowsWhatTheServerAnswered()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, shown);
    QFETCH(QString, memo);
    QFETCH(QStringList, messages);

    LocalHttpServer server;
    answerCheck(server, body.toStdString());
    server.start();
    ProgramFolder folder;
    MessageLog log;

    TFormUpdate form(nullptr, folder.setup());
    checkAndWait(form, server.url(CheckPath));

    // With no update, the memo says so, a notice is logged and the bar stays at 0.
    QCOMPARE(form.showUpdate(), shown);
    QCOMPARE(form.Memo_WhatNew->toPlainText(), memo);
    QCOMPARE(log.messages(), messages);
    QCOMPARE(form.ProgressBar1->value(), 0);
    if (shown)
        QCOMPARE(form.offer().downZipUrl, QStringLiteral("http://127.0.0.1/update.zip"));
}

void TestUpdateWindow::failedCheckOpensNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    // /missing.php has no route, so the server answers 404.
    QTest::newRow("an HTTP error")
        << "/missing.php" << QStringLiteral("错误|出错：检查更新失败：服务器回答了错误 404 Not Found");
    // The check path here answers without @@@@.
    QTest::newRow("an answer without the end marker")
        << CheckPath << QStringLiteral("错误|出错：更新服务器的回答不完整（缺少结束标记 @@@@），请稍后再试");
    // 300 ms is stated as 0.3 seconds.
    QTest::newRow("a server that stops answering")
        << "/stall.php" << QStringLiteral("错误|出错：检查更新失败：服务器在 0.3 秒内没有回应，连接已断开");
    // Each error is logged as 错误|出错： followed by the failure's text.
    QTest::newRow("an endpoint that is no web address")
        << "ftp://127.0.0.1/update.php" << QStringLiteral("错误|出错：网络地址“ftp://127.0.0.1/update.php”无效");
}

void TestUpdateWindow::failedCheckOpensNothing()
{
    QFETCH(QString, path);
    QFETCH(QString, message);

    LocalHttpServer server;
    answerCheck(server, "1.11|http://127.0.0.1/update.zip");
    server.routes().Get("/stall.php", [&](const httplib::Request &, httplib::Response &response) {
        server.stall(5000);
        response.set_content("1.11|x@@@@", "text/plain");
    });
    server.start();
    ProgramFolder folder;
    TUpdateSetup setup = folder.setup();
    setup.transferTimeoutMs = 300;
    MessageLog log;

    // Paths starting with / go to the local server; the ftp row is passed as it is.
    ShowUpdateWindow(nullptr, path.startsWith(u'/') ? server.url(path) : path, setup);
    // FormUpdate becomes null once the window is done with.
    QTRY_VERIFY_WITH_TIMEOUT(!FormUpdate, 10000);

    QCOMPARE(log.messages(), QStringList{message});
    // No window, the check's note included, is left visible.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->windowTitle()));
}

void TestUpdateWindow::theMainWindowStaysUsableWhileChecking()
{
    LocalHttpServer server;
    server.routes().Get(CheckPath.toStdString(), [&](const httplib::Request &, httplib::Response &response) {
        // The answer is held back long enough to act on the main window meanwhile.
        server.stall(3000);
        response.set_content("1.11|http://127.0.0.1/update.zip@@@@", "text/plain");
    });
    server.start();
    ProgramFolder folder;
    MessageLog log;
    QWidget mainWindow;
    auto *city = new QPushButton(QStringLiteral("北京"), &mainWindow);
    int clicks = 0;
    connect(city, &QPushButton::clicked, this, [&] { ++clicks; });
    mainWindow.show();

    // Returns at once, before the server has answered.
    ShowUpdateWindow(&mainWindow, server.url(CheckPath), folder.setup());

    // The call is back before the server answered: the check goes on behind
    // a note, and the main window takes clicks meanwhile.
    QVERIFY(FormUpdate);
    QProgressDialog *note = visibleCheckNote();
    QVERIFY(note);
    // The note is not modal, so the click below reaches the main window.
    QVERIFY(!note->isModal());
    QCOMPARE(note->labelText(), QStringLiteral("正在检查更新，请稍候……"));
    QTest::mouseClick(city, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QVERIFY(!QApplication::activeModalWidget());

    // The note's button cancels the check.
    auto *cancel = note->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    cancel->click();
    QTRY_VERIFY(!FormUpdate);
    // A cancelled check logs nothing.
    QCOMPARE(log.messages(), QStringList());
    QVERIFY(!visibleCheckNote());
}

void TestUpdateWindow::showUpdateWindowRunsTheWindowOnlyForANewerVersion()
{
    LocalHttpServer server;
    std::atomic<int> checks{0};
    std::atomic<bool> newer{false};
    server.routes().Get(CheckPath.toStdString(), [&](const httplib::Request &, httplib::Response &response) {
        // checks counts requests; newer switches the answer between the running version and 1.11.
        ++checks;
        // "1.10|x@@@@" is the running version, so no window opens.
        response.set_content(newer ? "1.11|http://127.0.0.1/update.zip|新版@@@@" : "1.10|x@@@@", "text/plain");
    });
    server.start();
    ProgramFolder folder;
    MessageLog log;

    // No newer version: a notice, and no window.
    ShowUpdateWindow(nullptr, server.url(CheckPath), folder.setup());
    QTRY_VERIFY(!FormUpdate);
    QCOMPARE(log.messages(), QStringList{QStringLiteral("提示|已经是最新版本了")});

    newer = true;
    ShowUpdateWindow(nullptr, server.url(CheckPath), folder.setup());
    QTRY_VERIFY(FormUpdate && FormUpdate->isVisible());
    QCOMPARE(FormUpdate->Memo_WhatNew->toPlainText(), QStringLiteral("新版\n"));
    QCOMPARE(FormUpdate->windowTitle(), QStringLiteral("自动升级"));
    // A second call while the window is open starts no second check.
    ShowUpdateWindow(nullptr, server.url(CheckPath), folder.setup());
    FormUpdate->Button_Cancle->click();
    QTRY_VERIFY(!FormUpdate);

    QCOMPARE(checks.load(), 2);
    // Only the first call logged a message; a newer version opens the window without one.
    QCOMPARE(log.messages().size(), 1);
}

void TestUpdateWindow::buildWithoutOnlineUpdateChecksNothing()
{
    LocalHttpServer server;
    std::atomic<int> checks{0};
    server.routes().Get(CheckPath.toStdString(), [&](const httplib::Request &, httplib::Response &response) {
        ++checks;
        response.set_content("1.11|http://127.0.0.1/update.zip@@@@", "text/plain");
    });
    server.start();
    ProgramFolder folder;
    TUpdateSetup setup = folder.setup();
    // With onlineUpdate false, the window turns to the package manager's notice instead.
    setup.onlineUpdate = false;
    MessageLog log;

    // Answers at once with a notice and sends no request, so no waiting is needed.
    ShowUpdateWindow(nullptr, server.url(CheckPath), setup);

    QCOMPARE(log.messages(),
             QStringList{QStringLiteral("提示|本程序由软件包管理器安装，请用系统的软件更新功能更新。")});
    QCOMPARE(checks.load(), 0);
    QVERIFY(!FormUpdate);
}

void TestUpdateWindow::cancelledDownloadClosesQuietlyAndLeavesNothing()
{
    // 64 MB at 64 KB per 2 ms lasts long enough to cancel mid-transfer.
    const qsizetype total = 64 * 1024 * 1024;
    LocalHttpServer server;
    server.routes().Get(PackagePath.toStdString(), [&](const httplib::Request &, httplib::Response &response) {
        response.set_content_provider(size_t(total), "application/zip",
                                      [&](size_t, size_t length, httplib::DataSink &sink) {
                                          if (server.stopping() || !sink.is_writable())
                                              return false;
                                          const std::string chunk(std::min<size_t>(length, 65536), 'x');
                                          std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                          return sink.write(chunk.data(), chunk.size());
                                      });
    });
    server.start();
    // The answer needs the server's url, so it is added after start.
    answerCheckWithPackage(server, QStringLiteral("|新版@@@@"));
    ProgramFolder folder;
    // Digests of the folder before, compared after the cancel to show nothing changed.
    const QMap<QString, QByteArray> before = folderDigests(folder.path(QString()));
    MessageLog log;

    TFormUpdate form(nullptr, folder.setup());
    checkAndWait(form, server.url(CheckPath));
    form.show();
    form.Button_OK->click();
    // The OK button is disabled while the download runs.
    QVERIFY(!form.Button_OK->isEnabled());
    QTRY_VERIFY(form.ProgressBar1->value() > 0);
    // The bar spans the package size plus 1000000: 67108864 + 1000000 = 68108864 here.
    QCOMPARE(form.ProgressBar1->maximum(), int(total) + 1000000);
    QVERIFY(form.isTransferring());

    // Cancel hides the window, logs only the notice, quits nothing, and leaves the folder as it
    // was.
    form.Button_Cancle->click();
    QTRY_VERIFY(!form.isTransferring());

    QVERIFY(!form.isVisible());
    QCOMPARE(log.messages(), QStringList{Notice});
    QCOMPARE(folder.quits, 0);
    QCOMPARE(folderDigests(folder.path(QString())), before);
}

void TestUpdateWindow::installsASignedPackageAndEndsTheProgram()
{
    ProgramFolder folder;
    // Signed with the folder's own key for the announced version 1.11.
    const SignedPackage package = makePackage(QStringLiteral("1.11"), folder.keys.secretKeyHex);
    LocalHttpServer server;
    servePackage(server, package);
    server.start();
    answerCheckWithPackage(server, QStringLiteral("|新版@@@@"));
    MessageLog log;

    TFormUpdate form(nullptr, folder.setup());
    checkAndWait(form, server.url(CheckPath));
    form.show();
    form.Button_OK->click();
    // Installing ends by asking the application to quit once and starting the program anew.
    QTRY_COMPARE(folder.quits, 1);

    QCOMPARE(log.messages(), QStringList{Notice});
    // The program restarted is the one at the running program's path.
    QCOMPARE(folder.started, QStringList{folder.path(QStringLiteral("Ombrolex"))});
    QCOMPARE(form.ProgressBar1->maximum(), int(package.zip.size()) + 1000000);
    // The bar reaches its maximum, the package size plus 1000000, when the installation is done.
    QCOMPARE(form.ProgressBar1->value(), form.ProgressBar1->maximum());
    QVERIFY(!form.isVisible());
    QCOMPARE(fileBytes(folder.path(QStringLiteral("Ombrolex"))), QByteArray("new program"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("res/北京.jpg"))), QByteArray("new beijing"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("更新日志.txt"))), QByteArray("1.11"));
    // Files not in the old update.ini list keep their content.
    QCOMPARE(fileBytes(folder.path(QStringLiteral("res/我的.jpg"))), QByteArray("the user's own picture"));
    QCOMPARE(fileBytes(folder.path(QStringLiteral("自定义暴雨强度公式.txt"))),
             QByteArray("50001|北京|北京|1|1|1|0|1|1\r\n"));
    // No update folder remains in the program folder after installing.
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("update"))));
}

void TestUpdateWindow::failedInstallationsLeaveTheProgramFolder_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");

    QTest::newRow("a package signed with another key")
        << "other key" << QStringLiteral("错误|出错：更新包的签名无效，不是发布者发布的，不能安装");
    QTest::newRow("a package signed for another version than announced")
        << "other version" << QStringLiteral("错误|出错：更新包签名的版本 1.12 与服务器公布的版本 1.11 不一致，不能安装");
    QTest::newRow("a package the server does not have")
        << "missing" << QStringLiteral("错误|出错：下载更新包失败：服务器回答了错误 404 Not Found");
}

void TestUpdateWindow::failedInstallationsLeaveTheProgramFolder()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);

    ProgramFolder folder;
    // Only the other-key row signs with a new key pair, whose public half the folder does not
    // hold.
    const QByteArray secretKey = fault == u"other key" ? GenerateUpdateKeyPair().secretKeyHex : folder.keys.secretKeyHex;
    const SignedPackage package =
        makePackage(fault == u"other version" ? QStringLiteral("1.12") : QStringLiteral("1.11"), secretKey);
    LocalHttpServer server;
    // Without these routes, the missing row's package request gets a 404.
    if (fault != u"missing")
        servePackage(server, package);
    server.start();
    // The answer carries no notes.
    answerCheckWithPackage(server, QStringLiteral("@@@@"));
    const QMap<QString, QByteArray> before = folderDigests(folder.path(QString()));
    MessageLog log;

    TFormUpdate form(nullptr, folder.setup());
    checkAndWait(form, server.url(CheckPath));
    form.show();
    form.Button_OK->click();
    // Waits for the notice and then the error message.
    QTRY_COMPARE(log.messages().size(), 2);

    QCOMPARE(log.messages(), (QStringList{Notice, message}));
    QCOMPARE(folder.quits, 0);
    QVERIFY(folder.started.isEmpty());
    // After a failure the window stays open with OK disabled, and the folder stays as it was.
    QVERIFY(form.isVisible());
    QVERIFY(!form.Button_OK->isEnabled());
    QCOMPARE(folderDigests(folder.path(QString())), before);
}

// QTEST_MAIN gives the widgets the application they need.
QTEST_MAIN(TestUpdateWindow)
#include "tst_updatewindow.moc"
