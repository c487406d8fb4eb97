/*
 * Wraps the storm sewer window's file and dialog work so tests can replace each dialog with a
 * function. The constructor fills every hook with the real Qt dialog or message box, and the
 * setters in the header replace them. guarded turns an OmbrolexError raised inside an action into
 * a message passed to the error sink, and the static read and write raise that error with the path
 * and the reason.
 */
#include "SewerWindowFiles.h"

#include "FileErrorText.h"
#include "FileWriting.h"
#include "MessageBoxes.h"
#include "OmbrolexError.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A network file is a few kilobytes; a larger one is no network file.
constexpr qint64 LargestFile = 64 * 1024 * 1024;

} // namespace

TSewerWindowFiles::TSewerWindowFiles()
    : m_openFile([](QWidget *parent, const QString &caption, const QString &path, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, caption, path, filter);
    })
    , m_saveFile([](QWidget *parent, const QString &caption, const QString &path, const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, path, filter);
    })
    , m_errorSink([](QWidget *parent, const QString &message) { MessageBoxes::showError(parent, message); })
    , m_unsaved([](QWidget *parent, const QString &question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("雨水管渠设计"), question, QMessageBox::NoButton, parent);
        QPushButton *save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
        QPushButton *discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.exec();
        if (box.clickedButton() == save)
            return UnsavedAnswer::Save;
        // Closing the box without a button, or pressing 取消, counts as Cancel.
        return box.clickedButton() == discard ? UnsavedAnswer::Discard : UnsavedAnswer::Cancel;
    })
    , m_confirm([](QWidget *parent, const QString &question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("雨水管渠设计"), question, QMessageBox::NoButton, parent);
        QPushButton *yes = box.addButton(QStringLiteral("删除"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.exec();
        // Only the 删除 button confirms; any other way of closing the box returns false.
        return box.clickedButton() == yes;
    })
{
}

QString TSewerWindowFiles::askOpen(QWidget *parent, const QString &path, const QString &filter) const
{
    return m_openFile(parent, QStringLiteral("打开"), path, filter);
}

QString TSewerWindowFiles::askSave(QWidget *parent, const QString &suggested, const QString &filter) const
{
    return m_saveFile(parent, QStringLiteral("保存"), suggested, filter);
}

void TSewerWindowFiles::guarded(QWidget *parent, const std::function<void()> &action) const
{
    try {
        action();
    } catch (const OmbrolexError &error) {
        // Only OmbrolexError is caught; any other exception passes on to the caller.
        m_errorSink(parent, error.message());
    }
}

QByteArray TSewerWindowFiles::read(const QString &path)
{
    // Checked before opening, so a path that is not a regular file is never opened or read.
    if (FileWriting::isSpecialFile(path))
        throw OmbrolexError(QStringLiteral("“%1”不是普通文件，不能作为管网文件打开。").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OmbrolexError(QStringLiteral("管网文件“%1”打不开：%2").arg(path, FileErrorText::fromSystemText(file.errorString())));
    // Checked before readAll, so an oversized file is refused without being loaded into memory.
    if (file.size() > LargestFile)
        throw OmbrolexError(QStringLiteral("“%1”太大，不是管网文件。").arg(path));
    const QByteArray bytes = file.readAll();
    // readAll gives no sign of failure on its own, so the device's error state is checked
    // afterwards.
    if (file.error() != QFileDevice::NoError)
        throw OmbrolexError(QStringLiteral("管网文件“%1”读不出来：%2").arg(path, FileErrorText::fromSystemText(file.errorString())));
    return bytes;
}

void TSewerWindowFiles::write(const QString &path, const QByteArray &bytes)
{
    // An empty reason means the save succeeded; anything else is shown inside the error message.
    const QString reason = FileWriting::saveWholeFile(path, bytes);
    if (!reason.isEmpty())
        throw OmbrolexError(QStringLiteral("无法保存文件“%1”：%2。请换一个文件夹或文件名再试。").arg(path, reason));
}
