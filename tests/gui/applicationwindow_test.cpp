// Tests of the main window's frame: the output window in the splitter, the status messages.
#include "gui/mainwindow/applicationwindow.h"
#include "gui/vemraoutput.h"

#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

// One window, built in initTestCase, serves the whole run. QtTest calls the slots in the order
// they are declared, so each test starts from what the earlier ones left: loadFile counts on the
// window still having its single first tab, and every check of a message needs the messageBar
// found at the start.
class ApplicationWindowTest : public QObject {
    Q_OBJECT
    ApplicationWindow *window = nullptr;
    // A status bar nested inside the window's own one, found by search in initTestCase. The window
    // owns it, so it is not deleted here.
    QStatusBar *messageBar = nullptr;

private slots:
    void initTestCase()
    {
        window = new ApplicationWindow(QDir(QStringLiteral("/tmp")));
        QVERIFY(globalOutputWindow);
        QCOMPARE(globalOutputWindow->objectName(), QStringLiteral("Vemra Output Class"));
        QCOMPARE(globalOutputWindow->minimumHeight(), 60);
        QVERIFY(globalOutputWindow->isReadOnly());
        auto *splitter = qobject_cast<QSplitter *>(window->centralWidget());
        QVERIFY(splitter);
        QCOMPARE(splitter->orientation(), Qt::Vertical);
        QCOMPARE(splitter->widget(0), globalOutputWindow);
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window->objectName(), QStringLiteral("XVemra application main window"));
        QVERIFY(!window->statusBar()->isSizeGripEnabled());
        // The messages appear in a bar inside the window's status bar, not in that bar itself, and
        // the search by type finds it without a name.
        for (QStatusBar *bar : window->statusBar()->findChildren<QStatusBar *>())
            if (bar != window->statusBar()) messageBar = bar;
        QVERIFY(messageBar);
        QVERIFY(!messageBar->isSizeGripEnabled());
    }

    // The window has WA_DeleteOnClose, so a test that closed it would make this a second delete.
    void cleanupTestCase() { delete window; }

    // The output window's statuses reach the message area.
    void outputStatusReachesTheMessageArea()
    {
        emit globalOutputWindow->currentStatus(QStringLiteral("Calculation in progress ..."));
        QCOMPARE(messageBar->currentMessage(), QStringLiteral("Calculation in progress ..."));
    }

    // A timed message followed in time by an untimed one: the second stays.
    void timedThenUntimedMessage()
    {
        window->setStatus(QStringLiteral("first"), 50);
        QCOMPARE(messageBar->currentMessage(), QStringLiteral("first"));
        window->setStatus(QStringLiteral("second"));
        // The wait outlasts the 50 ms of "first": had its timer survived the second call, it would
        // have emptied the bar by now.
        QTest::qWait(150);
        QCOMPARE(messageBar->currentMessage(), QStringLiteral("second"));
        window->setStatus(QStringLiteral("third"), 50);
        // A timer clears the message, so the check polls for up to two seconds instead of relying
        // on an exact moment.
        QTRY_COMPARE_WITH_TIMEOUT(messageBar->currentMessage(), QString(), 2000);
    }

    // A missing file opens no tab; a readable one becomes the current tab.
    void loadFile()
    {
        auto *input = window->findChild<QTabWidget *>(QStringLiteral("Input Class"));
        QVERIFY(input);
        QVERIFY(!window->loadFile(QStringLiteral("/nonexistent/missing.vem")));
        QCOMPARE(messageBar->currentMessage(), QStringLiteral("Can't open file /nonexistent/missing.vem"));
        QCOMPARE(input->count(), 1);
        // The macro is a string literal joined to the path by the preprocessor's rules, so this
        // reads a file of the source tree and not of the build directory.
        QVERIFY(window->loadFile(QStringLiteral(VEMRA_SOURCE_DIR "/packages/vemra/init.vem")));
        QCOMPARE(input->count(), 2);
        QCOMPARE(input->currentIndex(), 1);
    }
};

QTEST_MAIN(ApplicationWindowTest)
#include "applicationwindow_test.moc"
