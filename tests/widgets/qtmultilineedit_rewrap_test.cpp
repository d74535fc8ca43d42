// Laying a long text out again, as a resize, a change of word wrap or a new font does: the
// rows are those a fresh layout of the text makes, the cursor and the mark stay on their
// characters, and the rows made or moved grow in proportion to the rows, one pass a change.
#include "widgets/qtmultilineedit.h"

#include <QApplication>
#include <QTest>

#include <functional>

/* Opens the rows and the layout's work count to the tests. */
class Layout : public QtMultiLineEdit {
public:
    using QtMultiLineEdit::QtMultiLineEdit;
    qint64 work() const { return d->rowsLaidOut; }
    int anchorOffset() const { return positionToOffset(anchorLine, anchorCol); }
    int cursorOffset() const { return positionToOffset(cursorLine, cursorCol); }
    /* Every row as "text|width|ends", so that a difference shows where and what.  An empty
       row's width is left out: a new font measures it as an empty text, where a fresh layout
       leaves the row after the last newline at 0. */
    QStringList rowRecords() const
    {
        QStringList out;
        for (const QtMultiLineEditRow &r : rows)
            out << QStringLiteral("%1|%2|%3").arg(r.text).arg(r.text.isEmpty() ? 0 : r.width)
                                             .arg(r.endsParagraph);
        return out;
    }
};

/* Lines as a long session prints them, each wider than the windows below. */
static QString printout(int lines)
{
    static const char power[] =
        "x^12 + 12x^11y + 66x^10y^2 + 220x^9y^3 + 495x^8y^4 + 792x^7y^5 + 924x^6y^6 + "
        "792x^5y^7 + 495x^4y^8 + 220x^3y^9 + 66x^2y^10 + 12xy^11 + y^12";
    QString text;
    for (int i = 1; i <= lines; i++)
        text += QString::number(i) + QLatin1String(": ") + QLatin1String(power) + QLatin1Char('\n');
    return text;
}

/* The output window's two wrap modes. */
static void wrapNormal(QtMultiLineEdit &e)
{
    e.setWordWrap(QtMultiLineEdit::WidgetWidth);
}

static void wrapFixed(QtMultiLineEdit &e)
{
    e.setWrapColumnOrWidth(80);
    e.setWordWrap(QtMultiLineEdit::FixedColumnWidth);
}

static QFont largerFont(const QFont &f)
{
    QFont larger = f;
    larger.setPointSize(f.pointSize() + 3);
    return larger;
}

struct Rewrap {
    const char *name;
    QSize size;                                     /* the window before the change */
    void (*mode)(QtMultiLineEdit &);                /* the wrap mode before the change */
    std::function<void(QtMultiLineEdit &)> change;
    bool inPlace;   /* the rows are broken again where they are, not set anew (setText) */
};

static void resizeNarrower(QtMultiLineEdit &e) { e.resize(600, 500); }
static void resizeWider(QtMultiLineEdit &e) { e.resize(900, 700); }
static void enlargeFont(QtMultiLineEdit &e) { e.setFont(largerFont(e.font())); }

static const Rewrap rewraps[] = {
    {"Normal, narrower", QSize(900, 700), wrapNormal, resizeNarrower, true},
    {"Normal, wider",    QSize(600, 500), wrapNormal, resizeWider,    true},
    {"Normal, font",     QSize(900, 700), wrapNormal, enlargeFont,    true},
    {"Normal to Fixed",  QSize(900, 700), wrapNormal, wrapFixed,      false},
    {"Fixed to Normal",  QSize(600, 500), wrapFixed,  wrapNormal,     false},
    {"Fixed, font",      QSize(900, 700), wrapFixed,  enlargeFont,    true},
    {"Fixed, narrower",  QSize(900, 700), wrapFixed,  resizeNarrower, true},
};

/* A shown editor in the window and wrap mode of the case, holding lines printed lines. */
static void setUp(Layout &e, const Rewrap &c, int lines)
{
    e.setWrapPolicy(QtMultiLineEdit::Anywhere);
    c.mode(e);
    e.resize(c.size);
    e.show();
    e.setText(printout(lines));
    QApplication::processEvents();
}

class RewrapTest : public QObject {
    Q_OBJECT
private slots:
    // The rows after the change are those of the same text laid out afresh in the new state,
    // and where the rows are broken again in place, the cursor and the anchor of a mark stay
    // on their characters.
    void rowsEqualAFreshLayout()
    {
        for (const Rewrap &c : rewraps) {
            Layout e;
            setUp(e, c, 300);
            const int from = e.positionToOffset(150, 0) + 30, to = from + 200;
            int line1, col1, line2, col2;
            e.offsetToPosition(from, &line1, &col1);
            e.offsetToPosition(to, &line2, &col2);
            e.setSelection(line1, col1, line2, col2);
            QVERIFY2(e.anchorOffset() == from && e.cursorOffset() == to, c.name);
            c.change(e);
            QApplication::processEvents();

            Layout fresh;
            fresh.setWrapPolicy(QtMultiLineEdit::Anywhere);
            fresh.setWrapColumnOrWidth(e.wrapColumnOrWidth());
            fresh.setWordWrap(e.wordWrap());
            fresh.setFont(e.font());
            fresh.resize(e.size());
            fresh.show();
            fresh.setText(e.text());
            QApplication::processEvents();
            QVERIFY2(e.numLines() > 300, c.name);
            QVERIFY2(e.rowRecords() == fresh.rowRecords(), c.name);
            if (c.inPlace)
                QVERIFY2(e.anchorOffset() == from && e.cursorOffset() == to, c.name);
        }
    }

    // A change lays the text out in one pass: each row is made, or moved, once, for 10,000
    // printed lines as for 5,000.  Moving every row below each re-broken paragraph would make
    // the work per row grow with the text.
    void workGrowsWithTheRows()
    {
        for (const Rewrap &c : rewraps) {
            double perRow[2];
            for (int k = 0; k < 2; k++) {
                Layout e;
                setUp(e, c, 5000 << k);
                const qint64 before = e.work();
                c.change(e);
                QApplication::processEvents();
                perRow[k] = double(e.work() - before) / e.numLines();
                qDebug("%s, %d lines: %.3f rows laid out per row", c.name, 5000 << k, perRow[k]);
                QVERIFY2(perRow[k] <= 1.0, c.name);
            }
            QVERIFY2(perRow[1] <= 1.05 * perRow[0] + 0.01, c.name);
        }
    }
};

QTEST_MAIN(RewrapTest)
#include "qtmultilineedit_rewrap_test.moc"
