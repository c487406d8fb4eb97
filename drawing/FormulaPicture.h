// The formula as a picture file for design documents.
//
// The five pieces of a composed formula (left side, numerator, denominator,
// its exponent, unit) are drawn anew in "微软雅黑" at 20 points (the exponent
// at 16): the left side, the fraction - numerator centred over a 2-pixel bar,
// denominator and raised exponent centred under it - and the unit, black on
// white with a 4-pixel margin. The picture is measured and drawn at 96 pixels
// per inch, whatever the screen, so the same captions always give the same
// picture. RenderFormulaPicture writes it as BMP, JPG or PNG, chosen by the
// file name's extension.
#pragma once

#include "FormulaComposer.h"

#include <QImage>
#include <QString>

// The picture alone, 24 bits per pixel.
QImage DrawFormulaPicture(const TComposedFormula &formula);

// Draws the picture and writes it to fileName in the format its extension
// names: .bmp, .jpg or .png in any case. Any other extension writes nothing
// and gives false. A file that cannot be written throws OmbrolexError naming
// the file and the system's reason; no partial file is left behind.
bool RenderFormulaPicture(const TComposedFormula &formula, const QString &fileName);
