// The update check: one GET of the update endpoint (User-Agent
// "OmbrolexUpdate", redirects followed, 30 s read time-out, the address
// percent-encoded first) and its answer read into an offer.
//
// The answer is a version, an address and a few notes: more than
// UpdateCheckMaximumBytes is no answer of ours and is broken off, and the
// whole check ends by UpdateCheckDeadlineMs even when the server trickles.
#pragma once

#include "FreshTransfer.h"
#include "UpdateCheckResponse.h"

#include <QObject>
#include <QString>

inline constexpr char UpdateUserAgent[] = "OmbrolexUpdate";
inline constexpr int UpdateReadTimeoutMs = 30000;
inline constexpr int UpdateCheckDeadlineMs = 20000;
inline constexpr qint64 UpdateCheckMaximumBytes = 16 * 1024;

class TUpdateCheck : public QObject
{
    Q_OBJECT

public:
    explicit TUpdateCheck(QObject *parent = nullptr);

    void setTransferTimeout(int milliseconds) { m_transfer.setTransferTimeout(milliseconds); }
    void setDeadline(int milliseconds) { m_transfer.setDeadline(milliseconds); }

    // Throws OmbrolexError on an unusable address; otherwise the result
    // arrives as offerReceived() or failed().
    void start(const QString &address);
    void cancel();
    // Runs a local event loop until the check has ended.
    void wait();

signals:
    void progress(qint64 received, qint64 total);
    void offerReceived(const TUpdateOffer &offer);
    void failed(const QString &message);
    // The user broke the check off; no failed() follows.
    void cancelled();

private:
    TFreshTransfer m_transfer{this, UpdateReadTimeoutMs, UpdateUserAgent};
};

// Blocks in a local event loop; throws OmbrolexError with the failure.
TUpdateOffer FetchUpdateOffer(const QString &address, int transferTimeoutMs = UpdateReadTimeoutMs,
                               int deadlineMs = UpdateCheckDeadlineMs);
