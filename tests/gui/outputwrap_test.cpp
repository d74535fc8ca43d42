// The output window wrapping at its width, on a real X server as a user drives it: output
// long enough to bring the vertical scroll bar is wrapped left of the bar, wrap arrows
// included, also after another wrap mode.  The screenshot is kept beside the test program
// as outputwrap.png.
#include "gui/documents/interactivedocument.h"
#include "gui/documents/vemrainput.h"
#include "gui/mainwindow/applicationwindow.h"
#include "gui_fixture.h"
#include "tests/widgets/editor_test_helpers.h"

#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>

/* Whether each display row ends a paragraph, read from the text: the rows of a wrapped
   paragraph follow each other without a newline. */
static QList<bool> paragraphEnds(const QtMultiLineEdit *e)
{
    const QString all = e->text();
    QList<bool> ends;
    int offset = 0;
    for (int row = 0; row < e->numLines(); row++) {
        offset += int(e->textLine(row).length());
        const bool end = offset >= all.length() || all[offset] == QLatin1Char('\n');
        if (end) offset++;
        ends << end;
    }
    return ends;
}

/* What the user sees of the output window now, once the posted repaints reached the screen. */
static QImage grabOutput(QWidget *window, VemraOutput *output)
{
    QTest::qWait(300);
    const QPoint corner = output->mapTo(window, QPoint(0, 0));
    return window->screen()->grabWindow(window->winId()).toImage().copy(QRect(corner, output->size()));
}

/* Every row wholly in view ends left of the vertical bar: a row that word wrap broke shows
   its whole arrow there, and the view's last margin width holds nothing but such an arrow,
   where a row running on under the bar would show its cut characters.  arrows counts the
   arrows seen. */
static void checkRowsLeftOfTheBar(VemraOutput *output, const QImage &shot, const QByteArray &where,
                                  int *arrows)
{
    QVERIFY2(!shot.isNull(), where.constData());
    const int viewRight = output->minViewX() + output->viewWidth();
    const int margin = output->hMargin();
    const QList<bool> ends = paragraphEnds(output);
    for (int row = output->topCell(); row <= output->lastRowVisible(); row++) {
        int top = 0;
        if (!output->rowYPos(row, &top) || top < output->minViewY()
            || top + output->cellHeight() > output->maxViewY() + 1)
            continue;
        const QByteArray at =
            where + QStringLiteral(": row %1 \"%2\" ").arg(row).arg(output->textLine(row)).toUtf8();
        int arrow = -1;   /* its left edge; the 8 x 8 square is the arrow's own */
        if (!ends[row]) {
            for (int x = output->minViewX(); x + 8 <= viewRight && arrow < 0; x++)
                if (arrowAt(shot, x, top)) arrow = x;
            QVERIFY2(arrow >= 0, at.constData());
            (*arrows)++;
        }
        for (int y = top; y < top + output->cellHeight(); y++)
            for (int x = viewRight - margin; x < viewRight; x++)
                if (arrow < 0 || x >= arrow + 8 || y >= top + 8)
                    QVERIFY2(qGray(shot.pixel(x, y)) > 200,
                             (at + QByteArray::number(x) + "," + QByteArray::number(y)).constData());
    }
}

/* Answers the font dialog with one font; uninstalls itself when a failed check leaves it. */
struct FontAnswer : Prompter {
    ~FontAnswer() override
    {
        if (Prompter::current() == this) Prompter::install(nullptr);
    }
    QFont answer;
    QFont font(bool *ok, const QFont &, QWidget *) override
    {
        *ok = true;
        return answer;
    }
};

class OutputWrapTest : public QObject {
    Q_OBJECT
    QTemporaryDir work;
    QPointer<ApplicationWindow> window;
    VemraOutput *output = nullptr;

    /* Runs the command set until the output brings the vertical scroll bar. */
    void runUntilTheBarShows(const QString &commands)
    {
        InteractiveDocument *doc =
            window->findChild<VemraInput *>(QStringLiteral("Input Class"))->interactive;
        QScrollBar *bar = output->verticalScrollBar();
        for (int i = 0; i < 10 && !bar->isVisible(); i++) {
            QTest::keyClicks(doc, commands);
            QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(waitUntilIdle(output));
        }
        QVERIFY(bar->isVisible());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(useApplicationProperties(work, "showInteractiveDocumentCloseWarning=0\n"
                                               "wordWrap=Normal\n"));
        window = new ApplicationWindow(QDir(work.path()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        output = globalOutputWindow;
        startEngine(output);
    }

    void cleanupTestCase()
    {
        QVERIFY(window->close());
        QTRY_VERIFY(!window);
    }

    void rowsAndArrowsStayLeftOfTheScrollBar()
    {
        QScrollBar *bar = output->verticalScrollBar();
        const int wide = output->viewWidth();
        runUntilTheBarShows(QStringLiteral("Use Q[x,y,z]; (x + y + z)^7;"));
        if (QTest::currentTestFailed()) return;
        QCOMPARE(output->viewWidth(), bar->x() - 2 * output->frameWidth());
        QVERIFY(output->viewWidth() < wide);
        QVERIFY(output->maxLineWidth() <= output->viewWidth());

        const QImage shot = grabOutput(window, output);
        QVERIFY(shot.save(QCoreApplication::applicationDirPath() + "/outputwrap.png"));
        int arrows = 0;
        checkRowsLeftOfTheBar(output, shot, "Normal", &arrows);
        if (QTest::currentTestFailed()) return;
        QVERIFY(arrows > 0);
    }

    // Back to Normal from a mode with a horizontal bar, and from one scrolled right: the rows
    // fit left of the vertical bar, the horizontal bar goes and the view starts at column 0.
    void normalAfterAnotherMode()
    {
        output->clear();
        window->resize(600, 400);
        runUntilTheBarShows(QStringLiteral("Use Q[x,y]; (x+y)^40;"));
        if (QTest::currentTestFailed()) return;
        QScrollBar *bar = output->verticalScrollBar();

        struct Case { const char *name; QAction *from; int fontSize; bool scrolled; };
        const Case cases[] = {
            {"Fixed to Normal",                      window->fixedWordWrapItemId, 0,  false},
            {"None to Normal",                       window->noWordWrapItemId,    0,  false},
            {"Fixed at 16 scrolled right to Normal", window->fixedWordWrapItemId, 16, true},
        };
        FontAnswer fonts;
        Prompter::install(&fonts);
        for (const Case &c : cases) {
            if (c.fontSize) {
                fonts.answer = output->font();
                fonts.answer.setPointSize(c.fontSize);
                window->selectFontItemId->trigger();
            }
            c.from->trigger();
            QTest::qWait(100);
            QVERIFY2(output->horizontalScrollBar()->isVisible(), c.name);
            if (c.scrolled) {
                QScrollBar *across = output->horizontalScrollBar();
                across->setValue(across->maximum());
                QVERIFY2(output->xOffset() > 0, c.name);
            }
            window->normalWordWrapItemId->trigger();
            const QImage shot = grabOutput(window, output);
            QVERIFY2(bar->isVisible(), c.name);
            QVERIFY2(!output->horizontalScrollBar()->isVisible(), c.name);
            QVERIFY2(output->xOffset() == 0, c.name);
            QVERIFY2(output->viewWidth() == bar->x() - 2 * output->frameWidth(), c.name);
            QVERIFY2(output->maxLineWidth() <= output->viewWidth(), c.name);
            int arrows = 0;
            checkRowsLeftOfTheBar(output, shot, c.name, &arrows);
            if (QTest::currentTestFailed()) break;
            QVERIFY2(arrows > 0, c.name);
        }
    }
};

QTEST_MAIN(OutputWrapTest)
#include "outputwrap_test.moc"
