// The parameter help pictures, drawn at build time from text sources.
//
// A source file describes one picture: its size and font, then blocks drawn
// top to bottom (headings, paragraphs, formulas, tables, notes) and one
// source line pinned to the bottom edge. Each value of the standard keeps a
// comment beside it saying how far it has been checked, so that a check
// against the printed standard is one edit in one place:
//
//     size 385 65
//     font 12
//     columns 250 135
//     row 天沟集水且沟檐溢水会流入室内 | K = 1.5   # checked against 4.9.2
//     source 《建筑给水排水设计规范》GB 50015-2003（2009年版）第4.9.2条
//
// A cell "<" joins the cell to its left, "^" the cell above. Text after " #"
// and lines starting with "#" are comments. ParseHelpPicture reads a source,
// PaintHelpPicture draws it and refuses content that would not fit.
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

struct THelpBlock
{
    enum class Kind { Heading, Text, Formula, Table, Note };
    Kind kind = Kind::Text;
    QString text;
    // Tables: column widths in pixels, then the rows' cells; a header row
    // is drawn shaded.
    QList<int> columns;
    QList<QStringList> rows;
    QList<bool> headerRows;
};

struct THelpPicture
{
    QSize size;
    int fontPixels = 12;
    QList<THelpBlock> blocks;
    QString source;
};

// Reads a picture source; a wrong line raises OmbrolexError naming the file
// and the line.
THelpPicture ParseHelpPicture(const QString &text, const QString &fileName);
// Draws the picture at its size; content taller than the picture raises
// OmbrolexError naming the file.
QImage PaintHelpPicture(const THelpPicture &picture, const QString &fileName);
