// Helpers shared by the editor tests.
#pragma once

#include "widgets/qtmultilineedit.h"

#include <QImage>
#include <QString>

/* The cursor position as "line,col", so that a failing comparison shows both. */
inline QString cursorText(const QtMultiLineEdit &e)
{
    int line, col;
    e.getCursorPosition(&line, &col);
    return QString("%1,%2").arg(line).arg(col);
}

/* True when the 8 x 8 wrap arrow, and nothing else, is painted with its top left at (x, y). */
inline bool arrowAt(const QImage &image, int x, int y)
{
    static const char *const pixels[] = {"........", "..####..", "..#####.", ".....##.",
                                         ".#..###.", ".#####..", ".####...", ".#####.."};
    if (x < 0 || y < 0 || x + 8 > image.width() || y + 8 > image.height())
        return false;
    for (int dy = 0; dy < 8; dy++)
        for (int dx = 0; dx < 8; dx++)
            if ((pixels[dy][dx] == '#') != (qGray(image.pixel(x + dx, y + dy)) < 100))
                return false;
    return true;
}
