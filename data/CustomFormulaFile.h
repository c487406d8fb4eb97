// The user's custom formula file, "自定义暴雨强度公式.txt", and its lines in memory.
//
// Everything the user adds, modifies or deletes lives in this file: user
// formulas (ids from 50001 up), modified catalogue formulas (their catalogue
// id) and one line of hidden catalogue ids ("0|12|345"). LoadCustomFormulas
// reads the file into CustomFormulaLines; the four writing operations change
// a copy of the lines, save it whole (a new file replacing the old in one
// step) and only then take it as the lines in memory, so after a failed save
// memory and file still agree. Comments and blank lines pass through every
// operation untouched.
//
// The readers give the main window what its lists need, so no window code
// parses lines: the provinces and cities the file names, the hidden ids as
// the city list reads them, and the merge of a city's lines into the records
// loaded from the catalogue. A line a reader cannot use is an error naming
// the file and the line.
#pragma once

#include "data/CustomFormulaCodec.h"

#include <QString>
#include <QStringList>

#include <vector>

class TFormulaList;

// The values of one formula line after its id, already trimmed by the caller.
struct TCustomFormulaValues
{
    QString province;
    QString city;
    int formCode = 0;
    QString a1;
    QString c;
    QString a1c;
    QString b;
    QString n;
};

class TCustomFormulaLines
{
public:
    // Ids below this belong to the catalogue; user ids start one above it.
    static constexpr qint64 FirstUserId = 50001;
    static constexpr qint64 CatalogueIdLimit = 50000;

    explicit TCustomFormulaLines(QString path);

    const QString &path() const { return m_path; }
    // Every line as it stands, comments and blank lines included.
    const QStringList &lines() const { return m_lines; }
    TCustomFileEncoding encoding() const { return m_encoding; }

    // Reads the file when there is one; without a file the lines stay as
    // they were. A file that cannot be read leaves the lines as they were
    // and blocks every save until a later load succeeds, so that the file the
    // user has to mend is never overwritten.
    void LoadCustomFormulas();

    // Whether a value can stand in a formula line and be saved in the file's
    // encoding: no "|", no line break, no leading double quote.
    bool isStorable(const QString &value) const;

    // Appends a formula line under the smallest free user id, saves, and
    // returns the id.
    QString AppendCustomFormula(const TCustomFormulaValues &values);
    // Appends a line for an existing id; the last line of an id wins.
    void ReplaceCustomFormula(const QString &id, const TCustomFormulaValues &values);
    // Removes every formula line of the id and saves when one went; returns
    // whether one did. Hidden-ids lines stay.
    bool RemoveCustomFormula(const QString &id);
    // Adds a catalogue id to the hidden ids and saves; an id of 50000 or
    // more is left alone and false returned.
    bool HideCatalogueFormula(const QString &id);

    // Field 2 of every formula line, trimmed, first appearance first.
    QStringList provinces() const;
    // Field 3, trimmed, of the formula lines whose field 2 is the province.
    QStringList cities(const QString &province) const;
    // The fields after the first of the first line whose trimmed text begins
    // with "0". The city list has always read hidden ids this way, which can
    // take a formula line such as "07|…" where the merge would not.
    QStringList cityListHiddenIds() const;
    // The fields after the first of the first hidden-ids line, untrimmed.
    QStringList hiddenIds() const;
    // Adds the city's formula lines to the catalogue records already in the
    // list (in file order, each replacing the records of its id and going to
    // the end), then removes every hidden id. Every line of the city is read
    // before the list is touched, so a bad line leaves the list as it was.
    // Returns how many records at the end of the list came from the file.
    int mergeCity(TFormulaList &list, const QString &province, const QString &city) const;

private:
    struct FormulaFields
    {
        qsizetype index; // of the line, for messages
        QStringList fields;
    };
    // The fields of every formula line, or of those naming the province when
    // one is given; a line too short for that reading is an error.
    std::vector<FormulaFields> formulaFields(const QString *province = nullptr) const;
    void requireReadable() const;
    void save(const QStringList &lines);

    QString m_path;
    QStringList m_lines;
    TCustomFileEncoding m_encoding = TCustomFileEncoding::Gbk;
    QString m_loadError;
};
