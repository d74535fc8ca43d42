// Icon sets whose disabled picture is a grey, lightened copy of the normal one.
#pragma once
#include <QIcon>
#include <QImage>
#include <QPixmap>

/* The icon of one XPM image, with its own disabled picture. */
QIcon makeIconSet(const char **xpm);

/* The disabled picture of a pixmap; transparent areas stay transparent. */
QPixmap makeDisabledPixmap(const QPixmap &source);

/*
 * The arithmetic behind it.  Grey level = (11 r + 16 g + 5 b) >> 5.  A colour-table image
 * keeps its pixels and gets the opaque greys in its table; a true-colour image gets the
 * level lightened halfway to white.  A fully transparent colour or pixel stays transparent.
 */
QImage makeDisabledImage(const QImage &source);
