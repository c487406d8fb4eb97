// Saving the displayed formula as a picture file.

#include "UnitStormCalc.h"

#include "FileNameLength.h"
#include "FormulaPanel.h"
#include "FormulaPicture.h"
#include "MessageBoxes.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

namespace {

// Saves what the formula bar shows as a BMP, JPG or PNG file and copies the report to the
// clipboard. BMP1Click refuses when the bar holds a message, builds a suggested name from
// province, city and formula item, cleans it with safeFileName and fits it with FitFileName, then
// asks for a file through the saveDialog hook if set, or through runSaveDialog. The picture type
// travels as a number from 1 to 3 that indexes PictureTypes and PictureExtensions at type − 1, so
// both lists must keep the same order. After a successful render the file's folder becomes
// m_pictureFolder, which pictureFolder offers first next time.
const QStringList PictureTypes = {QStringLiteral("位图文件 (*.bmp)"), QStringLiteral("JPG文件 (*.jpg)"),
                                  QStringLiteral("PNG文件 (*.png)")};
const QStringList PictureExtensions = {QStringLiteral(".bmp"), QStringLiteral(".jpg"), QStringLiteral(".png")};

} // namespace

TFormStormCalc::SaveDialogResult TFormStormCalc::runSaveDialog(const QString &suggestedName, int type)
{
    QFileDialog FileSaveDialog1(this);
    FileSaveDialog1.setAcceptMode(QFileDialog::AcceptSave);
    FileSaveDialog1.setNameFilters(PictureTypes);
    // The type is 1-based; QStringList::value gives an empty string for an index out of range, so
    // a bad type selects no filter instead of failing.
    FileSaveDialog1.selectNameFilter(PictureTypes.value(type - 1));
    FileSaveDialog1.setDirectory(pictureFolder());
    FileSaveDialog1.selectFile(QDir(pictureFolder()).filePath(suggestedName));
    // Passing false keeps the overwrite question on.
    FileSaveDialog1.setOption(QFileDialog::DontConfirmOverwrite, false);
    // A cancelled dialog returns an empty result, which BMP1Click drops because its file name is
    // blank.
    if (FileSaveDialog1.exec() != QDialog::Accepted || FileSaveDialog1.selectedFiles().isEmpty())
        return {};
    // The filter chosen last decides the type, e.g. "PNG文件 (*.png)" is index 2, giving 3; an
    // unknown filter gives -1 + 1 = 0, which BMP1Click rejects.
    return {FileSaveDialog1.selectedFiles().constFirst(),
            int(PictureTypes.indexOf(FileSaveDialog1.selectedNameFilter())) + 1};
}

// The order is the last folder saved to while it still exists, then Pictures, then Documents, then
// the home folder.
QString TFormStormCalc::pictureFolder() const
{
    if (!m_pictureFolder.isEmpty() && QFileInfo(m_pictureFolder).isDir())
        return m_pictureFolder;
    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

QString TFormStormCalc::safeFileName(const QString &name)
{
    // Formula titles hold "P>10", "t≤120" or "1/2": characters Windows and
    // network shares refuse; control characters too.
    QString safe = name;
    // Each bad character becomes one underscore, so the length stays the same: "P>10" becomes
    // "P_10".
    for (QChar &ch : safe) {
        if (QStringView(u"<>:\"/\\|?*").contains(ch) || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    }
    return safe;
}

QString TFormStormCalc::pictureFileName(const QString &chosen, int type)
{
    // The chosen type decides the format, whatever extension was typed.
    QString name = chosen;
    // Whatever follows the last dot of the file name counts as the extension: "a.jpg" with type 3
    // loses "jpg" plus the dot and becomes "a.png".
    const QString suffix = QFileInfo(name).suffix();
    if (!suffix.isEmpty())
        name.chop(suffix.size() + 1);
    return name + PictureExtensions.value(type - 1);
}

void TFormStormCalc::BMP1Click(PictureType type)
{
    // The picture is what the formula bar shows. A bar that shows a message
    // (no formula applies, a looked-up q, no city) has no formula to draw,
    // and the labels behind it still hold an earlier formula.
    if (PanelFormula->isMessageState()) {
        const QString caption = PanelFormula->caption().trimmed();
        MessageBoxes::showNotice(this, caption.isEmpty()
                                           ? QStringLiteral("公式栏没有显示公式，没有可保存的公式图片。")
                                           : QStringLiteral("公式栏显示的是“%1”，不是公式，没有可保存的公式图片。").arg(caption));
        return;
    }
    // PictureType values are used as 1 to 3; at() below has no range guard.
    const int tag = int(type);
    const QString suggested = FitFileName(safeFileName(QStringLiteral("暴雨强度公式(%1-%2-%3)")
                                                           .arg(m_session.loadedCity().province,
                                                                m_session.loadedCity().city,
                                                                ComboBoxFormulaInCity->currentText())),
                                          PictureExtensions.at(tag - 1));
    // The type coming back can differ from the one suggested, because the user may switch filters.
    const SaveDialogResult chosen = saveDialog ? saveDialog(suggested, tag) : runSaveDialog(suggested, tag);
    if (chosen.fileName.trimmed().isEmpty() || chosen.type < 1 || chosen.type > 3)
        return;
    const QString fileName = pictureFileName(chosen.fileName, chosen.type);
    // A failed render returns before the folder is remembered or the file is opened.
    if (!RenderFormulaPicture(PanelFormula->pieces(), fileName))
        return;
    m_pictureFolder = QFileInfo(fileName).absolutePath();
    if (openFile)
        openFile(fileName);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void TFormStormCalc::CopyReportClick()
{
    // Only the plain text of the report is copied, without formatting.
    QGuiApplication::clipboard()->setText(Memo_Result->toPlainText());
}
