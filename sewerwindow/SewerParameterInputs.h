// The storm sewer window's own inputs: P, t1, K, n, minimum cover, the
// velocity limits and the minimum diameter, as boxes in one row.
//
// SewerParameterFields is the one table of them: the key options.ini keeps
// each under, its label, its default (the core's) and where it goes in
// TSewerDesignParameters. A box whose text is no number is coloured, and
// parameters() names it.
#pragma once

#include "SewerDesignParameters.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;

struct TSewerParameterField
{
    QString key;
    QString label;
    QString initialText;
    std::function<void(TSewerDesignParameters &, double)> set;
};

const std::vector<TSewerParameterField> &SewerParameterFields();

class TSewerParameterInputs : public QWidget
{
    Q_OBJECT

public:
    explicit TSewerParameterInputs(QWidget *parent = nullptr);

    QStringList texts() const;
    void setTexts(const QStringList &texts);
    QLineEdit *edit(int field) const { return m_edits[size_t(field)]; }
    // Raises OmbrolexError "[label]数值有误，请检查！" for the first box that
    // is no number; the core checks the ranges.
    TSewerDesignParameters parameters() const;

Q_SIGNALS:
    void changed();

private:
    std::vector<QLineEdit *> m_edits;
};
