// Trimming as the program's rules mean it: leading and trailing blanks and
// control characters (everything up to U+0020) go; other white space, such
// as the ideographic space, is text and stays.
#pragma once

#include <QString>
#include <QStringView>

inline QStringView TrimText(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.sliced(first, last - first);
}

inline bool IsBlankText(QStringView text)
{
    return TrimText(text).isEmpty();
}
