// The user manual: a Markdown text laid out as an A4 PDF with page numbers.
#pragma once

#include <QString>

// Writes the PDF; a file that cannot be written raises OmbrolexError.
void WriteManualPdf(const QString &markdown, const QString &title, const QString &pdfPath);
