/*
 * Keeps one current THttpTransfer per owner. renew disconnects the previous one from the owner and
 * schedules its deletion, then builds a new one with the stored settings. The setters therefore
 * affect only the next renew.
 */
#include "FreshTransfer.h"

#include "HttpTransfer.h"

TFreshTransfer::TFreshTransfer(QObject *owner, int transferTimeoutMs, QByteArray userAgent)
    : m_owner(owner), m_userAgent(std::move(userAgent)), m_transferTimeoutMs(transferTimeoutMs)
{
}

THttpTransfer *TFreshTransfer::renew()
{
    if (m_transfer) {
        m_transfer->disconnect(m_owner);
        m_transfer->deleteLater();
    }
    m_transfer = new THttpTransfer(m_owner);
    m_transfer->setUserAgent(m_userAgent);
    m_transfer->setTransferTimeout(m_transferTimeoutMs);
    m_transfer->setDeadline(m_deadlineMs);
    m_transfer->setMaximumBytes(m_maximumBytes);
    return m_transfer;
}

void TFreshTransfer::cancel()
{
    if (m_transfer)
        m_transfer->cancel();
}

void TFreshTransfer::wait()
{
    if (m_transfer)
        m_transfer->wait();
}
