/*
 * Fetches the update answer with one HTTP GET and turns it into an offer. start() ends in
 * offerReceived() with the parsed answer, or in failed() with a message. A transfer failure, a
 * cancellation and an unparsable answer all take the failed() path. FetchUpdateOffer runs the same
 * check to its end through wait() and throws the failure instead of signalling it.
 */
#include "update/transfer/UpdateCheck.h"

#include "data/OmbrolexError.h"
#include "update/transfer/AddressEncoding.h"
#include "update/transfer/HttpTransfer.h"

TUpdateCheck::TUpdateCheck(QObject *parent) : QObject(parent) {}

void TUpdateCheck::start(const QString &address)
{
    const QUrl url = EncodeAddress(address);
    // A second start() deletes the earlier transfer, so only the newest request reaches this
    // object's signals.
    delete m_transfer;
    m_transfer = new THttpTransfer(this);
    m_transfer->setUserAgent(UpdateUserAgent);
    m_transfer->setTransferTimeout(m_transferTimeoutMs);
    connect(m_transfer, &THttpTransfer::progress, this, &TUpdateCheck::progress);
    connect(m_transfer, &THttpTransfer::finished, this, [this] {
        try {
            // A parse error leaves as failed() with the parser's own message rather than as an
            // exception thrown out of the event loop.
            emit offerReceived(ParseUpdateCheckResponse(m_transfer->body()));
        } catch (const OmbrolexError &error) {
            emit failed(error.message());
        }
    });
    connect(m_transfer, &THttpTransfer::failed, this,
            [this](const QString &message) { emit failed(QStringLiteral("检查更新失败：%1").arg(message)); });
    connect(m_transfer, &THttpTransfer::cancelled, this,
            [this] { emit failed(QStringLiteral("检查更新已取消")); });
    m_transfer->get(url);
}

void TUpdateCheck::cancel()
{
    if (m_transfer)
        m_transfer->cancel();
}

void TUpdateCheck::wait()
{
    if (m_transfer)
        m_transfer->wait();
}

TUpdateOffer FetchUpdateOffer(const QString &address, int transferTimeoutMs)
{
    TUpdateCheck check;
    check.setTransferTimeout(transferTimeoutMs);
    TUpdateOffer offer;
    QString failure;
    bool failedOnce = false;
    QObject::connect(&check, &TUpdateCheck::offerReceived, [&](const TUpdateOffer &received) { offer = received; });
    QObject::connect(&check, &TUpdateCheck::failed, [&](const QString &message) {
        failure = message;
        failedOnce = true;
    });
    check.start(address);
    check.wait();
    // Any failure, a cancellation included, becomes an OmbrolexError carrying the message.
    if (failedOnce)
        throw OmbrolexError(failure);
    return offer;
}
