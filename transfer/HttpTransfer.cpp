/*
 * Runs one GET or multipart POST through its own QNetworkAccessManager and turns the reply's end
 * into a TTransferJob outcome. start wires the reply's signals to the size, redirect, read and
 * finish handlers. When a limit is hit these only set a flag and abort; onFinished later reads the
 * flags through describeFailure to pick the message.
 */
#include "HttpTransfer.h"

#include "AddressEncoding.h"
#include "FileErrorText.h"
#include "FileWriting.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

constexpr qint64 ReadBufferBytes = 256 * 1024;

} // namespace

THttpTransfer::THttpTransfer(QObject *parent)
    : TTransferJob(parent), m_manager(new QNetworkAccessManager(this)), m_deadline(new QTimer(this))
{
    // A cookie jar of its own, so cookies live only as long as this transfer.
    m_manager->setCookieJar(new QNetworkCookieJar(m_manager));
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        m_deadlinePassed = true;
        breakOff();
    });
}

QString ByteCountText(qint64 bytes)
{
    // Picks the largest unit that divides evenly: 65536 gives "64 KB", while 1536 stays "1536 字节".
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 字节").arg(bytes);
}

THttpTransfer::~THttpTransfer()
{
    // Disconnected first, so the abort's finished signal cannot reach onFinished on an object
    // being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QNetworkRequest THttpTransfer::request(const QUrl &url) const
{
    QNetworkRequest request(url);
    // With this policy Qt pauses at each redirect until redirectAllowed is emitted, which
    // checkRedirect does only for a permitted target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(m_transferTimeoutMs);
    if (!m_userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    return request;
}

void THttpTransfer::get(const QUrl &url, QIODevice *sink)
{
    m_sink = sink;
    start(m_manager->get(request(url)));
}

void THttpTransfer::post(const QUrl &url, QHttpMultiPart *multiPart)
{
    QNetworkReply *reply = m_manager->post(request(url), multiPart);
    multiPart->setParent(reply);
    start(reply);
}

void THttpTransfer::start(QNetworkReply *reply)
{
    m_reply = reply;
    m_currentUrl = reply->url();
    // Qt reads no further than this ahead of readAvailable(), so a server
    // sending faster than the disk takes it fills no memory.
    reply->setReadBufferSize(ReadBufferBytes);
    // Flags from a previous request are cleared so that describeFailure sees only this one's.
    begin();
    m_body.clear();
    m_errorMessage.clear();
    m_cancelRequested = false;
    m_sinkFailed = false;
    m_tooLarge = false;
    m_deadlinePassed = false;
    m_refusedRedirect.clear();
    m_received = 0;
    if (m_deadlineMs > 0)
        m_deadline->start(m_deadlineMs);
    connect(reply, &QNetworkReply::metaDataChanged, this, &THttpTransfer::checkAnnouncedSize);
    connect(reply, &QNetworkReply::redirected, this, &THttpTransfer::checkRedirect);
    connect(reply, &QNetworkReply::readyRead, this, &THttpTransfer::readAvailable);
    connect(reply, &QNetworkReply::downloadProgress, this, &THttpTransfer::progress);
    connect(reply, &QNetworkReply::finished, this, &THttpTransfer::onFinished);
}

void THttpTransfer::readAvailable()
{
    if (!m_reply || !m_reply->isOpen())
        return;
    const QByteArray chunk = m_reply->readAll();
    if (m_tooLarge)
        return;
    m_received += chunk.size();
    // m_received counts arriving bytes for sink and memory alike. With a 64 KB limit, chunks of 40
    // KB and 30 KB make 70 KB, which is over 65536 and breaks off.
    if (m_maximumBytes > 0 && m_received > m_maximumBytes) {
        m_tooLarge = true;
        breakOff();
        return;
    }
    if (!m_sink) {
        m_body += chunk;
        return;
    }
    // After one failed write the rest is dropped; the abort already issued ends the request.
    if (m_sinkFailed)
        return;
    // A short write is followed by another, so that a full disk fails with
    // the system's reason ("No space left on device"), not "Unknown error".
    if (!FileWriting::writeAll(*m_sink, chunk)) {
        m_sinkFailed = true;
        m_reply->abort();
    }
}

void THttpTransfer::checkAnnouncedSize()
{
    if (!m_reply || m_maximumBytes <= 0)
        return;
    bool known = false;
    // Content-Length lets an oversized body be refused before any of it is read. A missing or
    // unparsable header leaves known false, and the running count in readAvailable decides
    // instead.
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && announced > m_maximumBytes) {
        m_tooLarge = true;
        breakOff();
    }
}

void THttpTransfer::checkRedirect(const QUrl &target)
{
    if (!m_reply)
        return;
    // Not m_reply->url(): Qt has set it to the target already.
    const bool downgrade = m_currentUrl.scheme().compare(u"https", Qt::CaseInsensitive) == 0
                           && target.scheme().compare(u"https", Qt::CaseInsensitive) != 0;
    // Both rules apply: https to http is refused even toward loopback, and so is any target
    // IsPermittedTransferUrl rejects.
    if (downgrade || !IsPermittedTransferUrl(target)) {
        m_refusedRedirect = target;
        breakOff();
        return;
    }
    m_currentUrl = target;
    emit m_reply->redirectAllowed();
}

void THttpTransfer::breakOff()
{
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void THttpTransfer::cancel()
{
    // Only a running request with a reply can be cancelled; otherwise the call does nothing.
    if (outcome() != Outcome::Running || !m_reply)
        return;
    m_cancelRequested = true;
    m_reply->abort();
}

void THttpTransfer::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Bytes that came with the finish are collected before the outcome is judged.
    readAvailable();
    reply->deleteLater();
    m_deadline->stop();

    // Cancellation is checked before any failure, since cancel's abort also leaves an error on the
    // reply.
    if (m_cancelRequested) {
        end(Outcome::Cancelled);
        return;
    }
    const QString failure = describeFailure();
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    end(Outcome::Finished);
}

QString THttpTransfer::describeFailure() const
{
    const QNetworkReply *reply = m_reply;
    // The own flags come before reply->error(), because each of them ended the reply with abort,
    // which shows there only as a cancelled operation.
    if (m_tooLarge)
        return QStringLiteral("服务器发来的数据超过了允许的 %1，已中止").arg(ByteCountText(m_maximumBytes));
    if (m_deadlinePassed)
        return QStringLiteral("服务器在 %1 秒内没有传完，连接已断开").arg(m_deadlineMs / 1000.0);
    if (!m_refusedRedirect.isEmpty())
        return QStringLiteral("服务器把请求转到了不安全的地址“%1”，已中止")
            .arg(m_refusedRedirect.toDisplayString());
    if (m_sinkFailed)
        return QStringLiteral("收到的数据无法写入文件：%1").arg(FileErrorText::fromSystemText(m_sink->errorString()));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (reply->error()) {
    case QNetworkReply::NoError:
        break;
    // With the flags above clear, an abort here is read as the transfer time-out expiring.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("服务器在 %1 秒内没有回应，连接已断开").arg(m_transferTimeoutMs / 1000.0);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器中途断开了连接，数据没有收全");
    default:
        // An HTTP error status reports its code and reason phrase; any other error uses Qt's own
        // text.
        if (status >= 400)
            return QStringLiteral("服务器回答了错误 %1 %2")
                .arg(status)
                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return QStringLiteral("无法与服务器通信（%1）").arg(reply->errorString());
    }
    // A body shorter than announced is a broken transfer even when the
    // socket reported a clean close. A compressed body is counted unpacked,
    // so only a plain one can be checked.
    bool known = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // With a sink the file position counts what was written; in memory it is the body's size. For
    // example, Content-Length 1000 with 600 received is reported as cut off.
    const qint64 received = m_sink ? m_sink->pos() : m_body.size();
    if (known && !reply->hasRawHeader("Content-Encoding") && received < announced)
        return QStringLiteral("服务器中途断开了连接，数据没有收全");
    return {};
}

void THttpTransfer::fail(const QString &message)
{
    m_errorMessage = message;
    end(Outcome::Failed, message);
}
