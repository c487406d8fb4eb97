// The update window "自动升级" (TFormUpdate) and ShowUpdateWindow, which the
// menu entry 检查更新... calls.
//
// ShowUpdateWindow creates the window and returns at once; its FormCreate
// asks the update endpoint (TUpdateCheck) while a small note "正在检查更新"
// with "取消" shows and the main window stays usable. A newer version then
// opens the window with its change notes, no newer one a notice and no
// window; a failed check only its error, a cancelled one nothing. "升级" downloads the package (TUpdateDownload, cancellable with
// "取消" or the close button), then TUpdateInstallation verifies, unpacks,
// replaces the program's files and starts the new program; the window then
// ends the application. The progress bar follows the transfer and then moves
// by 450,000, 450,000 and 100,000 after the installation's stages.
//
// A build without online update (a program a package manager installed)
// shows a notice instead and checks nothing.
#pragma once

#include "UpdateCheckResponse.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QGroupBox;
class QPlainTextEdit;
class QProgressBar;

class QPushButton;
class TUpdateCheck;
class TUpdateDownload;

// Where the window installs and what it calls at the end; the program uses
// forProgram(), tests replace the folder, the hooks and the time-out.
struct TUpdateSetup
{
    QString appDir;              // the program folder
    QString runningProgram;      // full path of the running program file
    QStringList oldFileList;     // the running version's embedded list
    QString runningVersion;
    QByteArray publicKeyHex;
    bool onlineUpdate = true;
    int transferTimeoutMs = 30000;
    // Ends the application once the new version is in place.
    std::function<void()> quitApplication;
    // Starts the new program and the batch file; empty: a detached process.
    std::function<void(const QString &)> startProgram;
    // The pauses before the application ends, in milliseconds.
    int settleMs = 300;

    // The running program with the build's settings.
    static TUpdateSetup forProgram(const QString &appDir);
};

class TFormUpdate : public QDialog
{
    Q_OBJECT

public:
    TFormUpdate(QWidget *mainWindow, TUpdateSetup setup);
    ~TFormUpdate() override;

    QGroupBox *GroupBox1;
    QPlainTextEdit *Memo_WhatNew;
    QProgressBar *ProgressBar1;
    QPushButton *Button_OK;
    QPushButton *Button_Cancle;

    // Starts the check and returns; checkEnded() follows once the answer
    // is in (or the check failed or was cancelled).
    void FormCreate(const QString &address);
    void Button_OKClick();
    void Button_CancleClick();

    bool showUpdate() const { return Bool_ShowUpdate; }
    const TUpdateOffer &offer() const { return m_offer; }
    bool isTransferring() const;
    bool isChecking() const;
    // The note shown while the check runs, or none.
    QProgressDialog *checkNote() const { return m_checkNote; }

signals:
    void checkEnded();

protected:
    // The close button and Escape cancel like "取消".
    void reject() override;

private:
    void checkAnswered(const TUpdateOffer &offer);
    void checkFailed(const QString &message);
    void endCheck();
    void transferProgress(qint64 received, qint64 total);
    void advanceProgress(int amount);
    void downloadFinished();
    void install();
    void settleAndQuit();
    int scaled(int pixels) const;

    TUpdateSetup m_setup;
    TUpdateOffer m_offer;
    QString ini_DownZipURL;
    bool Bool_UserAbort = false;
    bool Bool_ShowUpdate = false;
    TUpdateCheck *m_check = nullptr;
    QPointer<QProgressDialog> m_checkNote;
    bool m_checking = false;
    TUpdateDownload *m_download = nullptr;
};

// The one update window while it exists.
extern TFormUpdate *FormUpdate;

// Returns at once; the check and the window go on on the event loop, and
// FormUpdate is none again once they have ended. A second call while a check
// or the window is under way does nothing.
void ShowUpdateWindow(QWidget *mainWindow, const QString &address, const TUpdateSetup &setup);
