/*
 * Builds a file name from stem and suffix within 255 UTF-8 bytes, keeping the suffix whole and
 * cutting the stem. Example: a ".txt" suffix (4 bytes) leaves room for 83 three-byte characters
 * (253 bytes).
 */
#include "FileNameLength.h"

namespace {

constexpr qsizetype MaximumNameBytes = 255;

} // namespace

QString FitFileName(const QString &stem, const QString &suffix)
{
    qsizetype bytes = suffix.toUtf8().size();
    qsizetype kept = 0;
    while (kept < stem.size()) {
        // A surrogate pair is one character: never cut between its halves.
        const qsizetype length = stem.at(kept).isHighSurrogate() && kept + 1 < stem.size() ? 2 : 1;
        const qsizetype characterBytes = stem.mid(kept, length).toUtf8().size();
        // The loop stops at the first character that would pass 255 bytes; a suffix alone over the
        // limit leaves an empty stem.
        if (bytes + characterBytes > MaximumNameBytes)
            break;
        bytes += characterBytes;
        kept += length;
    }
    return stem.left(kept) + suffix;
}
