// The share package and its upload, against a real HTTP server on 127.0.0.1:
// what the server receives, the info file's bytes, and a share folder that is
// gone afterwards whatever happened.
#include "OmbrolexError.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"
#include "ContactPhone.h"
#include "ShareFolder.h"
#include "SharePackage.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

// Route the local server answers; each test posts to server.url of this path, so a request sent
// anywhere else reaches no handler and is not counted.
const QString UploadPath = QStringLiteral("/zb_users/upload/hyetora/upload.php");

// Written by the server's handler on its own thread and read by the test once ShareFormula has
// returned, so every access is made under the test's QMutex.
struct ReceivedUpload
{
    // Number of POSTs that arrived, so the test can require that the package goes up in exactly
    // one request.
    int requests = 0;
    // Every file part of every request, in arrival order; an extra part in any request shows up
    // here.
    std::vector<httplib::MultipartFormData> parts;
};

// One local file header as stored in the raw bytes, so the test sees the flag word and method
// exactly as the uploader wrote them.
struct LocalEntry
{
    QString name;
    // General-purpose flag word; the test requires bit 0x0800, which marks the stored name as
    // UTF-8.
    quint16 flags;
    // Compression method word, compared with ZIP_CM_DEFLATE.
    quint16 method;
};

// Reads a little-endian 16-bit value; the caller must keep at + 1 inside the array. Example: bytes
// 0x50 0x4b give 0x4b50.
quint16 le16(const QByteArray &bytes, qsizetype at)
{
    // Each char goes through quint8 first so that a byte above 0x7f is not sign-extended before
    // the shift and the OR.
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

quint32 le32(const QByteArray &bytes, qsizetype at)
{
    // Low half first: bytes 50 4b 03 04 give 0x04034b50, the ZIP local header signature.
    return quint32(le16(bytes, at)) | quint32(le16(bytes, at + 2)) << 16;
}

// The local file headers, walked from the start of the archive.
QList<LocalEntry> localEntries(const QByteArray &zip)
{
    QList<LocalEntry> entries;
    qsizetype at = 0;
    // The walk ends when fewer than the 30 fixed header bytes remain or when the signature no
    // longer matches, which happens at the central directory after the last entry.
    while (at + 30 <= zip.size() && le32(zip, at) == 0x04034b50) {
        const quint16 flags = le16(zip, at + 6);
        const quint16 method = le16(zip, at + 8);
        // The walk needs sizes in the header itself, because the next header is found by skipping
        // the name, the extra field and this many compressed bytes.
        const quint32 compressed = le32(zip, at + 18);
        const quint16 nameLength = le16(zip, at + 26);
        const quint16 extraLength = le16(zip, at + 28);
        entries.append({QString::fromUtf8(zip.mid(at + 30, nameLength)), flags, method});
        // Example: an 8-byte name, no extra field and 100 compressed bytes put the next header at
        // at + 138.
        at += 30 + nameLength + extraLength + compressed;
    }
    return entries;
}

// Every entry's bytes, read back through libzip.
QMap<QString, QByteArray> zipContents(const QByteArray &zip)
{
    QMap<QString, QByteArray> contents;
    zip_error_t error;
    zip_error_init(&error);
    // Passing 0 as freep makes libzip read zip's buffer in place without freeing it; zip outlives
    // the archive because both end in this function.
    zip_source_t *source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    // A buffer libzip cannot open gives an empty map, and the callers' key comparisons then fail.
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive)
        return contents;
    // Keys are the stored names decoded as UTF-8. QMap keeps them sorted, which is why the tests
    // compare keys() with sorted lists.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        QByteArray bytes;
        char buffer[4096];
        zip_int64_t got;
        // Reads 4 KiB at a time until zip_fread returns 0 at the end of the entry or -1 on an
        // error.
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, qsizetype(got));
        zip_fclose(file);
        contents.insert(QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)), bytes);
    }
    // zip_discard releases the archive without writing anything back, since it was only read.
    zip_discard(archive);
    return contents;
}

// What a share left in the temporary folder: nothing, once it is over.
QStringList leftovers(const QString &folder)
{
    // Hidden and System are included so that a dot-file or special file left by a share is still
    // listed; an empty list means the folder was cleared completely.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

// Each private slot is a QTest case; a slot ending in _data supplies the rows for the slot of the
// same name.
class TestSharePackage : public QObject
{
    Q_OBJECT

private slots:
    void uploadsOnePartHoldingThePackage();
    void packsTheShareFolder_data();
    void packsTheShareFolder();
    void failedSharesLeaveNoShareFolder_data();
    void failedSharesLeaveNoShareFolder();
    void readsTheContactPhone_data();
    void readsTheContactPhone();
    void sharesOnlyTheFormulasOwnLine_data();
    void sharesOnlyTheFormulasOwnLine();
    void aFormulaNotInTheFileIsNotShared();
    void sendsExactlyWhatTheQuestionShows();
};

// Runs a complete share against the local server, then checks the one uploaded part, the raw zip
// headers, the decoded contents and the emptiness of the temporary folder.
void TestSharePackage::uploadsOnePartHoldingThePackage()
{
    QTemporaryDir temp;
    QTemporaryDir attachments;
    // The attachment has a Chinese name, so the UTF-8 name flag check below has something to
    // catch.
    putFile(attachments.filePath(QStringLiteral("北京雨量.xls")), "rain data");

    LocalHttpServer server;
    ReceivedUpload received;
    QMutex lock;
    // The handler runs on the server's thread; its by-reference captures stay valid because
    // server, received and lock all live until this function ends.
    server.routes().Post(UploadPath.toStdString(), [&](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker locker(&lock);
        ++received.requests;
        // request.files holds every multipart file part, and all of them are kept, so a second
        // part would fail the size check.
        for (const auto &[name, part] : request.files)
            received.parts.push_back(part);
        // ShareFormula returns this body as its reply, and the comparison below checks that it is
        // decoded as UTF-8.
        response.set_content("收到，谢谢分享", "text/plain; charset=utf-8");
    });
    server.start();

    TShareRequest request;
    request.contactPhone = QStringLiteral("13800138000");
    request.message = QStringLiteral("请审核");
    request.source = QStringLiteral("北京市地方标准");
    request.attachments = {attachments.filePath(QStringLiteral("北京雨量.xls"))};
    // A formula line and a bare id line; both must appear in the info file in this order, after
    // the three key lines.
    request.customFormulaLines = {QStringLiteral("50001|北京|北京|1|2001|0.811|0|8|0.711"),
                                  QStringLiteral("0|12|345")};

    // The last argument is the timeout in milliseconds; the failure test passes 300 and gets the
    // message for 0.3 seconds.
    const QString reply = ShareFormula(request, server.url(UploadPath), temp.path(), 5000);

    QCOMPARE(reply, QStringLiteral("收到，谢谢分享"));
    // The lock is taken again because the handler thread wrote received; holding it here makes
    // those writes visible.
    QMutexLocker locker(&lock);
    QCOMPARE(received.requests, 1);
    QCOMPARE(received.parts.size(), size_t(1));
    const httplib::MultipartFormData &part = received.parts.front();
    QCOMPARE(QString::fromStdString(part.name), QStringLiteral("file"));
    // The part's file name is the contact phone followed by .zip.
    QCOMPARE(QString::fromUtf8(part.filename.c_str()), QStringLiteral("13800138000.zip"));
    QCOMPARE(QString::fromStdString(part.content_type), QStringLiteral("application/zip"));

    const QByteArray zip = QByteArray::fromStdString(part.content);
    const QList<LocalEntry> entries = localEntries(zip);
    QCOMPARE(entries.size(), 2);
    for (const LocalEntry &entry : entries) {
        // Both entries, the attachment included, must carry the UTF-8 name flag and be deflated.
        QVERIFY2(entry.flags & 0x0800, qPrintable(entry.name + QStringLiteral(" lacks the UTF-8 flag")));
        QCOMPARE(entry.method, quint16(ZIP_CM_DEFLATE));
    }
    const QMap<QString, QByteArray> contents = zipContents(zip);
    // The keys come out in QMap's UTF-16 order: 信 (U+4FE1) sorts before 北 (U+5317).
    QCOMPARE(contents.keys(), (QStringList{QStringLiteral("信息.txt"), QStringLiteral("北京雨量.xls")}));
    QCOMPARE(contents.value(QStringLiteral("北京雨量.xls")), QByteArray("rain data"));
    // The info file is GBK with CRLF line ends: phone, message and source as key=value lines, then
    // each formula line as given.
    QStringDecoder gbk("GBK");
    QCOMPARE(QString(gbk.decode(contents.value(QStringLiteral("信息.txt")))),
             QStringLiteral("手机=13800138000\r\n留言=请审核\r\n出处=北京市地方标准\r\n"
                            "50001|北京|北京|1|2001|0.811|0|8|0.711\r\n0|12|345\r\n"));
    // Whether or not the upload succeeded, no share folder may remain in the temporary folder.
    QCOMPARE(leftovers(temp.path()), QStringList());
}

void TestSharePackage::packsTheShareFolder_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QStringList>("attachments"); // relative to a scratch folder; "-" prefix: not created
    QTest::addColumn<QString>("packageName");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("lastAttachmentBytes");

    // With an empty phone the package name is just the extension.
    QTest::newRow("no phone names the package .zip") << QString() << QStringList() << ".zip"
                                                     << QStringList{QStringLiteral("信息.txt")} << QByteArray();
    // Two attachments share one file name: the zip holds one entry for it, with the bytes of the
    // later file, b/图.png.
    QTest::newRow("of two attachments with one name the later wins")
        << "139" << QStringList{"a/图.png", "b/图.png"} << "139.zip"
        << QStringList{QStringLiteral("信息.txt"), QStringLiteral("图.png")} << QByteArray("b/图.png");
    // The '-' row is listed but never created, so the package skips it; kept.txt sorts before
    // 信息.txt because ASCII code points are lower.
    QTest::newRow("a deleted attachment is left out")
        << "139" << QStringList{"-gone.txt", "kept.txt"} << "139.zip"
        << QStringList{QStringLiteral("kept.txt"), QStringLiteral("信息.txt")} << QByteArray("kept.txt");
    // Slashes in the phone become underscores, so "../13/9" names the file ".._13_9.zip" inside
    // the share folder, not a path above it.
    QTest::newRow("path characters in the phone stay inside the folder")
        << "../13/9" << QStringList() << ".._13_9.zip" << QStringList{QStringLiteral("信息.txt")} << QByteArray();
}

void TestSharePackage::packsTheShareFolder()
{
    QFETCH(QString, phone);
    QFETCH(QStringList, attachments);
    QFETCH(QString, packageName);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, lastAttachmentBytes);

    QTemporaryDir temp;
    QTemporaryDir scratch;
    // A folder an interrupted share left behind is no concern of a new one.
    putFile(QDir(temp.path()).filePath(QStringLiteral("formula_share/stale.txt")), "old");

    TShareRequest request;
    request.contactPhone = phone;
    for (const QString &name : attachments) {
        // A leading '-' marks an attachment path that is put into the request without being
        // created.
        const bool exists = !name.startsWith(u'-');
        const QString path = scratch.filePath(exists ? name : name.mid(1));
        if (exists)
            putFile(path, name.toUtf8());
        request.attachments << path;
    }

    // TShareFolder gives the folder a share is built in; its path() ends in a slash, as the
    // comparisons below rely on.
    TShareFolder folder(temp.path());
    // Only packs; nothing is uploaded in this test.
    const QString package = BuildSharePackage(request, folder.path());
    QCOMPARE(QFileInfo(package).fileName(), packageName);
    // The package lies directly in the share folder, so a phone containing "../" did not move it
    // elsewhere.
    QCOMPARE(QFileInfo(package).absolutePath() + u'/', folder.path());
    QFile file(package);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QMap<QString, QByteArray> contents = zipContents(file.readAll());
    QCOMPARE(contents.keys(), entries);
    // The info file starts with a fixed GBK key, then the phone exactly as given, then CRLF; in
    // the path row the raw "../13/9" is kept here even though the file name was changed.
    QVERIFY(ShareInfoFileBytes(request).startsWith(QByteArray("\xca\xd6\xbb\xfa=") + phone.toUtf8() + "\r\n"));
    // Only rows with attachments check contents; the entry name is the file-name part of the
    // expected bytes, for example "b/图.png" gives "图.png".
    if (!lastAttachmentBytes.isEmpty())
        QCOMPARE(contents.value(QFileInfo(QString::fromUtf8(lastAttachmentBytes)).fileName()), lastAttachmentBytes);
}

void TestSharePackage::failedSharesLeaveNoShareFolder_data()
{
    QTest::addColumn<QString>("behaviour");
    QTest::addColumn<QString>("message");

    // A 500 status fails the share, and the message carries both the code and its reason phrase.
    QTest::newRow("an HTTP error status fails the share")
        << "error" << QStringLiteral("分享上传失败：服务器回答了错误 500 Internal Server Error");
    // The handler stalls for 5000 ms while the share allows 300 ms, which the message shows as 0.3
    // seconds.
    QTest::newRow("a server that never answers times out")
        << "stall" << QStringLiteral("分享上传失败：服务器在 0.3 秒内没有回应，连接已断开");
    // An empty message means only the prefix is checked, because the text after it comes from the
    // failed connection.
    QTest::newRow("a closed port cannot be reached") << "closed" << QString();
}

void TestSharePackage::failedSharesLeaveNoShareFolder()
{
    QFETCH(QString, behaviour);
    QFETCH(QString, message);

    QTemporaryDir temp;
    // The server is held in a unique_ptr so that the closed row can destroy it after taking its
    // URL.
    auto server = std::make_unique<LocalHttpServer>();
    LocalHttpServer *raw = server.get();
    server->routes().Post(UploadPath.toStdString(), [&](const httplib::Request &, httplib::Response &response) {
        // Blocks this handler far beyond the client's 300 ms timeout.
        if (behaviour == u"stall")
            raw->stall(5000);
        response.status = 500;
        response.set_content("boom", "text/plain");
    });
    server->start();
    const QString url = server->url(UploadPath);
    // Once the server is gone the URL still names its port, but nothing accepts connections there.
    if (behaviour == u"closed")
        server.reset();

    TShareRequest request;
    request.contactPhone = QStringLiteral("139");
    try {
        ShareFormula(request, url, temp.path(), 300);
        QFAIL("the share succeeded");
    } catch (const OmbrolexError &error) {
        if (!message.isEmpty())
            QCOMPARE(error.message(), message);
        else
            QVERIFY2(error.message().startsWith(QStringLiteral("分享上传失败：无法与服务器通信")),
                     qPrintable(error.message()));
    }
    // Whichever way the upload failed, the share folder it made is removed.
    QCOMPARE(leftovers(temp.path()), QStringList());
}

void TestSharePackage::readsTheContactPhone_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QString>("phone");

    QTest::newRow("no settings file gives no phone") << QByteArray() << QString();
    // The key is given as raw bytes under the SHARE section, and the blanks around the value are
    // trimmed away.
    QTest::newRow("the phone in the share section")
        << QByteArray("[LASTDATA]\r\n[SHARE]\r\n\xca\xd6\xbb\xfa= 13800138000 \r\n") << "13800138000";
    QTest::newRow("a file without the key gives no phone") << QByteArray("[OPTIONS]\r\n") << QString();
}

void TestSharePackage::readsTheContactPhone()
{
    QFETCH(QByteArray, options);
    QFETCH(QString, phone);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("options.ini"));
    // An empty row writes no file at all, so ReadContactPhone is handed a path that does not
    // exist.
    if (!options.isEmpty())
        putFile(path, options);
    QCOMPARE(ReadContactPhone(path), phone);
}

namespace {

// A user's custom file: private formulas, a comment, the hidden ids, and
// formula 50002 modified once (its later line is the one that counts).
const QStringList CustomLines = {QStringLiteral("// 我的公式"),
                                 QStringLiteral("50001|北京|北京|1|2001|0.811|0|8|0.711"),
                                 QStringLiteral("50002|上海|上海|1|1600|0.5|0|7|0.6"),
                                 QStringLiteral("0|12|345"),
                                 QStringLiteral("50002|上海|上海|1|1700|0.5|0|7|0.6"),
                                 QStringLiteral("123|天津|天津|1|3833|0.85|0|17|0.85")};

} // namespace

void TestSharePackage::sharesOnlyTheFormulasOwnLine_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("lines");

    // For each id the result is that formula's line alone; the comment line, the 0|12|345 line and
    // other ids are left out.
    QTest::newRow("a user formula alone")
        << "50001" << QStringList{QStringLiteral("50001|北京|北京|1|2001|0.811|0|8|0.711")};
    // 50002 is stored twice, and the later line, with 1700, is the one chosen.
    QTest::newRow("a formula stored twice sends its last line")
        << "50002" << QStringList{QStringLiteral("50002|上海|上海|1|1700|0.5|0|7|0.6")};
    QTest::newRow("a modified catalogue formula alone")
        << "123" << QStringList{QStringLiteral("123|天津|天津|1|3833|0.85|0|17|0.85")};
}

void TestSharePackage::sharesOnlyTheFormulasOwnLine()
{
    QFETCH(QString, id);
    QFETCH(QStringList, lines);

    TShareRequest request;
    request.contactPhone = QStringLiteral("139");
    // SharedFormulaLines picks from the user's whole file; the result becomes the request's
    // formula lines exactly as returned.
    request.customFormulaLines = SharedFormulaLines(CustomLines, id);
    QCOMPARE(request.customFormulaLines, lines);
    QStringDecoder gbk("GBK");
    // With no message and no source, the info file still holds those keys with empty values,
    // followed by the chosen line.
    QCOMPARE(QString(gbk.decode(ShareInfoFileBytes(request))),
             QStringLiteral("手机=139\r\n留言=\r\n出处=\r\n") + lines.first() + QStringLiteral("\r\n"));
}

void TestSharePackage::aFormulaNotInTheFileIsNotShared()
{
    try {
        // An id missing from the file throws; getting past this call at all fails the test.
        SharedFormulaLines(CustomLines, QStringLiteral("50003"));
        QFAIL("a line was chosen");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), QStringLiteral("要分享的公式 50003 不在自定义公式文件中，没有发送"));
    }
}

// Attachments whose names clash with the info file or the package are renamed, a link planted in
// the share folder is not packed, and the confirmation text lists each attachment under its sent
// name.
void TestSharePackage::sendsExactlyWhatTheQuestionShows()
{
    QTemporaryDir temp;
    QTemporaryDir scratch;
    // Lies outside the share folder and becomes the target of the planted link below.
    const QString secret = scratch.filePath(QStringLiteral("secret.txt"));
    putFile(secret, "someone else's file");
    TShareRequest request;
    request.contactPhone = QStringLiteral("13912345678");
    request.customFormulaLines = {QStringLiteral("50001|北京|北京|1|1|1|0|1|1")};
    // Attachments named like the info file and like the package itself.
    for (const QString &name : {QStringLiteral("a/信息.txt"), QStringLiteral("b/13912345678.ZIP"),
                                QStringLiteral("c/图.png")}) {
        // Each attachment's bytes are its relative name, which tells which entry came from which
        // source.
        putFile(scratch.filePath(name), name.toUtf8());
        request.attachments << scratch.filePath(name);
    }

    TShareFolder folder(temp.path());
    // A link planted in the share folder before the package is made.
    QVERIFY(QFile::link(secret, folder.path() + QStringLiteral("planted.txt")));
    const QString package = BuildSharePackage(request, folder.path());

    QFile file(package);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QMap<QString, QByteArray> contents = zipContents(file.readAll());
    // The 信息.txt entry is the info file built from the request, not the attachment of the same
    // name.
    QCOMPARE(contents.value(QStringLiteral("信息.txt")), ShareInfoFileBytes(request));
    // An attachment named like the info file is stored under a 附件_ prefix.
    QCOMPARE(contents.value(QStringLiteral("附件_信息.txt")), QByteArray("a/信息.txt"));
    // 13912345678.ZIP differs from the package name only in case and is still renamed.
    QCOMPARE(contents.value(QStringLiteral("附件_13912345678.ZIP")), QByteArray("b/13912345678.ZIP"));
    // A name that clashes with nothing is kept as it is.
    QCOMPARE(contents.value(QStringLiteral("图.png")), QByteArray("c/图.png"));
    // Exactly four entries: neither planted.txt nor the package itself is packed.
    QCOMPARE(contents.size(), 4);
    // The question names every attachment as it is sent.
    const QString question = ShareConfirmationText(request);
    // Every entry except the info file must appear in the question as 附件：name followed by （.
    for (const QString &name : contents.keys()) {
        if (name != u"信息.txt")
            QVERIFY2(question.contains(QStringLiteral("附件：%1（").arg(name)), qPrintable(question));
    }
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSharePackage)
#include "tst_sharepackage.moc"
