// The storm sewer design window as a plugin: Qt Charts is mapped when the
// user first opens it.

#include "ToolPlugins.h"

#include "SewerDesignWindow.h"

#include <QObject>

class SewerDesignPlugin : public QObject, public TSewerDesignPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TSewerDesignPlugin_iid)
    Q_INTERFACES(TSewerDesignPlugin)

public:
    QWidget *createWindow(TIntensityAt intensityAt, TDesignStormCaption caption, QString optionsIniPath,
                          QWidget *parent) override
    {
        return new TFormSewerDesign(std::move(intensityAt), std::move(caption), std::move(optionsIniPath), parent);
    }
};

#include "SewerDesignPlugin.moc"
