/*
 * Looks up key 手机 in section [SHARE], with an empty default.
 */
#include "ContactPhone.h"

#include "IniFile.h"

QString ReadContactPhone(const QString &optionsIniPath)
{
    return TIniFile(optionsIniPath).ReadString(QStringLiteral("SHARE"), QStringLiteral("手机"), QString());
}
