/*
 * Wraps one GET through a TFreshTransfer. start() encodes the address, takes a fresh transfer and
 * forwards its signals, turning the finished body into an offer. FetchUpdateOffer drives the same
 * object synchronously.
 */
#include "UpdateCheck.h"

#include "OmbrolexError.h"
#include "AddressEncoding.h"
#include "HttpTransfer.h"

TUpdateCheck::TUpdateCheck(QObject *parent) : QObject(parent)
{
    // These are set once here, and setDeadline() may later replace the deadline for this object.
    m_transfer.setDeadline(UpdateCheckDeadlineMs);
    m_transfer.setMaximumBytes(UpdateCheckMaximumBytes);
}

void TUpdateCheck::start(const QString &address)
{
    const QUrl url = EncodeAddress(address);
    THttpTransfer *transfer = m_transfer.renew();
    connect(transfer, &THttpTransfer::progress, this, &TUpdateCheck::progress);
    connect(transfer, &THttpTransfer::finished, this, [this, transfer] {
        try {
            // A body that does not parse is reported through failed() rather than offerReceived(),
            // with the parser's own message and no "检查更新失败" prefix.
            emit offerReceived(ParseUpdateCheckResponse(transfer->body()));
        } catch (const OmbrolexError &error) {
            emit failed(error.message());
        }
    });
    connect(transfer, &THttpTransfer::failed, this,
            [this](const QString &message) { emit failed(QStringLiteral("检查更新失败：%1").arg(message)); });
    connect(transfer, &THttpTransfer::cancelled, this, &TUpdateCheck::cancelled);
    transfer->get(url);
}

void TUpdateCheck::cancel()
{
    m_transfer.cancel();
}

void TUpdateCheck::wait()
{
    m_transfer.wait();
}

TUpdateOffer FetchUpdateOffer(const QString &address, int transferTimeoutMs, int deadlineMs)
{
    TUpdateCheck check;
    check.setTransferTimeout(transferTimeoutMs);
    check.setDeadline(deadlineMs);
    return RunToEnd(check, &TUpdateCheck::offerReceived, [&] { check.start(address); });
}
