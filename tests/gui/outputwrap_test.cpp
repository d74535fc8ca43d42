// The output window wrapping at its width, on a real X server as a user drives it: output
// long enough to bring the vertical scroll bar is wrapped left of the bar, wrap arrows
// included.  The screenshot is kept beside the test program as outputwrap.png.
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

class OutputWrapTest : public QObject {
    Q_OBJECT

private slots:
    void rowsAndArrowsStayLeftOfTheScrollBar()
    {
        QTemporaryDir work;
        QVERIFY(useApplicationProperties(work, "showInteractiveDocumentCloseWarning=0\n"
                                               "wordWrap=Normal\n"));
        QPointer<ApplicationWindow> window = new ApplicationWindow(QDir(work.path()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        VemraOutput *output = globalOutputWindow;
        startEngine(output);
        InteractiveDocument *doc =
            window->findChild<VemraInput *>(QStringLiteral("Input Class"))->interactive;
        QScrollBar *bar = output->verticalScrollBar();
        const int wide = output->viewWidth();
        for (int i = 0; i < 10 && !bar->isVisible(); i++) {
            QTest::keyClicks(doc, QStringLiteral("Use Q[x,y,z]; (x + y + z)^7;"));
            QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(waitUntilIdle(output));
        }
        QVERIFY(bar->isVisible());
        QCOMPARE(output->viewWidth(), bar->x() - 2 * output->frameWidth());
        QVERIFY(output->viewWidth() < wide);
        QVERIFY(output->maxLineWidth() <= output->viewWidth());

        QTest::qWait(300);   /* the posted repaints reach the screen */
        const QPoint corner = output->mapTo(window, QPoint(0, 0));
        const QImage shot = window->screen()->grabWindow(window->winId()).toImage()
                                .copy(QRect(corner, output->size()));
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QCoreApplication::applicationDirPath() + "/outputwrap.png"));

        /* Right of every visible row lies its margin, blank up to the bar; left of the margin
           stands the whole arrow of a row that word wrap broke. */
        const int viewRight = output->minViewX() + output->viewWidth();
        const int margin = output->hMargin();
        const QList<bool> ends = paragraphEnds(output);
        int arrows = 0;
        for (int row = output->topCell(); row <= output->lastRowVisible(); row++) {
            int top = 0;
            if (!output->rowYPos(row, &top) || top < output->minViewY()
                || top + output->cellHeight() > output->maxViewY() + 1)
                continue;   /* only rows wholly in the view */
            const QByteArray where =
                QStringLiteral("row %1 \"%2\"").arg(row).arg(output->textLine(row)).toUtf8();
            for (int y = top; y < top + output->cellHeight(); y++)
                for (int x = viewRight - margin; x < viewRight; x++)
                    QVERIFY2(qGray(shot.pixel(x, y)) > 200,
                             (where + QByteArray::number(x) + "," + QByteArray::number(y)).constData());
            if (ends[row]) continue;
            bool found = false;
            for (int x = output->minViewX(); x + 8 <= viewRight - margin && !found; x++)
                found = arrowAt(shot, x, top);
            QVERIFY2(found, where.constData());
            arrows++;
        }
        QVERIFY(arrows > 0);
        QVERIFY(window->close());
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(OutputWrapTest)
#include "outputwrap_test.moc"
