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
#include <atomic>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringDecoder>
#include <QMutex>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <zip.h>

namespace {

// The route every test registers on its local server; server.url joins it to the server's address.
const QString UploadPath = QStringLiteral("/zb_users/upload/hyetora/upload.php");

// The smallest share the tests send: a message, a source and one formula line, with no
// attachments.
TShareRequest formulaRequest()
{
    TShareRequest request;
    request.message = QStringLiteral("请审核");
    request.source = QStringLiteral("北京市地方标准");
    request.customFormulaLines = {QStringLiteral("50001|北京|北京|1|2001|0.811|0|8|0.711")};
    return request;
}

// Answers the one question before a share, remembering what it showed.
class Consent
{
public:
    // Every question the share asks goes to this answerer, which records the text and gives the
    // fixed answer; the destructor sets an empty answerer again, so it cannot outlive the test
    // that made it.
    explicit Consent(bool yes)
    {
        MessageBoxes::setAnswerer([this, yes](const QString &text) {
            questions << text;
            return yes;
        });
    }
    ~Consent() { MessageBoxes::setAnswerer({}); }
    QStringList questions;
};

// Counts hidden and system entries too, so a share folder left by the share shows up; expected
// names are removed from the result, which must then be empty.
QStringList leftovers(const QString &folder, const QStringList &expected = {})
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

// Reads the uploaded bytes in memory with libzip into a name-to-content map; bytes that are not a
// ZIP give an empty map.
QMap<QString, QByteArray> zipContents(const std::string &zip)
{
    QMap<QString, QByteArray> contents;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(zip.data(), zip_uint64_t(zip.size()), 0, &error);
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive)
        return contents;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        QByteArray bytes;
        char buffer[4096];
        zip_int64_t got;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, qsizetype(got));
        zip_fclose(file);
        contents.insert(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)), bytes);
    }
    zip_discard(archive);
    return contents;
}

// The tests expect none after a share returns, so the share must close its progress dialog itself
// on every path.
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
    void asksOnceThenSendsOnlyWhatItShowed();
    void aShareTheUserDeclinesSendsNothing();
    void aLinkInTheTemporaryFolderIsNeverFollowed();
};

// The reply must reach the box byte for byte, line break included; an empty reply still shows the
// box.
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
    // The handler runs on the server's thread, so fileNames is guarded by the lock, which is held
    // again before it is read below.
    server.routes().Post(UploadPath.toStdString(), [&](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker locker(&lock);
        for (const auto &[name, part] : request.files)
            fileNames << QString::fromStdString(name) + u'=' + QString::fromStdString(part.filename);
        response.set_content(reply.toStdString(), "text/plain; charset=utf-8");
    });
    server.start();
    QTemporaryDir temp;
    const QString options = temp.filePath(QStringLiteral("options.ini"));
    // The value under [SHARE] becomes the uploaded file's name, "13800138000.zip", as the check of
    // fileNames shows.
    putFile(options, QByteArray("[SHARE]\r\n\xca\xd6\xbb\xfa=13800138000\r\n"));
    MessageLog log;
    Consent consent(true);

    // The last three arguments are the upload address, the time-out in milliseconds, and the
    // folder where the share makes and then removes its working files.
    ShareFormulaWithProgress(nullptr, formulaRequest(), options, server.url(UploadPath), 5000, temp.path());

    // MessageLog keeps each box as "title|text"; exactly one information box is expected.
    QCOMPARE(log.messages(), QStringList{QStringLiteral("信息|") + QString::fromUtf8(reply)});
    QMutexLocker locker(&lock);
    QCOMPARE(fileNames, QStringList{QStringLiteral("file=13800138000.zip")});
    // Only the options file the test wrote may remain, so the share must delete its package and
    // working folder after the upload.
    QCOMPARE(leftovers(temp.path(), {QStringLiteral("options.ini")}), QStringList());
    QVERIFY(!visibleProgressDialog());
}

// The 0.3 seconds in the first message follow from the 300 ms time-out passed to the share below.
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
    // With "stall", the handler waits 5 seconds, far past the 300 ms time-out, so the share gives
    // up before the 500 is sent; "bad address" never reaches the server.
    server.routes().Post(UploadPath.toStdString(), [&](const httplib::Request &, httplib::Response &response) {
        if (behaviour == u"stall")
            server.stall(5000);
        response.status = 500;
        response.set_content("boom", "text/plain");
    });
    server.start();
    QTemporaryDir temp;
    MessageLog log;
    Consent consent(true);
    const QString url = behaviour == u"bad address" ? QStringLiteral("ftp://127.0.0.1/upload.php") : server.url(UploadPath);

    // No options file is written here, and the share still goes ahead, so a missing options file
    // must not stop it.
    ShareFormulaWithProgress(nullptr, formulaRequest(), temp.filePath(QStringLiteral("options.ini")), url, 300,
                             temp.path());

    QCOMPARE(log.messages(), QStringList{message});
    QCOMPARE(leftovers(temp.path()), QStringList());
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
    Consent consent(true);
    bool sawDialog = false;
    QTimer watcher;
    // The watcher can fire only while the share runs an event loop, since the call below does not
    // return until the share ends; each tick looks for the modal dialog with its label and presses
    // its cancel button.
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
    // sawDialog keeps the value of the last tick that found a visible dialog.
    watcher.stop();

    QVERIFY(sawDialog);
    // A cancel must end without any box and without leftovers, although the server is still
    // stalled.
    QCOMPARE(log.messages(), QStringList());
    QCOMPARE(leftovers(temp.path()), QStringList());
}

void TestShareDialog::asksOnceThenSendsOnlyWhatItShowed()
{
    LocalHttpServer server;
    QMutex lock;
    std::string package;
    server.routes().Post(UploadPath.toStdString(), [&](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker locker(&lock);
        package = request.files.begin()->second.content;
        response.set_content("收到", "text/plain; charset=utf-8");
    });
    server.start();
    QTemporaryDir temp;
    QTemporaryDir attachments;
    // Two attachments share the name 雨量.xls: the question and the package hold only one, of 5
    // bytes, the one listed later; the missing 已删除.txt is dropped without a word.
    putFile(attachments.filePath(QStringLiteral("a/雨量.xls")), QByteArray(2048, 'r'));
    putFile(attachments.filePath(QStringLiteral("b/雨量.xls")), "later");
    // 3 × 1024 × 1024 / 2 = 1,572,864 bytes, which the question shows as 1.5 MB.
    putFile(attachments.filePath(QStringLiteral("照片.jpg")), QByteArray(3 * 1024 * 1024 / 2, 'p'));
    const QString options = temp.filePath(QStringLiteral("options.ini"));
    putFile(options, QByteArray("[SHARE]\r\n\xca\xd6\xbb\xfa=13800138000\r\n"));
    // The user's file holds private formulas besides the one shared.
    const QStringList customLines = {QStringLiteral("50001|北京|北京|1|2001|0.811|0|8|0.711"),
                                     QStringLiteral("50002|我的|私有|1|9999|0.1|0|1|0.1"),
                                     QStringLiteral("0|12|345")};
    TShareRequest request = formulaRequest();
    // Only the line whose id is 50001 is kept, so the private 50002 line and the short line appear
    // neither in the question nor in the package.
    request.customFormulaLines = SharedFormulaLines(customLines, QStringLiteral("50001"));
    request.attachments = {attachments.filePath(QStringLiteral("a/雨量.xls")),
                           attachments.filePath(QStringLiteral("b/雨量.xls")),
                           attachments.filePath(QStringLiteral("照片.jpg")),
                           attachments.filePath(QStringLiteral("已删除.txt"))};
    MessageLog log;
    Consent consent(true);

    ShareFormulaWithProgress(nullptr, request, options, server.url(UploadPath), 5000, temp.path());

    // Exactly one question, listing exactly what is sent: the formula, the phone, the message, the
    // source and each attachment with its size.
    QCOMPARE(consent.questions,
             QStringList{QStringLiteral("分享将把以下内容发送给发布者：\n\n"
                                        "公式：50001|北京|北京|1|2001|0.811|0|8|0.711\n"
                                        "手机：13800138000\n"
                                        "留言：请审核\n"
                                        "出处：北京市地方标准\n"
                                        "附件：雨量.xls（5 字节）\n"
                                        "附件：照片.jpg（1.5 MB）\n"
                                        "\n自定义公式文件中的其他公式不会发送。确定发送吗？")});
    QCOMPARE(log.messages(), QStringList{QStringLiteral("信息|收到")});
    QMutexLocker locker(&lock);
    // The names come back sorted by QMap, so the order checked below is not the order of the
    // attachments.
    const QMap<QString, QByteArray> contents = zipContents(package);
    QCOMPARE(contents.keys(), (QStringList{QStringLiteral("信息.txt"), QStringLiteral("照片.jpg"),
                                           QStringLiteral("雨量.xls")}));
    // 信息.txt is expected in GBK with CRLF line ends: the phone, the message and the source as
    // key=value lines, then the shared formula lines.
    QStringDecoder gbk("GBK");
    QCOMPARE(QString(gbk.decode(contents.value(QStringLiteral("信息.txt")))),
             QStringLiteral("手机=13800138000\r\n留言=请审核\r\n出处=北京市地方标准\r\n"
                            "50001|北京|北京|1|2001|0.811|0|8|0.711\r\n"));
}

void TestShareDialog::aShareTheUserDeclinesSendsNothing()
{
    LocalHttpServer server;
    // Atomic, because the handler would count on the server's thread while the test reads the
    // count on its own.
    std::atomic<int> requests{0};
    server.routes().Post(UploadPath.toStdString(), [&](const httplib::Request &, httplib::Response &response) {
        ++requests;
        response.set_content("收到", "text/plain");
    });
    server.start();
    QTemporaryDir temp;
    MessageLog log;
    Consent consent(false);

    ShareFormulaWithProgress(nullptr, formulaRequest(), temp.filePath(QStringLiteral("options.ini")),
                             server.url(UploadPath), 5000, temp.path());

    // A refusal must still have come from the single question, and then nothing is uploaded, shown
    // or left on disk.
    QCOMPARE(consent.questions.size(), 1);
    QCOMPARE(requests.load(), 0);
    QCOMPARE(log.messages(), QStringList());
    QCOMPARE(leftovers(temp.path()), QStringList());
}

// A symbolic link at formula_share points into another folder; the share must work without writing
// or deleting through it.
void TestShareDialog::aLinkInTheTemporaryFolderIsNeverFollowed()
{
    LocalHttpServer server;
    server.routes().Post(UploadPath.toStdString(), [](const httplib::Request &, httplib::Response &response) {
        response.set_content("收到", "text/plain");
    });
    server.start();
    QTemporaryDir temp;
    QTemporaryDir victim;
    putFile(victim.filePath(QStringLiteral("论文/第一章.docx")), "a year of work");
    // Placed by someone else sharing the temporary folder, at the name an
    // earlier version used for its share folder.
    QVERIFY(QFile::link(victim.path(), temp.filePath(QStringLiteral("formula_share"))));
    MessageLog log;
    Consent consent(true);

    ShareFormulaWithProgress(nullptr, formulaRequest(), temp.filePath(QStringLiteral("options.ini")),
                             server.url(UploadPath), 5000, temp.path());

    QCOMPARE(log.messages(), QStringList{QStringLiteral("信息|收到")});
    QCOMPARE(fileBytes(victim.filePath(QStringLiteral("论文/第一章.docx"))), QByteArray("a year of work"));
    // The link itself must survive, so the share never removes or reuses an entry it did not make.
    QCOMPARE(leftovers(temp.path()), QStringList{QStringLiteral("formula_share")});
}

// QTEST_MAIN rather than the GUI-less form, because the share shows a progress dialog, which needs
// a QApplication.
QTEST_MAIN(TestShareDialog)
#include "tst_sharedialog.moc"
