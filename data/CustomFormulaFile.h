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
// A file that does not load - unreadable, in an encoding the program does not
// read, or with a formula line it cannot use - switches the user's formulas
// off: no lines, nothing hidden, the catalogue as it is, and every save
// refused so that the file the user has to mend is never overwritten.
// loadError() says why, naming the file and the line, until a later load
// succeeds.
//
// The readers give the main window what its lists need, so no window code
// parses lines: the provinces and cities the file names, the hidden ids as
// the city list reads them, and the merge of a city's lines into the records
// loaded from the catalogue. The lines are parsed once per load or save and
// looked up by province and city, so a large file costs its size once and
// each list only what it shows.
#pragma once

#include "CustomFormulaCodec.h"
#include "FormulaObject.h"
#include "OmbrolexError.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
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

// The record a formula line of these values gives, without id or title.
TFormulaObject FormulaOfValues(const TCustomFormulaValues &values);

// Raised by a modify when the formula's line in the file is no longer the one
// the change began from: another window changed or deleted it meanwhile.
class TFormulaChangedMeanwhile : public OmbrolexError
{
public:
    TFormulaChangedMeanwhile(const QString &message, QString lineNow, std::optional<TCustomFormulaValues> valuesNow)
        : OmbrolexError(message), m_lineNow(std::move(lineNow)), m_valuesNow(std::move(valuesNow))
    {
    }
    // The line in the file now (empty: none), to begin the next try from.
    const QString &lineNow() const { return m_lineNow; }
    // Its values; none when the formula is no longer in the file.
    const std::optional<TCustomFormulaValues> &valuesNow() const { return m_valuesNow; }

private:
    QString m_lineNow;
    std::optional<TCustomFormulaValues> m_valuesNow;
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
    // they were. A file that does not load raises nothing: it empties the
    // lines and sets loadError().
    void LoadCustomFormulas();
    // Why the last load failed, or empty.
    const QString &loadError() const { return m_loadError; }
    // Whether the file on disk is no longer the one last loaded or saved.
    bool changedOnDisk() const;

    // Whether a value can stand in a formula line and be saved in the file's
    // encoding: no "|", no line break, no leading double quote.
    bool isStorable(const QString &value) const;
    // Why a value cannot stand in a formula line, in words for the user
    // ("不能含有“|”", "含有GBK无法保存的字符“𠀀”"), or empty; a blank value
    // cannot either.
    QString storingProblem(const QString &value) const;

    // Each writing operation locks the file (a lock file beside it), reads
    // it again when another window or program changed it since, makes its
    // one change to that and saves it. Two windows never lose each other's
    // formulas, and a new id is free in the file as it is at that moment.
    //
    // Appends a formula line under the smallest free user id, saves, and
    // returns the id.
    QString AppendCustomFormula(const TCustomFormulaValues &values);
    // Replaces the id's line where it stands (appends one where there is
    // none). A save keeps one line per id, the last, so a file an older
    // version filled with a line per change is cleaned. Given the line the
    // change began from (formulaLine() when the editor opened), a file whose
    // line of the id differs by now raises TFormulaChangedMeanwhile and
    // saves nothing, so one window never overwrites another's change unseen.
    void ReplaceCustomFormula(const QString &id, const TCustomFormulaValues &values,
                              const std::optional<QString> &startedFrom = std::nullopt);
    // The id's formula line, the last where an older version left several;
    // empty when there is none.
    QString formulaLine(const QString &id) const;
    // Whether a formula line carries the id.
    bool hasFormula(const QString &id) const;
    // Removes every formula line of the id and saves when one went; returns
    // whether one did. Hidden-ids lines stay.
    bool RemoveCustomFormula(const QString &id);
    // Adds a catalogue id to the hidden ids and saves; an id of 50000 or
    // more is left alone and false returned.
    bool HideCatalogueFormula(const QString &id);

    // Field 2 of every formula line, trimmed, first appearance first.
    const QStringList &provinces() const { return m_provinces; }
    // Field 3, trimmed, of the formula lines whose field 2 is the province,
    // first appearance first.
    QStringList cities(const QString &province) const;
    // The fields after the first of the first line whose trimmed text begins
    // with "0". The city list has always read hidden ids this way, which can
    // take a formula line such as "07|…" where the merge would not.
    const QStringList &cityListHiddenIds() const { return m_cityListHiddenIds; }
    // The fields after the first of the first hidden-ids line, untrimmed.
    const QStringList &hiddenIds() const { return m_hiddenIds; }
    // Adds the city's formula lines to the catalogue records already in the
    // list (in file order, each replacing the records of its id and going to
    // the end), then removes every hidden id. Every line of the city is read
    // before the list is touched, so a bad line leaves the list as it was.
    // Returns how many records at the end of the list came from the file.
    int mergeCity(TFormulaList &list, const QString &province, const QString &city) const;

private:
    // A formula line, parsed: every field as it stands, and the values the
    // readers look up by.
    struct FormulaEntry
    {
        QStringList fields;
        QString province; // field 2, trimmed
        QString city;     // field 3, trimmed
        int formCode = 0;
    };
    // Parses the lines into the lookups below; a formula line the readers
    // cannot use throws the error naming it.
    void index();
    void clearIndex();
    void requireReadable() const;
    void save(const QStringList &lines);
    template<typename Change>
    auto underLock(Change change);
    QString appendFormula(const TCustomFormulaValues &values);
    bool removeFormula(const QString &id);
    bool hideFormula(const QString &id);

    struct FileStamp
    {
        bool exists = false;
        QDateTime modified;
        qint64 size = 0;
        bool operator==(const FileStamp &) const = default;
    };
    FileStamp stampOnDisk() const;

    QString m_path;
    QStringList m_lines;
    TCustomFileEncoding m_encoding = TCustomFileEncoding::Gbk;
    QString m_lineEnd = QStringLiteral("\r\n");
    QString m_loadError;
    FileStamp m_loadedStamp;

    std::vector<FormulaEntry> m_formulas; // in file order
    QStringList m_provinces;
    // Per province its cities in file order, and per city the positions of
    // its lines in m_formulas.
    QHash<QString, QStringList> m_cities;
    QHash<QString, QHash<QString, std::vector<size_t>>> m_placeLines;
    QStringList m_hiddenIds;
    QStringList m_cityListHiddenIds;
};
