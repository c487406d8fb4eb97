// What a transfer reports and how a caller waits for it: one of finished(),
// failed() or cancelled() once a run, the outcome kept, and wait() running a
// local event loop until then for callers that block the way a modal dialog
// does. THttpTransfer and TUpdateDownload report this way.
#pragma once

#include <QObject>
#include <QString>

class TTransferJob : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Running, Finished, Failed, Cancelled };

    explicit TTransferJob(QObject *parent = nullptr);

    // Returns the outcome once the run has ended.
    Outcome wait();
    Outcome outcome() const { return m_outcome; }

signals:
    // Bytes of the reply body so far and the expected total (-1 when unknown).
    void progress(qint64 received, qint64 total);
    void finished();
    void failed(const QString &message);
    void cancelled();

protected:
    void begin() { m_outcome = Outcome::Running; }
    // Emits what goes with the outcome; a run that has ended already stays
    // as it ended.
    void end(Outcome outcome, const QString &message = {});

private:
    Outcome m_outcome = Outcome::Running;
};
