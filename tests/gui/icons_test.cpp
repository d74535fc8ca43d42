// Tests of the disabled look of icons: the grey levels, colour tables, transparency.
#include "gui/icons.h"

#include <QBitmap>
#include <QPainter>
#include <QtTest>

// Expected values follow from qGray, which is (11r + 16g + 5b) / 32 in integers; true-colour
// images are then lightened halfway to white, colour tables are not.
class IconsTest : public QObject {
    Q_OBJECT
private slots:
    void trueColourIsGreyedAndLightened()
    {
        // Each grey g becomes (g + 255) / 2, rounded down. Red gives 2805 / 32 = 87 and then 171;
        // (10, 20, 30) gives 580 / 32 = 18 and then 136; black rises to 127 and white stays 255.
        const QList<QPair<QRgb, int>> cases{
            {qRgb(0, 0, 0), 127}, {qRgb(255, 255, 255), 255}, {qRgb(255, 0, 0), 171},
            {qRgb(0, 255, 0), 191}, {qRgb(0, 0, 255), 147}, {qRgb(10, 20, 30), 136}};
        QImage image(int(cases.size()), 1, QImage::Format_RGB32);
        for (int i = 0; i < cases.size(); i++) image.setPixel(i, 0, cases[i].first);
        QImage out = makeDisabledImage(image);
        for (int i = 0; i < cases.size(); i++)
            QCOMPARE(out.pixel(i, 0), qRgba(cases[i].second, cases[i].second, cases[i].second, 255));
    }

    // The table changes, not the pixels; no lightening.
    void colourTableIsGreyedInPlace()
    {
        // The indexes 1, 0, 1 must survive while the table entries turn into 87 (red) and 39
        // (blue, 1275 / 32), so a conversion to true colour would fail here.
        QImage image(3, 1, QImage::Format_Indexed8);
        image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        image.setPixel(0, 0, 1);
        image.setPixel(1, 0, 0);
        image.setPixel(2, 0, 1);
        QImage out = makeDisabledImage(image);
        QCOMPARE(out.format(), QImage::Format_Indexed8);
        QCOMPARE(out.colorTable(), (QList<QRgb>{qRgb(87, 87, 87), qRgb(39, 39, 39)}));
        QCOMPARE(out.pixelIndex(0, 0), 1);
        QCOMPARE(out.pixelIndex(1, 0), 0);
        QCOMPARE(out.pixelIndex(2, 0), 1);
    }

    void transparencyIsKept()
    {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 0, 0, 255));
        image.setPixel(1, 0, qRgba(0, 0, 0, 0));
        QImage out = makeDisabledImage(image);
        QCOMPARE(qAlpha(out.pixel(0, 0)), 255);
        QCOMPARE(qAlpha(out.pixel(1, 0)), 0);

        // In an indexed image the alpha sits in the table entry, so greying the table must carry
        // it over; white stays white because its grey is 255.
        QImage indexed(2, 1, QImage::Format_Indexed8);
        indexed.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 255, 255)});
        indexed.setPixel(0, 0, 0);
        indexed.setPixel(1, 0, 1);
        QImage outIndexed = makeDisabledImage(indexed);
        QCOMPARE(qAlpha(outIndexed.pixel(0, 0)), 0);
        QCOMPARE(outIndexed.pixel(1, 0), qRgb(255, 255, 255));
    }

    // The icon of an XPM image: normal picture as drawn, disabled one greyed, mask carried.
    void iconSetFromXpm()
    {
        // The header reads width 2, height 1, 2 colours, 1 character per pixel; the colour None is
        // the transparent one.
        static const char *xpm[] = {
            "2 1 2 1",
            "r c #FF0000",
            ". c None",
            "r.",
        };
        QIcon icon = makeIconSet(xpm);
        QImage normal = icon.pixmap(QSize(2, 1), QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
        QImage disabled = icon.pixmap(QSize(2, 1), QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(normal.pixel(0, 0), qRgb(255, 0, 0));
        // Red comes out lightened as in a true-colour image, 171 rather than the 87 of a colour
        // table.
        QCOMPARE(disabled.pixel(0, 0), qRgb(171, 171, 171));
        QCOMPARE(qAlpha(disabled.pixel(1, 0)), 0);
        QPixmap opaque(2, 2);
        opaque.fill(Qt::blue);
        QVERIFY(!makeDisabledPixmap(opaque).hasAlpha());
    }
};

QTEST_MAIN(IconsTest)
#include "icons_test.moc"
