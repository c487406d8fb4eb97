// The About box: the product's name, the version, the number of catalogue
// formulas, the date of the formula data, the publisher's web address (a
// build setting) and the licence, both opened through the desktop.
//
// The main window keeps one std::unique_ptr<TFormAbout> and calls, from the
// menu command 关于:
//
//     ShowAbout(FormAbout, this, Version, FormulaCount, DataUpdateDate);
#pragma once

#include <QDialog>

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;

class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    // Owned by the application: a window of its own, kept on top.
    TFormAbout();

    QPushButton *ButtonOK;
    QGroupBox *GroupBox5;
    QLabel *Label_Version;
    QLabel *LinkLabel1;
    QLabel *Label2;
    QLabel *Label_LastUpdateDate;
    QLabel *Label_FormulaNum;
    QLabel *Label_License;

    // The licence's text, opened from the licence line.
    static constexpr char16_t LicenseAddress[] = u"https://www.gnu.org/licenses/gpl-3.0.html";

    void setTexts(const QString &version, const QString &count, const QString &date);
    void LinkLabel1LinkClick(const QString &link);

private:
    int scaled(int pixels) const;
};

// Creates the box on first use, fills in the three texts, centres it over
// the main window and runs it modally until it is closed.
void ShowAbout(std::unique_ptr<TFormAbout> &FormAbout, QWidget *mainWindow, const QString &version,
               const QString &count, const QString &date);
