// The main window on a real X server: what the user sees after a first command set.  The
// screenshot is kept beside the test program as mainwindow.png.
#include "gui/documents/vemrainput.h"
#include "gui/mainwindow/applicationwindow.h"
#include "gui_fixture.h"

#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

// Drives a real main window through one command set and then judges it mostly by the picture on
// the screen. The window must be exposed and the engine idle before the one screenshot is taken,
// and the shot is saved before its pixels are tested, so the picture is there to look at when a
// colour check fails. The toolbar buttons are found by object name and their areas read out of
// that shot.
class ScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void windowAfterACommandSet()
    {
        QTemporaryDir work;
        QVERIFY(useApplicationProperties(work, "showInteractiveDocumentCloseWarning=0\n"));
        QPointer<ApplicationWindow> window = new ApplicationWindow(QDir(work.path()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        startEngine(globalOutputWindow);
        globalOutputWindow->execInput(QStringLiteral("1 + 1;"));
        QVERIFY(waitUntilIdle(globalOutputWindow));
        // Handles the events still queued, repaints among them, before the screen is read.
        QTest::qWait(300);

        QImage shot = window->screen()->grabWindow(window->winId()).toImage();
        QVERIFY(!shot.isNull());
        QString artefact = QCoreApplication::applicationDirPath() + "/mainwindow.png";
        QVERIFY(shot.save(artefact));
        QVERIFY(globalOutputWindow->text().contains("2\n"));

        auto pixels = [&](const char *name) {
            auto *button = window->findChild<QToolButton *>(QString::fromLatin1(name));
            QRect area(button->mapTo(window, QPoint(0, 0)), button->size());
            QList<QRgb> all;
            // bottom() and right() of a QRect lie inside it, hence <=: a button at y 10 with
            // height 24 has bottom() 33, which gives 24 rows.
            for (int y = area.top(); y <= area.bottom(); y++)
                for (int x = area.left(); x <= area.right(); x++) all.append(shot.pixel(x, y));
            return all;
        };
        const QList<QRgb> interrupt = pixels("interrupt current computation");
        // With no pixels the loop below would pass without testing anything.
        QVERIFY(!interrupt.isEmpty());
        for (QRgb p : interrupt)
            QVERIFY2(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p),
                     qPrintable(QString::number(p, 16)));
        const QList<QRgb> execute = pixels("execute current command set");
        // One pixel with unequal channels is enough here, while a single one on the interrupt
        // button fails the test.
        QVERIFY(std::any_of(execute.begin(), execute.end(), [](QRgb p) {
            return qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }));
        auto *input = window->findChild<VemraInput *>(QStringLiteral("Input Class"));
        QVERIFY(globalOutputWindow->mapTo(window, QPoint(0, 0)).y()
                < input->mapTo(window, QPoint(0, 0)).y());
        QVERIFY(window->close());
        QTRY_VERIFY(!window);   /* deleted by the accepted close */
    }
};

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
