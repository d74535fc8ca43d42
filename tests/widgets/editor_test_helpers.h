// Helpers shared by the editor tests.
#pragma once

#include "widgets/qtmultilineedit.h"

#include <QString>

/* The cursor position as "line,col", so that a failing comparison shows both. */
inline QString cursorText(const QtMultiLineEdit &e)
{
    int line, col;
    e.getCursorPosition(&line, &col);
    return QString("%1,%2").arg(line).arg(col);
}
