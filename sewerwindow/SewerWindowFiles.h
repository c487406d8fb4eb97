// Where the storm sewer window's files come from and go: the open and save
// dialogs (or the tests' hooks), whole-file reads and saves, the clipboard
// the error box and the questions (or the tests' sinks and answers).
//
// Saves go through FileWriting::saveWholeFile, so a full disk fails loudly
// and leaves the old file as it was. Errors are shown as "出错：" + message.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

class TSewerWindowFiles
{
public:
    // The file chosen, or empty when the user cancels.
    using FileDialogHook = std::function<QString(QWidget *parent, const QString &caption, const QString &path,
                                                 const QString &filter)>;
    using ErrorSink = std::function<void(QWidget *parent, const QString &message)>;
    enum class UnsavedAnswer { Save, Discard, Cancel };
    using UnsavedQuestion = std::function<UnsavedAnswer(QWidget *parent, const QString &question)>;
    using Confirmation = std::function<bool(QWidget *parent, const QString &question)>;

    TSewerWindowFiles();

    void setOpenFileHook(FileDialogHook hook) { m_openFile = std::move(hook); }
    void setSaveFileHook(FileDialogHook hook) { m_saveFile = std::move(hook); }
    void setErrorSink(ErrorSink sink) { m_errorSink = std::move(sink); }
    void setUnsavedQuestion(UnsavedQuestion question) { m_unsaved = std::move(question); }
    void setConfirmation(Confirmation confirmation) { m_confirm = std::move(confirmation); }

    // 保存 / 不保存 / 取消.
    UnsavedAnswer askUnsaved(QWidget *parent, const QString &question) const { return m_unsaved(parent, question); }
    // 是 / 否.
    bool confirm(QWidget *parent, const QString &question) const { return m_confirm(parent, question); }

    QString askOpen(QWidget *parent, const QString &path, const QString &filter) const;
    QString askSave(QWidget *parent, const QString &suggested, const QString &filter) const;
    // Runs an action; an OmbrolexError it raises goes to the error sink.
    void guarded(QWidget *parent, const std::function<void()> &action) const;
    void showError(QWidget *parent, const QString &message) const { m_errorSink(parent, message); }

    // Raise OmbrolexError naming the file and the reason.
    static QByteArray read(const QString &path);
    static void write(const QString &path, const QByteArray &bytes);

private:
    FileDialogHook m_openFile;
    FileDialogHook m_saveFile;
    ErrorSink m_errorSink;
    UnsavedQuestion m_unsaved;
    Confirmation m_confirm;
};
