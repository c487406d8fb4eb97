// The one HTTP request a sharing or update step has running: each request
// gets a fresh THttpTransfer (and with it a fresh cookie jar) with the step's
// User-Agent, time-out, deadline and size limit, and the one before is let go without being heard
// from again. Also RunToEnd, which blocks on such a step for callers that
// want its result or an exception.
#pragma once

#include "OmbrolexError.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class THttpTransfer;

class TFreshTransfer
{
public:
    // The transfers are the owner's children and report to it.
    TFreshTransfer(QObject *owner, int transferTimeoutMs, QByteArray userAgent = {});

    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }
    void setDeadline(int milliseconds) { m_deadlineMs = milliseconds; }
    void setMaximumBytes(qint64 bytes) { m_maximumBytes = bytes; }
    int deadline() const { return m_deadlineMs; }

    // Deleted later, not now: the request before may be the one whose signal
    // is being handled.
    THttpTransfer *renew();
    THttpTransfer *current() const { return m_transfer; }

    void cancel();
    // Runs a local event loop until the current request has ended.
    void wait();

private:
    QObject *m_owner;
    QByteArray m_userAgent;
    int m_transferTimeoutMs;
    int m_deadlineMs = 0;
    qint64 m_maximumBytes = 0;
    THttpTransfer *m_transfer = nullptr;
};

// Starts step through start(), waits for it and returns what its result
// signal carried; a failed() message is thrown as OmbrolexError, put into
// failureText's %1 first.
template <typename Step, typename Result, typename Start>
Result RunToEnd(Step &step, void (Step::*resultSignal)(const Result &), Start &&start,
                const QString &failureText = QStringLiteral("%1"))
{
    Result result{};
    std::optional<QString> failure;
    QObject::connect(&step, resultSignal, [&](const Result &received) { result = received; });
    QObject::connect(&step, &Step::failed, [&](const QString &message) { failure = message; });
    std::forward<Start>(start)();
    step.wait();
    if (failure)
        throw OmbrolexError(failureText.arg(*failure));
    return result;
}
