// Installing a downloaded update package, from verification to the removal
// of the old program file, in the order the update window runs it:
//
//   verify   signature, checksum and version (nothing unpacked yet), of the
//            package file held open from here to its unpacking;
//   unpack   the checked bytes into the update folder, then delete the file;
//   stage    every file of the package's update.ini copied beside its place
//            in the program folder ("<file>.ombrolex-new"); nothing of the
//            program folder has changed yet;
//   swap     the journal written (UpdateJournal.h); each old file set aside
//            ("<file>.ombrolex-old") and its staged successor renamed into
//            place, the running program last; the running version's files
//            that the new one no longer lists (by its embedded list) set
//            aside too; the journal marked installed;
//   finish   the set-aside files removed, the running program's at once where
//            the system allows it, on Windows by "update.bat" after the
//            program has ended; the main program started.
//
// The installation is one transaction: when any step fails, every file set
// aside goes back, every new file goes, and install() throws with the file
// and the reason, so the program folder is as it was. Success is reported
// only with every listed file in place, and only then is the main program
// started: the listed file of the running program's name, else the first
// listed ".exe" (a Windows version carries its number in the file name);
// never another executable.
//
// The user's files are never written or deleted: a package listing the
// custom formula file or the settings file is refused (UserOwnFiles.h), and
// a picture in "res/" the user added or changed is kept, neither replaced
// nor removed (InstalledFiles.h). Without that record (the first update) a
// listed picture whose bytes differ from the new version's is also kept, as
// "<name>用户版.<suffix>" beside the new one, and no picture is removed. The
// record of what was installed is written with the new files.
//
// The caller's afterStage() is asked after verifying, after unpacking and
// after staging whether to go on; answering false (the user cancelled) ends the
// installation there with the program folder unchanged. After the swap it is
// told NewFilesInstalled; the files are in place by then.
#pragma once

#include "UpdateArchive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct TUpdateInstallPaths
{
    QString appDir;             // the program folder
    QString runningProgram;     // full path of the running program file
    QStringList oldFileList;    // the running version's embedded list
};

struct TUpdateInstallResult
{
    bool completed = false;
    QString startedProgram;     // the new program file started, if any
    QString batchFile;          // "update.bat" when one was written
    QStringList keptFiles;      // the user's pictures left as they were
    QStringList usersCopies;    // the user's pictures kept beside the new ones
};

class TUpdateInstallation
{
public:
    enum class Stage { Verified, Unpacked, Staged, NewFilesInstalled };

    TUpdateInstallation(TUpdateInstallPaths paths, QByteArray publicKeyHex);

    // Replaces the starting of the new program (by default a detached
    // process) and of the batch file.
    void setProgramStarter(std::function<void(const QString &)> starter) { m_startProgram = std::move(starter); }
    void setUnpackedSizeLimit(qint64 bytes) { m_unpackedSizeLimit = bytes; }

    QString updateFolder() const;
    QString packagePath() const;
    QString signaturePath() const;

    // Throws OmbrolexError with what failed, whatever the failure was; the
    // program folder is then as it was and the update folder emptied.
    TUpdateInstallResult install(const QString &advertisedVersion, const QString &runningVersion,
                                 const std::function<bool(Stage)> &afterStage);

private:
    struct PlannedFile
    {
        QString path;        // relative, "/"-separated
        QString source;      // the unpacked file; empty for the record
        QString target;
        QByteArray contents; // the record's bytes
        QByteArray sha256Hex; // of the staged bytes
        bool usersCopy = false; // a user's picture kept beside the new one
        bool existed = false;
        bool staged = false;
        bool setAside = false;
        bool placed = false;
    };
    struct RemovedFile
    {
        QString path;
        QString target;
        bool setAside = false;
    };

    TUpdateInstallResult run(const QString &advertisedVersion, const QString &runningVersion,
                             const std::function<bool(Stage)> &afterStage);
    bool verifyAndUnpack(const QString &advertisedVersion, const QString &runningVersion,
                         const std::function<bool(Stage)> &afterStage);
    void keepUsersCopy(const QString &path, const QString &target, TUpdateInstallResult *result);
    void writeJournal();
    QString swapFile(PlannedFile &file);
    void plan(TUpdateInstallResult *result);
    bool isUsersPicture(const QString &path, const QString &target, const QStringList &oldPaths) const;
    void stage();
    void swap();
    void rollBack();
    void finish(TUpdateInstallResult *result);
    void discardStaged();
    void cleanUpAfterFailure();
    void discardPackage() const;
    bool isRunningProgram(const QString &path) const;

    TUpdateInstallPaths m_paths;
    QByteArray m_publicKeyHex;
    std::function<void(const QString &)> m_startProgram;
    qint64 m_unpackedSizeLimit = UpdateUnpackedMaximumBytes;
    QStringList m_unpacked;
    QList<PlannedFile> m_planned;
    QList<RemovedFile> m_removed;
    QStringList m_createdFolders;
    QString m_mainProgram;
};
