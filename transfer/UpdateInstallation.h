// Installing a downloaded update package, from verification to the removal
// of the old program file, in the order the update window runs it:
//
//   verify   signature, checksum and version (nothing unpacked yet);
//   unpack   the checked package into the update folder, then delete it;
//   remove   the running version's files named by its embedded list (a
//            folder goes with its last file, so the user's own pictures in
//            res/ keep res/ alive); the running program file stays for now;
//   install  every file of the package's update.ini copied from the update
//            folder into the program folder; the first program file started;
//   finish   the old program file removed: at once where the system allows
//            it, on Windows by "update.bat" after the program has ended.
//
// A package that fails verification or its checks is deleted and reported,
// and nothing outside the update folder has changed. The program file is
// never lost: a new file of the running program's name replaces it only
// after the old one was set aside, and the old one comes back when the copy
// fails. The caller's afterStage() is asked after each stage whether to go
// on; answering false (the user cancelled) ends the installation there.
#pragma once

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
};

class TUpdateInstallation
{
public:
    enum class Stage { Unpacked, OldFilesRemoved, NewFilesInstalled };

    TUpdateInstallation(TUpdateInstallPaths paths, QByteArray publicKeyHex);

    // Replaces the starting of the new program (by default a detached
    // process) and of the batch file.
    void setProgramStarter(std::function<void(const QString &)> starter) { m_startProgram = std::move(starter); }

    QString updateFolder() const;
    QString packagePath() const;
    QString signaturePath() const;

    // Throws OmbrolexError with what failed.
    TUpdateInstallResult install(const QString &advertisedVersion, const QString &runningVersion,
                                 const std::function<bool(Stage)> &afterStage);

private:
    void verifyAndUnpack(const QString &advertisedVersion, const QString &runningVersion);
    void removeOldFiles();
    void installNewFiles(TUpdateInstallResult *result);
    void removeOldProgram(TUpdateInstallResult *result);
    void discardPackage() const;
    bool isRunningProgram(const QString &path) const;
    bool isProgramFile(const QString &line, const QString &installedPath) const;

    TUpdateInstallPaths m_paths;
    QByteArray m_publicKeyHex;
    std::function<void(const QString &)> m_startProgram;
    bool m_oldProgramListed = false;
    QString m_oldProgramToRemove;
};
