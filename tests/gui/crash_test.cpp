// Tests of the crash trap: a fatal signal in the engine is caught, reported once, and ends the
// engine for good; one process per signal (VEMRA_CRASH_SIGNAL), without leak detection.
#include "gui/engine/engineevents.h"
#include "gui/engine/hooks.h"
#include "gui_fixture.h"

#include <QProcess>
#include <csignal>

static int faultSignal = 0;
static std::atomic<int> statementsSeen{0};

/* At the second statement boundary of a set, in the engine thread. */
static void raiseAtSecondStatement(void)
{
    if (++statementsSeen == 2) std::raise(faultSignal);
}

static const QList<QPair<const char *, int>> signalNames{
    {"SEGV", SIGSEGV}, {"ABRT", SIGABRT}, {"FPE", SIGFPE}, {"ILL", SIGILL}};
static const int trapped[] = {SIGABRT, SIGFPE, SIGILL, SIGSEGV};

/* The handlers of the four trapped signals, to compare before and after a run. */
static QList<quintptr> installedHandlers()
{
    QList<quintptr> handlers;
    for (int sig : trapped) {
        struct sigaction current;
        sigaction(sig, nullptr, &current);
        handlers.append(quintptr(current.sa_handler));
    }
    return handlers;
}

// Keeps the types of the engine events that reach the output window.
class EngineEventTypes : public QObject {
public:
    QList<int> types;
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        int type = int(event->type());
        if (type >= StringAddEventType && type <= EngineCrashEventType) types.append(type);
        return false;
    }
};

class CrashTest : public QObject {
    Q_OBJECT
    QByteArray mode = qgetenv("VEMRA_CRASH_SIGNAL");

private slots:
    void trappedFaultStopsTheEngine()
    {
        if (mode == "GUI_SEGV") QSKIP("a fault in the GUI thread is its own case");
        for (const auto &entry : signalNames)
            if (mode == entry.first) faultSignal = entry.second;
        QVERIFY2(faultSignal != 0, "VEMRA_CRASH_SIGNAL names no signal");

        RecordingPrompter prompter;
        Prompter::install(&prompter);
        VemraOutput output(nullptr, "Vemra Output Class");
        startEngine(&output);
        const QList<quintptr> before = installedHandlers();

        EngineEventTypes events;
        output.installEventFilter(&events);
        engineBeforeEvalHook = raiseAtSecondStatement;
        output.execInput(QStringLiteral("Print \"pre\"; 1 + 1;"));
        QVERIFY(waitUntilIdle(&output));
        engineBeforeEvalHook = nullptr;

        QVERIFY(events.types.size() >= 4);
        QCOMPARE(events.types.mid(events.types.size() - 4),
                 (QList<int>{EngineCrashEventType, StringAddEventType, FlushEventType,
                             ExecutionStateEventType}));
        QCOMPARE(events.types.count(EngineCrashEventType), 1);
        QCOMPARE(prompter.boxes.size(), 1);
        QCOMPARE(prompter.boxes[0].kind, QStringLiteral("critical"));
        QCOMPARE(prompter.boxes[0].caption, QStringLiteral("XVemra 4.3 - Error Handler"));
        QCOMPARE(prompter.boxes[0].text,
                 QStringLiteral("Something just caused the Vemra engine to crash.\n"
                                "Please save your input files and the program output and send\n"
                                "a bug report to the Vemra team!\n"
                                "To avoid loss of data the Vemra engine has been stopped. To\n"
                                "continue your work, you must restart Vemra!"));
        QCOMPARE(output.text(), QStringLiteral("Print \"pre\"; 1 + 1;\npre\n") + rule);
        QVERIFY(output.engineCrashed());
        QVERIFY(!output.isExecuting());
        QCOMPARE(installedHandlers(), before);

        QSignalSpy statuses(&output, &VemraOutput::currentStatus);   /* the engine stays stopped */
        output.execInput(QStringLiteral("2;"));
        QTest::qWait(100);
        QCOMPARE(statuses.size(), 0);
        QVERIFY(!output.isExecuting());
        QCOMPARE(output.text(), QStringLiteral("Print \"pre\"; 1 + 1;\npre\n") + rule);
        Prompter::install(nullptr);
    }

    // The trap is the engine thread's alone: a fault in the GUI thread while it is armed
    // kills the process by that signal (checked in a child process).
    void faultInTheGuiThreadIsNotTrapped()
    {
        if (mode == "GUI_SEGV_CHILD") {
            VemraOutput output(nullptr, "Vemra Output Class");
            startEngine(&output);
            output.execInput(QStringLiteral("While True Do EndWhile;"));
            QTest::qWait(200);
            std::raise(SIGSEGV);
            QFAIL("the process survived a fault in the GUI thread");
        }
        if (mode != "GUI_SEGV") QSKIP("run under VEMRA_CRASH_SIGNAL=GUI_SEGV");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VEMRA_CRASH_SIGNAL"), QStringLiteral("GUI_SEGV_CHILD"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("faultInTheGuiThreadIsNotTrapped")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), SIGSEGV);
    }
};

QTEST_MAIN(CrashTest)
#include "crash_test.moc"
