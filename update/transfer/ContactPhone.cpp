/*
 * Reads the 手机 value of the SHARE section from the given ini file, with an empty default.
 */
#include "update/transfer/ContactPhone.h"

#include "data/IniFile.h"

QString ReadContactPhone(const QString &optionsIniPath)
{
    return TIniFile(optionsIniPath).ReadString(QStringLiteral("SHARE"), QStringLiteral("手机"), QString());
}
