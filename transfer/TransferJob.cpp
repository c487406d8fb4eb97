/*
 * Keeps a transfer's single outcome. end() records the first ending and emits its one matching
 * signal, and wait() blocks in a local event loop until one of those signals fires.
 */
#include "TransferJob.h"

#include <QEventLoop>

TTransferJob::TTransferJob(QObject *parent) : QObject(parent) {}

TTransferJob::Outcome TTransferJob::wait()
{
    // A run that has ended has already emitted its signal, so a loop started now would never quit.
    if (m_outcome != Outcome::Running)
        return m_outcome;
    QEventLoop loop;
    connect(this, &TTransferJob::finished, &loop, &QEventLoop::quit);
    connect(this, &TTransferJob::failed, &loop, &QEventLoop::quit);
    connect(this, &TTransferJob::cancelled, &loop, &QEventLoop::quit);
    loop.exec();
    return m_outcome;
}

void TTransferJob::end(Outcome outcome, const QString &message)
{
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = outcome;
    switch (outcome) {
    case Outcome::Finished:
        emit finished();
        break;
    case Outcome::Failed:
        emit failed(message);
        break;
    case Outcome::Cancelled:
        emit cancelled();
        break;
    case Outcome::Running:
        break;
    }
}
