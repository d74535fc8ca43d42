// Helpers shared by the multi-line editor's source files: alignment tests and warnings.
#pragma once

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <climits>

/* Alignments are compared as flags: only the horizontal part decides how rows are laid out. */
inline bool mleLeftAligned(int alignment)
{
    return (alignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft;
}
inline bool mleCentred(int alignment) { return (alignment & Qt::AlignHCenter) != 0; }
inline bool mleRightAligned(int alignment)
{
    return !mleCentred(alignment) && (alignment & Qt::AlignRight) != 0;
}

/* Text is measured in 1/64 pixel, summed per character and rounded once at the end, so
 * that a long row does not gather the rounding of every character.  Positions in this unit
 * are 64-bit: a single line of some million characters passes the range of int. */
constexpr int mleUnit = 64;
inline int mleUnitsToPixels(qint64 units)
{
    return int(std::clamp<qint64>((units + mleUnit / 2) >> 6, INT_MIN, INT_MAX));
}

/* The characters s[i] stands for: 2 for the first half of a surrogate pair, else 1. */
inline int mleCharLength(const QString &s, int i)
{
    return s[i].isHighSurrogate() && i + 1 < s.length() && s[i + 1].isLowSurrogate() ? 2 : 1;
}

/* An internal check that warns in Qt's assertion form and lets the operation go on.
 * expr is the condition's text as the warning shows it. */
inline bool mleCheck(bool ok, const char *expr, int line)
{
    if (!ok)
        qWarning("ASSERT: \"%s\" in %s (%d)", expr, "qtmultilineedit", line);
    return ok;
}
