// The update check's request and the package download, against a real HTTP
// server on 127.0.0.1: what the server sees, progress, cancel, and broken
// transfers that leave no package behind.
#include "OmbrolexError.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/LocalHttpServer.h"
#include "UpdateCheck.h"
#include "UpdateDownload.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <limits>
#include <thread>

namespace {

// Builds size bytes whose value follows the index, (i * 7919) % 251, so a chunk that is dropped,
// repeated or out of place changes the comparison; byte 0 is 0 and byte 1 is 7919 mod 251 = 138.
QByteArray packageBytes(qsizetype size)
{
    // Qt::Uninitialized skips the fill, since the loop writes every byte anyway.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) % 251);
    return bytes;
}

} // namespace

class TestUpdateTransfer : public QObject
{
    Q_OBJECT

private slots:
    void checkEncodesTheAddressAndFollowsRedirects();
    void checkFailures_data();
    void checkFailures();
    void downloadsPackageAndSignatureWithProgress();
    void cancelledDownloadLeavesNoPackage();
    void brokenDownloads_data();
    void brokenDownloads();
    void everythingReadIsBounded_data();
    void everythingReadIsBounded();
    void aTrickledAnswerEndsByTheDeadline();
    void plainHttpBeyondThisMachineIsRefused_data();
    void plainHttpBeyondThisMachineIsRefused();
    void aRedirectFromHttpsToHttpIsRefused_data();
    void aRedirectFromHttpsToHttpIsRefused();
    void aFastEndlessBodyKeepsMemoryBounded();
    void aFullDiskIsNamedInChinese();
};

// The check is sent to /old.php with a query in Chinese and a space. The server must see that
// target percent-encoded as UTF-8, with the space as %20. The redirect must be followed to the
// update endpoint, whose handler records the User-Agent.
void TestUpdateTransfer::checkEncodesTheAddressAndFollowsRedirects()
{
    LocalHttpServer server;
    // The handlers run on the server's threads, so the strings they fill are guarded by this mutex
    // and read under it after the check returns.
    QMutex lock;
    std::string target;
    std::string userAgent;
    server.routes().Get("/old.php", [&](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker locker(&lock);
        target = request.target;
        response.set_redirect("/zb_users/upload/hyetora/update.php");
    });
    server.routes().Get("/zb_users/upload/hyetora/update.php", [&](const httplib::Request &request, httplib::Response &response) {
        QMutexLocker locker(&lock);
        userAgent = request.get_header_value("User-Agent");
        // The answer is version|package address|notes, ended by @@@@; the notes field becomes the
        // one-item list compared below.
        response.set_content("1.11|http://127.0.0.1/update.zip|新版@@@@", "text/html; charset=utf-8");
    });
    server.start();

    // The second argument is the timeout in milliseconds.
    const TUpdateOffer offer = FetchUpdateOffer(server.url(QStringLiteral("/old.php?城市=北 京")), 5000);
    QCOMPARE(offer.versionText, QStringLiteral("1.11"));
    QCOMPARE(offer.notes, QStringList{QStringLiteral("新版")});
    // Taking the lock again orders these reads after the handlers' writes.
    QMutexLocker locker(&lock);
    QCOMPARE(QString::fromStdString(userAgent), QStringLiteral("OmbrolexUpdate"));
    QCOMPARE(QString::fromStdString(target),
             QStringLiteral("/old.php?%E5%9F%8E%E5%B8%82=%E5%8C%97%20%E4%BA%AC"));
}

// Each row names a path on the local server and the exact message the check must throw for it.
void TestUpdateTransfer::checkFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    QTest::newRow("an HTTP error fails the check")
        << "/missing.php" << QStringLiteral("检查更新失败：服务器回答了错误 404 Not Found");
    QTest::newRow("an answer without the marker fails the check")
        << "/nomarker.php" << QStringLiteral("更新服务器的回答不完整（缺少结束标记 @@@@），请稍后再试");
    // The check is given 300 ms below, and the message states that limit as 0.3 seconds.
    QTest::newRow("a server that stops answering times out")
        << "/stall.php" << QStringLiteral("检查更新失败：服务器在 0.3 秒内没有回应，连接已断开");
}

void TestUpdateTransfer::checkFailures()
{
    QFETCH(QString, path);
    QFETCH(QString, message);

    LocalHttpServer server;
    // No route serves /missing.php, so that row gets the server's 404.
    server.routes().Get("/nomarker.php", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("1.11|http://127.0.0.1/update.zip", "text/plain");
    });
    // The stall keeps the reply back far longer than the 300 ms the check waits, so the timeout
    // comes first.
    server.routes().Get("/stall.php", [&](const httplib::Request &, httplib::Response &response) {
        server.stall(5000);
        response.set_content("1.11|x@@@@", "text/plain");
    });
    server.start();
    try {
        FetchUpdateOffer(server.url(path), 300);
        // Reaching QFAIL means no OmbrolexError was thrown.
        QFAIL("the check succeeded");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestUpdateTransfer::downloadsPackageAndSignatureWithProgress()
{
    // Three megabytes, so the transfer reports progress in more than one step.
    const QByteArray package = packageBytes(3 * 1024 * 1024);
    LocalHttpServer server;
    // The route's path holds Chinese and a space, so the download must encode the address for the
    // server to match it.
    server.routes().Get("/files/新版 1.11.zip", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content(package.constData(), size_t(package.size()), "application/zip");
    });
    // The signature is fetched from the package address with .sig appended.
    server.routes().Get("/files/新版 1.11.zip.sig", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("signature text", "text/plain");
    });
    server.start();

    QTemporaryDir appDir;
    // The update folder does not exist yet, so the download has to create it.
    const QString packagePath = QDir(appDir.path()).filePath(QStringLiteral("update/update.zip"));
    TUpdateDownload download;
    QList<std::pair<qint64, qint64>> steps;
    connect(&download, &TUpdateDownload::progress, this,
            [&](qint64 received, qint64 total) { steps.append({received, total}); });
    download.start(server.url(QStringLiteral("/files/新版 1.11.zip")), packagePath);
    // wait() blocks until the download ends and returns how it ended.
    QCOMPARE(download.wait(), TUpdateDownload::Outcome::Finished);

    QCOMPARE(fileBytes(packagePath), package);
    // The signature is stored beside the package, under the same name plus .sig.
    QCOMPARE(fileBytes(packagePath + QStringLiteral(".sig")), QByteArray("signature text"));
    QVERIFY(!steps.isEmpty());
    // The last step reports the whole size as both received and total, since the server sends a
    // Content-Length.
    QCOMPARE(steps.last(), std::make_pair(qint64(package.size()), qint64(package.size())));
    // The received count may repeat but never goes back.
    for (qsizetype i = 1; i < steps.size(); ++i)
        QVERIFY(steps.at(i).first >= steps.at(i - 1).first);
}

void TestUpdateTransfer::cancelledDownloadLeavesNoPackage()
{
    // The body is 64 MB, sent in chunks of at most 64 KB, each after a 2 ms pause. That is at
    // least 1024 chunks and some two seconds, so the cancel lands mid-transfer.
    const qsizetype total = 64 * 1024 * 1024;
    LocalHttpServer server;
    server.routes().Get("/update.zip", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content_provider(size_t(total), "application/zip",
                                      [&](size_t offset, size_t length, httplib::DataSink &sink) {
                                          // Returning false ends the reply when the server is
                                          // shutting down or the client has gone, so the server
                                          // can stop without sending the rest.
                                          if (server.stopping() || !sink.is_writable())
                                              return false;
                                          const std::string chunk(std::min<size_t>(length, 65536), 'x');
                                          std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                          // offset is not used, because every chunk is the same
                                          // filler.
                                          Q_UNUSED(offset);
                                          return sink.write(chunk.data(), chunk.size());
                                      });
    });
    server.start();

    QTemporaryDir appDir;
    const QString packagePath = QDir(appDir.path()).filePath(QStringLiteral("update/update.zip"));
    // A package of an earlier attempt must not survive either.
    QDir().mkpath(QFileInfo(packagePath).absolutePath());
    // An earlier file at the package path, which the cancelled download must remove too.
    QFile stale(packagePath);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    TUpdateDownload download;
    bool failed = false;
    // The first progress with data cancels. Using the download as the context ties the lambda to
    // its lifetime.
    connect(&download, &TUpdateDownload::progress, &download, [&](qint64 received, qint64) {
        if (received > 0)
            download.cancel();
    });
    connect(&download, &TUpdateDownload::failed, this, [&] { failed = true; });
    download.start(server.url(QStringLiteral("/update.zip")), packagePath);
    // A cancel ends as Cancelled, not Failed, and emits no failed signal.
    QCOMPARE(download.wait(), TUpdateDownload::Outcome::Cancelled);
    QVERIFY(!failed);
    // Neither the stale package nor a signature may be left.
    QVERIFY(!QFileInfo::exists(packagePath));
    QVERIFY(!QFileInfo::exists(packagePath + QStringLiteral(".sig")));
}

// The halfway row fails on the package body, the unsigned row on its missing signature, and the
// absent row on the package itself. The last two share the 404 message.
void TestUpdateTransfer::brokenDownloads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    QTest::newRow("a connection closed halfway fails the download")
        << "/halfway.zip" << QStringLiteral("下载更新包失败：服务器中途断开了连接，数据没有收全");
    QTest::newRow("a package without a signature fails the download")
        << "/unsigned.zip" << QStringLiteral("下载更新包失败：服务器回答了错误 404 Not Found");
    QTest::newRow("a missing package fails the download")
        << "/absent.zip" << QStringLiteral("下载更新包失败：服务器回答了错误 404 Not Found");
}

void TestUpdateTransfer::brokenDownloads()
{
    QFETCH(QString, path);
    QFETCH(QString, message);

    LocalHttpServer server;
    server.routes().Get("/halfway.zip", [](const httplib::Request &, httplib::Response &response) {
        // 200000 bytes are announced but only 100000 are sent. The first call, at offset 0, writes
        // 100000; the next, at offset 100000, returns false and the connection closes short.
        response.set_content_provider(200000, "application/zip",
                                      [](size_t offset, size_t, httplib::DataSink &sink) {
                                          if (offset >= 100000)
                                              return false;
                                          const std::string chunk(100000, 'x');
                                          return sink.write(chunk.data(), chunk.size());
                                      });
    });
    // The halfway package has a signature, so its failure comes from the short body alone.
    server.routes().Get("/halfway.zip.sig", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("sig", "text/plain");
    });
    // No .sig route exists for /unsigned.zip, so its signature request gets a 404.
    server.routes().Get("/unsigned.zip", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("PK", "application/zip");
    });
    server.start();

    QTemporaryDir appDir;
    const QString packagePath = QDir(appDir.path()).filePath(QStringLiteral("update/update.zip"));
    TUpdateDownload download;
    QString failure;
    connect(&download, &TUpdateDownload::failed, this, [&](const QString &text) { failure = text; });
    download.start(server.url(path), packagePath);
    QCOMPARE(download.wait(), TUpdateDownload::Outcome::Failed);
    QCOMPARE(failure, message);
    // A failed download leaves neither file behind.
    QVERIFY(!QFileInfo::exists(packagePath));
    QVERIFY(!QFileInfo::exists(packagePath + QStringLiteral(".sig")));
}

namespace {

// A body of size bytes sent in pieces without a length, as a chunked reply.
void serveUnannounced(LocalHttpServer &server, const std::string &path, qint64 size)
{
    // The server is captured by reference and must outlive the route; the size is copied.
    server.routes().Get(path, [&server, size](const httplib::Request &, httplib::Response &response) {
        // The provider is called again for each chunk, so the count of bytes sent lives in a
        // shared counter that every copy of the lambda sees.
        auto sent = std::make_shared<qint64>(0);
        response.set_chunked_content_provider("application/octet-stream",
                                              [&server, size, sent](size_t, httplib::DataSink &sink) {
                                                  // Once size is reached or the server stops, done()
                                                  // ends the chunked body. A size of 400 MB takes 6400
                                                  // chunks of 64 KB.
                                                  if (server.stopping() || *sent >= size) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  const std::string chunk(65536, 'x');
                                                  *sent += qint64(chunk.size());
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
    });
}

} // namespace

// The limits come from the messages: 16 KB for a check answer, 4 KB for a signature, and the 1 MB
// set on the download below for the package.
void TestUpdateTransfer::everythingReadIsBounded_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");

    QTest::newRow("a check answer of a megabyte")
        << "check" << QStringLiteral("检查更新失败：服务器发来的数据超过了允许的 16 KB，已中止");
    QTest::newRow("a signature of a megabyte")
        << "signature" << QStringLiteral("下载更新包失败：服务器发来的数据超过了允许的 4 KB，已中止");
    QTest::newRow("a package announcing more than the limit")
        << "announced package" << QStringLiteral("下载更新包失败：服务器发来的数据超过了允许的 1 MB，已中止");
    QTest::newRow("a package passing the limit without a length")
        << "unannounced package" << QStringLiteral("下载更新包失败：服务器发来的数据超过了允许的 1 MB，已中止");
}

void TestUpdateTransfer::everythingReadIsBounded()
{
    QFETCH(QString, what);
    QFETCH(QString, message);

    const std::string megabyte(1024 * 1024, 'x');
    // A megabyte of filler comes before an otherwise valid answer, so only the size limit can fail
    // it.
    const std::string answer = megabyte + "1.11|http://127.0.0.1/update.zip@@@@";
    LocalHttpServer server;
    server.routes().Get("/update.php", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content(answer, "text/plain");
    });
    server.routes().Get("/small.zip", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("PK", "application/zip");
    });
    // The package itself is two bytes and within limits; its signature is a megabyte.
    server.routes().Get("/small.zip.sig", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content(megabyte, "text/plain");
    });
    // Three megabytes with a Content-Length, already larger than the 1 MB limit before any byte is
    // read.
    const std::string package(3 * 1024 * 1024, 'x');
    server.routes().Get("/announced.zip", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content(package, "application/zip");
    });
    // 400 MB in chunks with no length, so only counting the received bytes can stop it at 1 MB.
    serveUnannounced(server, "/unannounced.zip", 400 * 1024 * 1024);
    server.start();

    // The check throws rather than emitting a signal, so its row returns before a download is set
    // up.
    if (what == u"check") {
        try {
            FetchUpdateOffer(server.url(QStringLiteral("/update.php")), 5000);
            QFAIL("the check succeeded");
        } catch (const OmbrolexError &error) {
            QCOMPARE(error.message(), message);
        }
        return;
    }
    QTemporaryDir appDir;
    const QString packagePath = QDir(appDir.path()).filePath(QStringLiteral("update/update.zip"));
    TUpdateDownload download;
    // The package limit is set before start.
    download.setPackageSizeLimit(1024 * 1024);
    QString failure;
    connect(&download, &TUpdateDownload::failed, this, [&](const QString &text) { failure = text; });
    // The signature row downloads the small package, whose .sig is the oversized part.
    const QString path = what == u"signature"           ? QStringLiteral("/small.zip")
                         : what == u"announced package" ? QStringLiteral("/announced.zip")
                                                        : QStringLiteral("/unannounced.zip");
    download.start(server.url(path), packagePath);
    QCOMPARE(download.wait(), TUpdateDownload::Outcome::Failed);
    QCOMPARE(failure, message);
    QVERIFY(!QFileInfo::exists(packagePath));
    QVERIFY(!QFileInfo::exists(packagePath + QStringLiteral(".sig")));
}

// The answer is 46 bytes sent one every 100 ms, about 4.6 seconds in all.
void TestUpdateTransfer::aTrickledAnswerEndsByTheDeadline()
{
    // One byte every 100 ms: never quiet for long enough to time out.
    LocalHttpServer server;
    server.routes().Get("/update.php", [&](const httplib::Request &, httplib::Response &response) {
        const std::string answer = "1.11|http://127.0.0.1/update.zip|slow news@@@@";
        response.set_content_provider(answer.size(), "text/plain",
                                      [&server, answer](size_t offset, size_t, httplib::DataSink &sink) {
                                          if (server.stopping())
                                              return false;
                                          std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                          // offset counts the bytes sent so far, so each call
                                          // sends the next single byte.
                                          return sink.write(answer.data() + offset, 1);
                                      });
    });
    server.start();

    try {
        // Two seconds of silence are allowed, but the whole answer must arrive within one second;
        // the message names that 1000 ms as 1 second.
        FetchUpdateOffer(server.url(QStringLiteral("/update.php")), 2000, 1000);
        QFAIL("the check succeeded");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), QStringLiteral("检查更新失败：服务器在 1 秒内没有传完，连接已断开"));
    }
}

void TestUpdateTransfer::plainHttpBeyondThisMachineIsRefused_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");

    // 192.0.2.1 is an address reserved for documentation: nothing answers.
    QTest::newRow("a check over plain http")
        << "check" << QStringLiteral("网络地址“http://192.0.2.1/update.php”不是加密的 https 地址，为安全起见不能使用");
    // Rows without the check-failure prefix are refused before any request is sent. The redirect
    // row has the prefix because its first request, to this machine, was sent.
    QTest::newRow("a package over plain http")
        << "download" << QStringLiteral("网络地址“http://192.0.2.1/update.zip”不是加密的 https 地址，为安全起见不能使用");
    QTest::newRow("a redirect from this machine to plain http elsewhere")
        << "redirect" << QStringLiteral("检查更新失败：服务器把请求转到了不安全的地址“http://192.0.2.1/update.php”，已中止");
}

void TestUpdateTransfer::plainHttpBeyondThisMachineIsRefused()
{
    QFETCH(QString, what);
    QFETCH(QString, message);

    LocalHttpServer server;
    server.routes().Get("/moved.php", [](const httplib::Request &, httplib::Response &response) {
        response.set_redirect("http://192.0.2.1/update.php");
    });
    server.start();

    try {
        if (what == u"check") {
            FetchUpdateOffer(QStringLiteral("http://192.0.2.1/update.php"), 300);
        } else if (what == u"redirect") {
            FetchUpdateOffer(server.url(QStringLiteral("/moved.php")), 300);
        } else {
            QTemporaryDir appDir;
            // The refusal is expected to be thrown from start or wait, not reported through the
            // failed signal.
            TUpdateDownload download;
            download.start(QStringLiteral("http://192.0.2.1/update.zip"),
                           QDir(appDir.path()).filePath(QStringLiteral("update/update.zip")));
            download.wait();
        }
        // Reaching this line means nothing was thrown.
        QFAIL("the request was sent");
    } catch (const OmbrolexError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestUpdateTransfer::aRedirectFromHttpsToHttpIsRefused_data()
{
    QTest::addColumn<QString>("what");

    QTest::newRow("the check") << "check";
    QTest::newRow("the package") << "package";
}

void TestUpdateTransfer::aRedirectFromHttpsToHttpIsRefused()
{
    QFETCH(QString, what);
    // Without TLS in the test server the downgrade cannot be set up, so the test is skipped.
    if (!LocalHttpServer::tlsAvailable())
        QSKIP("this build's test server speaks no TLS");

    // Plain http on this machine is allowed as such (for tests and a local
    // mirror), so only the downgrade itself can refuse it.
    LocalHttpServer plain;
    // Set when any request reaches the plain server; it must still be false at the end.
    bool plainAsked = false;
    // The pattern matches every path on the plain server.
    plain.routes().Get(R"(/.*)", [&](const httplib::Request &, httplib::Response &response) {
        plainAsked = true;
        response.set_content("1.11|http://127.0.0.1/update.zip@@@@", "text/plain");
    });
    plain.start();
    LocalHttpServer secure(LocalHttpServer::Tls::On);
    secure.routes().Get("/fine.php", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content("1.11|https://127.0.0.1/update.zip@@@@", "text/plain");
    });
    // Both the check and the package address on the secure server redirect to the same path on the
    // plain one.
    secure.routes().Get(R"(/(update\.php|update\.zip))", [&](const httplib::Request &request, httplib::Response &response) {
        response.set_redirect(plain.url(QString::fromStdString(request.path)).toStdString());
    });
    secure.start();

    // The TLS server itself is trusted: without a redirect the check passes.
    QCOMPARE(FetchUpdateOffer(secure.url(QStringLiteral("/fine.php")), 5000).versionText, QStringLiteral("1.11"));

    // The refused address is the plain server's url for that path, and the message quotes it.
    const QString target = plain.url(what == u"check" ? QStringLiteral("/update.php") : QStringLiteral("/update.zip"));
    const QString refused = QStringLiteral("服务器把请求转到了不安全的地址“%1”，已中止").arg(target);
    if (what == u"check") {
        try {
            FetchUpdateOffer(secure.url(QStringLiteral("/update.php")), 5000);
            QFAIL("the check followed the redirect");
        } catch (const OmbrolexError &error) {
            QCOMPARE(error.message(), QStringLiteral("检查更新失败：") + refused);
        }
    } else {
        QTemporaryDir appDir;
        const QString packagePath = QDir(appDir.path()).filePath(QStringLiteral("update/update.zip"));
        TUpdateDownload download;
        QString failure;
        connect(&download, &TUpdateDownload::failed, this, [&](const QString &text) { failure = text; });
        download.start(secure.url(QStringLiteral("/update.zip")), packagePath);
        QCOMPARE(download.wait(), TUpdateDownload::Outcome::Failed);
        QCOMPARE(failure, QStringLiteral("下载更新包失败：") + refused);
        QVERIFY(!QFileInfo::exists(packagePath));
    }
    // The plain server was never asked, so the redirect was refused before it was followed.
    QVERIFY(!plainAsked);
}

void TestUpdateTransfer::aFastEndlessBodyKeepsMemoryBounded()
{
#ifndef Q_OS_LINUX
    // Off Linux the test ends here.
    QSKIP("the peak memory is read from /proc");
#endif
    // A chunked body with no end, sent as fast as loopback carries it, to a
    // download allowed 256 MB: what is resident may grow by a few buffers
    // (some 7 MB here; unbounded it passed 64 MB),
    // never by the body.
    LocalHttpServer server;
    // The body ends only at the largest qint64, so in practice only the 256 MB limit ends it.
    serveUnannounced(server, "/endless.zip", std::numeric_limits<qint64>::max());
    server.start();
    QTemporaryDir appDir;
    // The download runs in a process of its own. That process reports its peak on the first line
    // of its output and the failure message on the second.
    QProcess downloading;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The sanitizer's quarantine would hold freed buffers resident.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizer + (sanitizer.isEmpty() ? "" : ":") + QStringLiteral("quarantine_size_mb=1"));
    downloading.setProcessEnvironment(environment);
    downloading.start(QStringLiteral(OMBROLEX_DOWNLOADING_PROGRAM),
                      {server.url(QStringLiteral("/endless.zip")), appDir.filePath(QStringLiteral("update/update.zip")),
                       QString::number(256 * 1024 * 1024)});
    // Up to five minutes for 256 MB to pass.
    QVERIFY(downloading.waitForFinished(300000));
    QCOMPARE(downloading.exitCode(), 0);
    const QList<QByteArray> said = downloading.readAllStandardOutput().split('\n');
    QVERIFY(said.size() >= 2 && said[0].startsWith("peak "));
    QCOMPARE(QString::fromUtf8(said[1]), QStringLiteral("下载更新包失败：服务器发来的数据超过了允许的 256 MB，已中止"));
    // mid(5) skips the "peak " prefix to read the number of bytes.
    const qint64 peak = said[0].mid(5).toLongLong();
    qInfo("the download's peak: %lld MB", peak / (1024 * 1024));
    // The bound is 32 MB, against the some 7 MB seen and the 64 MB passed when unbounded.
    QVERIFY2(peak < 32 * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(peak / (1024 * 1024))));
}

void TestUpdateTransfer::aFullDiskIsNamedInChinese()
{
    // Skips when no file size limit can be set here.
    SKIP_WITHOUT_FILE_SIZE_LIMIT();
    LocalHttpServer server;
    const std::string package(3 * 1024 * 1024, 'x');
    server.routes().Get("/update.zip", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content(package, "application/zip");
    });
    server.start();
    QTemporaryDir appDir;
    const QString packagePath = QDir(appDir.path()).filePath(QStringLiteral("update/update.zip"));
    TUpdateDownload download;
    QString failure;
    connect(&download, &TUpdateDownload::failed, this, [&](const QString &text) { failure = text; });
    // Set inside the block and compared after the limit is lifted.
    TUpdateDownload::Outcome outcome;
    {
        // The disk fills after a megabyte.
        const FileSizeLimit full(1024 * 1024);
        download.start(server.url(QStringLiteral("/update.zip")), packagePath);
        // The limit holds for the whole transfer, from start through wait.
        outcome = download.wait();
    }
    QCOMPARE(outcome, TUpdateDownload::Outcome::Failed);
    // The message wraps the write failure, here the file-too-large reason, in Chinese.
    QCOMPARE(failure, QStringLiteral("下载更新包失败：收到的数据无法写入文件：文件太大"));
    // Even a partial package is removed.
    QVERIFY(!QFileInfo::exists(packagePath));
}

// The transfers need an event loop but no widgets.
QTEST_GUILESS_MAIN(TestUpdateTransfer)
#include "tst_updatetransfer.moc"
