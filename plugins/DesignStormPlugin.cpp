// The design-storm window as a plugin: Qt Charts is mapped when the user
// first opens it.

#include "ToolPlugins.h"

#include "DesignStormWindow.h"

#include <QObject>

class DesignStormPlugin : public QObject, public TDesignStormPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TDesignStormPlugin_iid)
    Q_INTERFACES(TDesignStormPlugin)

public:
    QWidget *createWindow(TIntensityAt intensityAt, TDesignStormCaption caption,
                          std::vector<TFormulaDatabase::CheckValue> checks, QWidget *parent) override
    {
        return new TFormDesignStorm(std::move(intensityAt), std::move(caption), std::move(checks), parent);
    }
};

#include "DesignStormPlugin.moc"
