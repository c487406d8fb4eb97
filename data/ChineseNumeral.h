// The numerals of the formula box: 一 … 九十九, then the ordinary Chinese
// numerals (一百, 一百零一, 一百一十 …) for cities with 100 and more formulas.
#pragma once

#include <QString>

QString ChineseNumeral(int n);
