// Laying a long text out again, as a resize, a change of word wrap or a new font does: the
// rows are those a fresh layout of the text makes, the cursor and the mark stay on their
// characters, and the rows made or moved grow in proportion to the rows, one pass a change.
#include "widgets/qtmultilineedit.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>

/* Opens the rows and the layout's work count to the tests. */
class Layout : public QtMultiLineEdit {
public:
    using QtMultiLineEdit::QtMultiLineEdit;
    qint64 work() const { return d->rowsLaidOut; }
    int extraMargin() const { return d->extraMargin; }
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

/* A row as rowRecords shows it. */
static QString rowRecord(const Layout &e, const QString &text, bool ends)
{
    return QStringLiteral("%1|%2|%3").arg(text).arg(text.isEmpty() ? 0 : e.textWidth(text))
                                     .arg(ends);
}

/*
 * The rows of text broken the plain way, in e's wrap mode, policy, font and view width: every
 * row is measured afresh from its first character, with textWidth, until the limit is passed;
 * it then ends at the last break chance, or before the character that passed the limit.  Only
 * where that chance lies is carried from one row to the next.
 */
static QStringList referenceRows(const Layout &e, const QString &text)
{
    const int margins = e.textWidth(QString(QLatin1String("")));
    const bool anywhere = e.wrapPolicy() == QtMultiLineEdit::Anywhere;
    const int value = e.wrapColumnOrWidth();
    auto passes = [&](int start, int i) {
        const int measured = e.textWidth(text.mid(start, i + 1 - start)) - margins;
        switch (e.wordWrap()) {
        case QtMultiLineEdit::WidgetWidth:
            return measured >= e.viewWidth() - margins;
        case QtMultiLineEdit::FixedColumnWidth:
            return value >= 0 && i - start >= value;
        case QtMultiLineEdit::FixedPixelWidth:
            return value >= 0 && measured > value - e.extraMargin();
        default:
            return false;
        }
    };
    QStringList out;
    int start = 0, chance = -1;     /* chance: the last character a row may end with */
    for (int i = 0; i < text.length(); i++) {
        if (text[i] == QLatin1Char('\n')) {
            out << rowRecord(e, text.mid(start, i - start), true);
            start = i + 1;
            chance = i;
            continue;
        }
        if (chance >= start && passes(start, i)) {
            const int end = chance > start ? chance : std::max(start, i - 1);
            out << rowRecord(e, text.mid(start, end + 1 - start), false);
            start = end + 1;
            chance = text[end].isSpace() || anywhere ? end : start;
            i = end;
            continue;
        }
        if (text[i].isSpace() || anywhere)
            chance = i;
    }
    out << rowRecord(e, text.mid(start), true);
    return out;
}

/* Texts that exercise the breaking: words and runs of blanks, a word longer than any row,
   tabs, empty paragraphs, letters outside ASCII, a last paragraph with and without text. */
static const char *const sampleTexts[] = {
    "The quick brown fox jumps over the lazy dog, and the dog sleeps on. Pack my box with "
    "five dozen liquor jugs.\nHow vexingly quick daft zebras jump!\n\nSphinx of black quartz, "
    "judge my vow.  Two blanks,   three blanks,\tand a tab.",
    "short\nAVeryLongWordThatFitsInNoRowOfAnyWindowBelowAndGoesOnAndOnWithoutABlankAnywhere"
    "ToBreakAt_0123456789_0123456789_0123456789 then words again after it\n",
    "\tindented by a tab\n\t\ttwo tabs\tand\tmore\ttabs\tbetween\twords\tof\tthis\tline "
    "which\tgoes\ton\tfor\ta\twhile\tlonger\n    four blanks first, then words that wrap "
    "over the edge of the view several times before the paragraph ends",
    "\n\n\nx\n\n   \n",
    "Grüße aus Köln: Äpfel, Öl und Übermaß — naïve café, façade; Ελληνικά και русский текст "
    "стоят рядом; 漢字とかなの文は空白なしで長く続くのでどこかで折り返さなければならない。",
    "1: x^12 + 12x^11y + 66x^10y^2 + 220x^9y^3 + 495x^8y^4 + 792x^7y^5 + 924x^6y^6 + "
    "792x^5y^7 + 495x^4y^8 + 220x^3y^9 + 66x^2y^10 + 12xy^11 + y^12\n2: done",
};

struct WrapSetting {
    const char *name;
    QtMultiLineEdit::WordWrap mode;
    QtMultiLineEdit::WrapPolicy policy;
    int value;      /* wrapColumnOrWidth */
};

static const WrapSetting wrapSettings[] = {
    {"widget width, at blanks", QtMultiLineEdit::WidgetWidth,      QtMultiLineEdit::AtWhiteSpace, -1},
    {"widget width, anywhere",  QtMultiLineEdit::WidgetWidth,      QtMultiLineEdit::Anywhere,     -1},
    {"20 columns, at blanks",   QtMultiLineEdit::FixedColumnWidth, QtMultiLineEdit::AtWhiteSpace, 20},
    {"20 columns, anywhere",    QtMultiLineEdit::FixedColumnWidth, QtMultiLineEdit::Anywhere,     20},
    {"150 pixels, at blanks",   QtMultiLineEdit::FixedPixelWidth,  QtMultiLineEdit::AtWhiteSpace, 150},
    {"150 pixels, anywhere",    QtMultiLineEdit::FixedPixelWidth,  QtMultiLineEdit::Anywhere,     150},
    {"no wrap",                 QtMultiLineEdit::NoWrap,           QtMultiLineEdit::AtWhiteSpace, -1},
};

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

    // Whatever lays the rows out, once more or anew, they are those of the plain breaking
    // above: text set, a narrower and a wider window, a larger font, words typed into a
    // paragraph, new lines typed into one.  (A deletion joins rows without breaking them, and
    // a new font keeps a row that ends its paragraph and fits the view, so a pixel width is
    // not tried with it.)
    void rowsEqualAPlainBreaking()
    {
        struct Change {
            const char *name;
            void (*apply)(Layout &);
        };
        static const Change changes[] = {
            {"set", [](Layout &) {}},
            {"narrower", [](Layout &e) { e.resize(230, 300); }},
            {"wider", [](Layout &e) { e.resize(520, 300); }},
            {"font", [](Layout &e) { e.setFont(largerFont(e.font())); }},
            {"typed", [](Layout &e) { e.insertAt(QStringLiteral("inserted words\there"), 0, 7); }},
            {"split", [](Layout &e) { e.insertAt(QStringLiteral("one\ntwo more words\n"), 0, 3); }},
        };
        for (const char *sample : sampleTexts) {
            for (const WrapSetting &w : wrapSettings) {
                for (const Change &c : changes) {
                    if (w.mode == QtMultiLineEdit::FixedPixelWidth && !strcmp(c.name, "font"))
                        continue;
                    const QString where = QStringLiteral("%1 / %2 / %3")
                                              .arg(QString::fromUtf8(sample).left(20), w.name, c.name);
                    Layout e;
                    e.setWrapPolicy(w.policy);
                    e.setWrapColumnOrWidth(w.value);
                    e.setWordWrap(w.mode);
                    e.resize(340, 300);
                    e.show();
                    e.setText(QString::fromUtf8(sample));
                    QApplication::processEvents();
                    c.apply(e);
                    QApplication::processEvents();
                    const QStringList want = referenceRows(e, e.text());
                    const QStringList got = e.rowRecords();
                    if (got != want) {
                        for (int r = 0; r < std::max(got.size(), want.size()); r++)
                            if (got.value(r) != want.value(r)) {
                                qWarning("row %d: got  %s\n        want %s", r,
                                         qPrintable(got.value(r)), qPrintable(want.value(r)));
                                break;
                            }
                    }
                    QVERIFY2(got == want, qPrintable(where));
                }
            }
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
