// The user's contact phone number for shares: the value [SHARE] 手机 of the
// settings file when one is there, else empty.
#pragma once

#include <QString>

QString ReadContactPhone(const QString &optionsIniPath);
