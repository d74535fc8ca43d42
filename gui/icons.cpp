// Icon sets whose disabled picture is a grey, lightened copy of the normal one.
#include "gui/icons.h"

static int greyLevel(QRgb colour)
{
    return (11 * qRed(colour) + 16 * qGreen(colour) + 5 * qBlue(colour)) >> 5;
}

/* Transparency is a mask: a pixel is either shown or not. */
static int maskAlpha(QRgb colour) { return qAlpha(colour) == 0 ? 0 : 255; }

QImage makeDisabledImage(const QImage &source)
{
    QImage image = source;
    if (image.colorCount() > 0) {
        QList<QRgb> table = image.colorTable();
        for (QRgb &colour : table) {
            int level = greyLevel(colour);
            colour = qRgba(level, level, level, maskAlpha(colour));
        }
        image.setColorTable(table);
        return image;
    }
    /* A picture without transparency gets none. */
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            QRgb colour = image.pixel(x, y);
            int level = greyLevel(colour);
            int light = level + (255 - level) / 2;
            image.setPixel(x, y, qRgba(light, light, light, maskAlpha(colour)));
        }
    }
    return image;
}

QPixmap makeDisabledPixmap(const QPixmap &source)
{
    return QPixmap::fromImage(makeDisabledImage(source.toImage()));
}

QIcon makeIconSet(const char **xpm)
{
    QPixmap normal(xpm);
    QIcon icon(normal);
    icon.addPixmap(makeDisabledPixmap(normal), QIcon::Disabled, QIcon::Off);
    return icon;
}
