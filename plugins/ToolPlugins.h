// The windows the main window opens from plugins loaded on first use: the
// design-storm and sewer windows bring Qt Charts, the update and sharing Qt
// Network, libzip and libsodium, and a start needs none of them.
//
// Each plugin carries its own copy of the core and the widgets; everything
// it needs of the main window's state comes through these calls.
#pragma once

#include "AppPaths.h"
#include "DesignStormCaption.h"
#include "FormulaDatabase.h"
#include "IntensityAt.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <vector>

class QWidget;

class TDesignStormPlugin
{
public:
    virtual ~TDesignStormPlugin() = default;
    virtual QWidget *createWindow(TIntensityAt intensityAt, TDesignStormCaption caption,
                                  std::vector<TFormulaDatabase::CheckValue> checks, QWidget *parent) = 0;
};

class TSewerDesignPlugin
{
public:
    virtual ~TSewerDesignPlugin() = default;
    virtual QWidget *createWindow(TIntensityAt intensityAt, TDesignStormCaption caption, QString optionsIniPath,
                                  QWidget *parent) = 0;
};

// One stored formula the user asked to share, as the editor left it.
struct TFormulaShare
{
    QString id;
    QString message;
    QString source;
    QStringList attachments;       // full paths, in list order
    QStringList customFormulaLines; // the whole custom file; only id's line leaves
};

class TOnlinePlugin
{
public:
    virtual ~TOnlinePlugin() = default;
    // Why this installation must not update itself, or empty.
    virtual QString updateRefusal(const TAppPaths &paths) = 0;
    virtual void showUpdateWindow(QWidget *mainWindow, const QString &address, const QString &appDir) = 0;
    virtual void shareFormula(QWidget *parent, const TFormulaShare &share, const QString &optionsIniPath) = 0;
};

#define TDesignStormPlugin_iid "com.nubexora.Ombrolex.DesignStormPlugin/1"
#define TSewerDesignPlugin_iid "com.nubexora.Ombrolex.SewerDesignPlugin/1"
#define TOnlinePlugin_iid "com.nubexora.Ombrolex.OnlinePlugin/1"
Q_DECLARE_INTERFACE(TDesignStormPlugin, TDesignStormPlugin_iid)
Q_DECLARE_INTERFACE(TSewerDesignPlugin, TSewerDesignPlugin_iid)
Q_DECLARE_INTERFACE(TOnlinePlugin, TOnlinePlugin_iid)
