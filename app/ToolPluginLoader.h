// Loads the window plugins (plugins/ToolPlugins.h) on first use, from the
// program's own folder. A missing or broken plugin file is an OmbrolexError
// that tells the user to reinstall.
#pragma once

#include "OmbrolexError.h"

#include <QObject>
#include <QString>

class TToolPluginLoader
{
public:
    // The folder the plugins are read from; the program's folder unless set
    // (tests run from elsewhere than the program).
    static QString folder();
    static void setFolder(const QString &folder);

    template <class Interface>
    static Interface *load(const QString &fileName)
    {
        auto *plugin = qobject_cast<Interface *>(instance(fileName));
        if (!plugin)
            throw OmbrolexError(missingText(fileName, QStringLiteral("接口不符")));
        return plugin;
    }

private:
    static QObject *instance(const QString &fileName);
    static QString missingText(const QString &fileName, const QString &reason);
};
