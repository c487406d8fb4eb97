// Sharing a stored formula from the editor's workflow, with a window the
// user can follow. First the user sees exactly what will leave the machine
// (the formula's line, the phone number, the message, the source, the
// attachments with their sizes) and is asked once; nothing is built or sent
// without a yes. Then the share package is built in a fresh share folder and
// sent
// while a modal progress dialog (with "取消") keeps the program responsive.
// The server's reply is shown unchanged in the box "信息", a failure as
// "出错：…"; a cancel by the user ends the share without a message. The share
// folder is gone afterwards whatever happened, and nothing here touches the
// stored formula.
//
// The editor's workflow calls, after the formula has been stored and when
// its share box was ticked:
//
//     ShareFormulaWithProgress(this, request, paths().OptionsIniPath);
//
// with request.customFormulaLines = SharedFormulaLines(lines, id).
#pragma once

#include "FormulaUpload.h"
#include "SharePackage.h"

#include <QString>

class QWidget;

// The contact phone comes from the settings file at optionsIniPath and
// replaces request.contactPhone. A server that sends nothing for
// transferTimeoutMs ends the share with an error. An empty tempFolder means
// the system's temporary folder.
void ShareFormulaWithProgress(QWidget *parent, TShareRequest request, const QString &optionsIniPath,
                              const QString &uploadUrl = {},
                              int transferTimeoutMs = TFormulaUpload::DefaultTransferTimeoutMs,
                              const QString &tempFolder = {});
