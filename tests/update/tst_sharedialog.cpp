// The share step as the editor's workflow runs it, against a real HTTP
// server on 127.0.0.1: the reply in the box "信息", failures as "出错：…",
// a stalled server ended by the time-out, a cancel from the progress dialog,
// and no share folder left behind.
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "support/MessageLog.h"
#include "ShareDialog.h"
#include "ShareFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString UploadPath = QStringLiteral("/zb_users/upload/hyetora/upload.php");

TShareRequest formulaRequest()
{
    TShareRequest request;
    request.message = QStringLiteral("请审核");
    request.source = QStringLiteral("北京市地方标准");
    request.customFormulaLines = {QStringLiteral("50001|北京|北京|1|2001|0.811|0|8|0.711")};
    return request;
}

QProgressDialog *visibleProgressDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QProgressDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

class TestShareDialog : public QObject
{
    Q_OBJECT

private slots:
    void showsTheReplyInTheInformationBox_data();
    void showsTheReplyInTheInformationBox();
    void failedSharesShowTheError_data();
    void failedSharesShowTheError();
    void cancelFromTheProgressDialogEndsQuietly();
};

void TestShareDialog::showsTheReplyInTheInformationBox_data()
{
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("the reply unchanged") << QByteArray("收到，谢谢分享！\n编号 12");
    QTest::newRow("an empty reply gives an empty box") << QByteArray();
}

void TestShareDialog::showsTheReplyInTheInformationBox()
{
    QFETCH(QByteArray, reply);

    LocalHttpServer server;
    QMutex lock;
    QStringList fileNames;
    server.routes().Post(UploadPath.toStdString(), [&](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker locker(&lock);
        for (const auto &[name, part] : request.files)
            fileNames << QString::fromStdString(name) + u'=' + QString::fromStdString(part.filename);
        response.set_content(reply.toStdString(), "text/plain; charset=utf-8");
    });
    server.start();
    QTemporaryDir temp;
    const QString options = temp.filePath(QStringLiteral("options.ini"));
    putFile(options, QByteArray("[SHARE]\r\n\xca\xd6\xbb\xfa=13800138000\r\n"));
    MessageLog log;

    ShareFormulaWithProgress(nullptr, formulaRequest(), options, server.url(UploadPath), 5000, temp.path());

    QCOMPARE(log.messages(), QStringList{QStringLiteral("信息|") + QString::fromUtf8(reply)});
    QMutexLocker locker(&lock);
    QCOMPARE(fileNames, QStringList{QStringLiteral("file=13800138000.zip")});
    QVERIFY(!QFileInfo::exists(TShareFolder::folderIn(temp.path())));
    QVERIFY(!visibleProgressDialog());
}

void TestShareDialog::failedSharesShowTheError_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("message");

    QTest::newRow("a stalled server ends by the time-out")
        << "stall" << QStringLiteral("错误|出错：分享上传失败：服务器在 0.3 秒内没有回应，连接已断开");
    QTest::newRow("an HTTP error status")
        << "error" << QStringLiteral("错误|出错：分享上传失败：服务器回答了错误 500 Internal Server Error");
    QTest::newRow("an upload address that is no web address")
        << "bad address" << QStringLiteral("错误|出错：网络地址“ftp://127.0.0.1/upload.php”无效");
}

void TestShareDialog::failedSharesShowTheError()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, message);

    LocalHttpServer server;
    server.routes().Post(UploadPath.toStdString(), [&](const httplib::Request &, httplib::Response &response) {
        if (behaviour == u"stall")
            server.stall(5000);
        response.status = 500;
        response.set_content("boom", "text/plain");
    });
    server.start();
    QTemporaryDir temp;
    MessageLog log;
    const QString url = behaviour == u"bad address" ? QStringLiteral("ftp://127.0.0.1/upload.php") : server.url(UploadPath);

    ShareFormulaWithProgress(nullptr, formulaRequest(), temp.filePath(QStringLiteral("options.ini")), url, 300,
                             temp.path());

    QCOMPARE(log.messages(), QStringList{message});
    QVERIFY(!QFileInfo::exists(TShareFolder::folderIn(temp.path())));
    QVERIFY(!visibleProgressDialog());
}

void TestShareDialog::cancelFromTheProgressDialogEndsQuietly()
{
    LocalHttpServer server;
    server.routes().Post(UploadPath.toStdString(), [&](const httplib::Request &, httplib::Response &response) {
        server.stall(5000);
        response.set_content("late", "text/plain");
    });
    server.start();
    QTemporaryDir temp;
    MessageLog log;
    bool sawDialog = false;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&] {
        if (QProgressDialog *dialog = visibleProgressDialog()) {
            sawDialog = dialog->isModal() && dialog->labelText() == u"正在上传分享的公式，请稍候……";
            if (auto *button = dialog->findChild<QPushButton *>(); button && button->text() == u"取消")
                button->click();
        }
    });
    watcher.start(10);

    ShareFormulaWithProgress(nullptr, formulaRequest(), temp.filePath(QStringLiteral("options.ini")),
                             server.url(UploadPath), 5000, temp.path());
    watcher.stop();

    QVERIFY(sawDialog);
    QCOMPARE(log.messages(), QStringList());
    QVERIFY(!QFileInfo::exists(TShareFolder::folderIn(temp.path())));
}

QTEST_MAIN(TestShareDialog)
#include "tst_sharedialog.moc"
