// The online update and formula sharing as a plugin: Qt Network, libzip and
// libsodium are mapped when the user first asks for either.

#include "ToolPlugins.h"

#include "ShareDialog.h"
#include "SharePackage.h"
#include "UnitUpdate.h"
#include "UpdateAvailability.h"

#include <QObject>

class OnlinePlugin : public QObject, public TOnlinePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TOnlinePlugin_iid)
    Q_INTERFACES(TOnlinePlugin)

public:
    QString updateRefusal(const TAppPaths &paths) override { return OnlineUpdateRefusal(paths); }

    void showUpdateWindow(QWidget *mainWindow, const QString &address, const QString &appDir) override
    {
        ShowUpdateWindow(mainWindow, address, TUpdateSetup::forProgram(appDir));
    }

    void shareFormula(QWidget *parent, const TFormulaShare &share, const QString &optionsIniPath) override
    {
        ShareFormulaWithProgress(parent,
                                 {QString(), share.message, share.source, share.attachments,
                                  SharedFormulaLines(share.customFormulaLines, share.id)},
                                 optionsIniPath);
    }
};

#include "OnlinePlugin.moc"
