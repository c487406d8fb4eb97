/*
 * Drives the update window. A non-modal check asks the server for an offer, and only a newer
 * version opens the dialog. There, "升级" downloads the package and installs it, and the program
 * then quits. ShowUpdateWindow keeps one window at a time through FormUpdate and deletes it when
 * it finishes or when the check ends with nothing to show. The progress bar spans the download
 * size plus a reserve that the installation steps fill, and Bool_UserAbort stops each later step
 * once the user cancels.
 */
#include "UnitUpdate.h"

#include "MessageBoxes.h"
#include "OmbrolexError.h"
#include "Version.h"
#include "UpdateCheck.h"
#include "UpdateDownload.h"
#include "UpdateFileList.h"
#include "UpdateInstallation.h"

#include "OmbrolexBuildConfig.h"

#include <QApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <memory>

using namespace Qt::StringLiterals;

TFormUpdate *FormUpdate = nullptr;

namespace {

// The installation's share of the bar, split among the three steps below: 450000 + 450000 + 100000
// = 1000000.
constexpr int ProgressReserve = 1000000;
constexpr int UnpackedStep = 450000;
constexpr int OldFilesRemovedStep = 450000;
constexpr int FinishedStep = 100000;

// Waits in a local event loop that still runs timers and other events but holds back user input,
// so no click lands during the wait.
void Pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TUpdateSetup TUpdateSetup::forProgram(const QString &appDir)
{
    TUpdateSetup setup;
    setup.appDir = appDir;
    setup.runningProgram = QCoreApplication::applicationFilePath();
    setup.oldFileList = EmbeddedUpdateFileList();
    setup.runningVersion = Ombrolex::Version;
    setup.publicKeyHex = QByteArray(BuildConfig::UpdatePublicKey);
    setup.onlineUpdate = BuildConfig::OnlineUpdate;
    setup.transferTimeoutMs = UpdateReadTimeoutMs;
    // Held as a function so that settleAndQuit calls whatever the setup holds, and skips the call
    // when it is empty.
    setup.quitApplication = [] { QCoreApplication::quit(); };
    return setup;
}

TFormUpdate::TFormUpdate(QWidget *mainWindow, TUpdateSetup setup)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_setup(std::move(setup))
{
    setWindowTitle(u"自动升级"_s);
    QFont font(u"微软雅黑"_s);
    font.setPixelSize(scaled(12));
    setFont(font);

    GroupBox1 = new QGroupBox(u"更新内容"_s, this);
    Memo_WhatNew = new QPlainTextEdit(u"已经是最新版本"_s, GroupBox1);
    Memo_WhatNew->setReadOnly(true);
    Memo_WhatNew->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_WhatNew->setFocusPolicy(Qt::ClickFocus);
    QPalette memoPalette = Memo_WhatNew->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::ToolTipBase));
    memoPalette.setColor(QPalette::Text, memoPalette.color(QPalette::ToolTipText));
    Memo_WhatNew->setPalette(memoPalette);
    auto *frame = new QVBoxLayout(GroupBox1);
    frame->setContentsMargins(scaled(8), scaled(4), scaled(8), scaled(8));
    frame->addWidget(Memo_WhatNew);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, ProgressReserve);
    ProgressBar1->setValue(0);

    Button_OK = new QPushButton(u"升级"_s, this);
    Button_OK->setDefault(true);
    Button_Cancle = new QPushButton(u"取消"_s, this);
    connect(Button_OK, &QPushButton::clicked, this, &TFormUpdate::Button_OKClick);
    connect(Button_Cancle, &QPushButton::clicked, this, &TFormUpdate::Button_CancleClick);

    // Designed at 96 pixels per inch: client 314 × 271.
    setFixedSize(scaled(314), scaled(271));
    GroupBox1->setGeometry(scaled(8), scaled(6), scaled(298), scaled(196));
    ProgressBar1->setGeometry(scaled(8), scaled(210), scaled(298), scaled(16));
    Button_OK->setGeometry(scaled(150), scaled(237), scaled(75), scaled(25));
    Button_Cancle->setGeometry(scaled(231), scaled(237), scaled(75), scaled(25));
}

TFormUpdate::~TFormUpdate()
{
    delete m_checkNote;
}

int TFormUpdate::scaled(int pixels) const
{
    // Layout numbers are for 96 dpi. At 144 dpi, scaled(314) = 314 × 144 / 96 = 471; integer
    // division rounds down.
    return pixels * logicalDpiX() / 96;
}

bool TFormUpdate::isTransferring() const
{
    return m_download && m_download->outcome() == TUpdateDownload::Outcome::Running;
}

bool TFormUpdate::isChecking() const
{
    return m_checking;
}

void TFormUpdate::FormCreate(const QString &address)
{
    Bool_ShowUpdate = true;
    Bool_UserAbort = false;

    m_check = new TUpdateCheck(this);
    m_check->setTransferTimeout(m_setup.transferTimeoutMs);
    connect(m_check, &TUpdateCheck::progress, this, &TFormUpdate::transferProgress);
    connect(m_check, &TUpdateCheck::offerReceived, this, &TFormUpdate::checkAnswered);
    connect(m_check, &TUpdateCheck::failed, this, &TFormUpdate::checkFailed);
    connect(m_check, &TUpdateCheck::cancelled, this, [this] {
        Bool_ShowUpdate = false;
        endCheck();
    });
    // Set before start(), so that a check failing at once still passes endCheck's guard and emits
    // checkEnded, which lets ShowUpdateWindow delete the window.
    m_checking = true;
    try {
        m_check->start(address);
    } catch (const OmbrolexError &error) {
        checkFailed(error.message());
        return;
    }

    // A note rather than a modal wait: the main window stays usable, and
    // the user can give up on a slow server.
    m_checkNote = new QProgressDialog(u"正在检查更新，请稍候……"_s, u"取消"_s, 0, 0, parentWidget());
    m_checkNote->setWindowTitle(u"检查更新"_s);
    m_checkNote->setWindowModality(Qt::NonModal);
    m_checkNote->setAutoClose(false);
    m_checkNote->setAutoReset(false);
    m_checkNote->setMinimumDuration(0);
    // The note's cancel goes to the check, whose cancelled signal clears Bool_ShowUpdate and ends
    // the check.
    connect(m_checkNote, &QProgressDialog::canceled, m_check, &TUpdateCheck::cancel);
    m_checkNote->show();
}

void TFormUpdate::checkAnswered(const TUpdateOffer &offer)
{
    m_offer = offer;
    ini_DownZipURL = offer.downZipUrl;
    // Only an offer newer than the running version keeps Bool_ShowUpdate set and fills the memo;
    // CRLF line ends become plain newlines.
    if (IsNewerVersion(m_offer.version, m_setup.runningVersion)) {
        Memo_WhatNew->setPlainText(m_offer.whatNewText().replace(u"\r\n"_s, u"\n"_s));
        endCheck();
        return;
    }
    Bool_ShowUpdate = false;
    endCheck();
    MessageBoxes::showNotice(parentWidget(), u"已经是最新版本了"_s);
}

void TFormUpdate::checkFailed(const QString &message)
{
    // After a failed check there is nothing to offer: no window opens.
    Bool_ShowUpdate = false;
    endCheck();
    MessageBoxes::showError(parentWidget(), message);
}

void TFormUpdate::endCheck()
{
    // Only the first call does anything, so checkEnded is emitted at most once per check.
    if (!m_checking)
        return;
    m_checking = false;
    ProgressBar1->setValue(0);
    if (m_checkNote) {
        // Detached first, so nothing the note emits from now on reaches this window or the check.
        m_checkNote->disconnect(this);
        m_checkNote->disconnect(m_check);
        m_checkNote->hide();
        m_checkNote->deleteLater();
    }
    emit checkEnded();
}

void TFormUpdate::Button_OKClick()
{
    MessageBoxes::showNotice(this, u"防护软件可能影响自动升级\r\n如不能正常升级，请关闭防护软件或直接到网站下载"_s);
    Button_OK->setEnabled(false);

    // Built only to learn the path the download writes to; install() builds its own installation
    // later.
    const TUpdateInstallation installation({m_setup.appDir, m_setup.runningProgram, m_setup.oldFileList},
                                           m_setup.publicKeyHex);
    delete m_download;
    m_download = new TUpdateDownload(this);
    m_download->setTransferTimeout(m_setup.transferTimeoutMs);
    connect(m_download, &TUpdateDownload::progress, this, &TFormUpdate::transferProgress);
    connect(m_download, &TUpdateDownload::finished, this, &TFormUpdate::downloadFinished);
    // Download failures are shown only while the user has not cancelled.
    connect(m_download, &TUpdateDownload::failed, this, [this](const QString &message) {
        if (!Bool_UserAbort)
            MessageBoxes::showError(this, message);
    });
    try {
        m_download->start(ini_DownZipURL, installation.packagePath());
    } catch (const OmbrolexError &error) {
        MessageBoxes::showError(this, error.message());
    }
}

void TFormUpdate::Button_CancleClick()
{
    Bool_UserAbort = true;
    if (m_download)
        m_download->cancel();
    QDialog::reject();
}

void TFormUpdate::reject()
{
    // Escape and the close button come through here, so every way out sets the abort flag and
    // cancels the download.
    Button_CancleClick();
}

void TFormUpdate::transferProgress(qint64 received, qint64 total)
{
    // An unknown size grows with what has come so far.
    const qint64 expected = total >= 0 ? total : received;
    // The maximum is expected plus the reserve, so both are capped at INT_MAX minus the reserve to
    // keep the sum within int. For a 5000000-byte package the maximum is 6000000: the download
    // fills 5000000, and the install steps add 450000, 450000 and 100000. An unknown (negative)
    // total uses received.
    const int limit = INT_MAX - ProgressReserve;
    ProgressBar1->setMaximum(int(qMin<qint64>(expected, limit)) + ProgressReserve);
    ProgressBar1->setValue(int(qMin<qint64>(received, limit)));
}

void TFormUpdate::advanceProgress(int amount)
{
    // Clamped so that a step never pushes the value past the maximum.
    ProgressBar1->setValue(qMin(ProgressBar1->value() + amount, ProgressBar1->maximum()));
    // The installation processes no events; paint the step now.
    ProgressBar1->repaint();
}

void TFormUpdate::downloadFinished()
{
    // A download that completes after a cancel installs nothing.
    if (Bool_UserAbort)
        return;
    install();
}

void TFormUpdate::install()
{
    TUpdateInstallation installation({m_setup.appDir, m_setup.runningProgram, m_setup.oldFileList},
                                     m_setup.publicKeyHex);
    if (m_setup.startProgram)
        installation.setProgramStarter(m_setup.startProgram);
    TUpdateInstallResult result;
    try {
        result = installation.install(m_offer.versionText, m_setup.runningVersion,
                                      [this](TUpdateInstallation::Stage stage) {
                                          if (stage == TUpdateInstallation::Stage::Unpacked)
                                              advanceProgress(UnpackedStep);
                                          else if (stage == TUpdateInstallation::Stage::Staged)
                                              advanceProgress(OldFilesRemovedStep);
                                          // The callback answers with whether the user has not
                                          // cancelled.
                                          return !Bool_UserAbort;
                                      });
    } catch (const OmbrolexError &error) {
        MessageBoxes::showError(this, error.message());
        return;
    }
    // An installation that neither completed nor threw leaves the window open without a message.
    if (!result.completed)
        return;
    advanceProgress(FinishedStep);
    settleAndQuit();
}

void TFormUpdate::settleAndQuit()
{
    // Time for the new program to come up before this one lets go.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Two pauses of settleMs, with events processed around them and user input still held back,
    // before the quit; accept() then emits finished, which deletes the window.
    Pause(m_setup.settleMs);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Pause(m_setup.settleMs);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_setup.quitApplication)
        m_setup.quitApplication();
    accept();
}

void ShowUpdateWindow(QWidget *mainWindow, const QString &address, const TUpdateSetup &setup)
{
    // A build without online update only tells the user how to update and opens no window.
    if (!setup.onlineUpdate) {
        MessageBoxes::showNotice(mainWindow, u"本程序由软件包管理器安装，请用系统的软件更新功能更新。"_s);
        return;
    }
    // While a window exists, whether checking or shown, a new request is ignored.
    if (FormUpdate)
        return;
    auto *window = new TFormUpdate(mainWindow, setup);
    FormUpdate = window;
    auto forget = [window] {
        // Clears the global only if it still points at this window, then deletes the window later
        // from event processing.
        if (FormUpdate == window)
            FormUpdate = nullptr;
        window->deleteLater();
    };
    QObject::connect(window, &QDialog::finished, window, forget);
    // Opens the dialog only when the check found something to show; otherwise the window is
    // forgotten without having been shown.
    QObject::connect(window, &TFormUpdate::checkEnded, window, [window, forget] {
        if (window->showUpdate())
            window->open();
        else
            forget();
    });
    // The signals are connected before FormCreate, because a check that fails inside it emits
    // checkEnded at once.
    window->FormCreate(address);
}
