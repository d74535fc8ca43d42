// Tests of the engine thread: the events of a command set, the 200 ms rule, UTF-8 output.
#include "gui/engine/engineevents.h"
#include "gui/engine/enginethread.h"
#include "gui_fixture.h"

#include "interp/io/device.h"
#include "interp/eval/panel.h"

#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

struct Received {
    int type;
    QString text;   /* StringAddEvent only */
};

// Stands in for the output window: keeps every engine event in the order it arrives.
class EventLog : public QObject {
public:
    QList<Received> events;
    QList<int> types() const
    {
        QList<int> t;
        for (const Received &r : events) t.append(r.type);
        return t;
    }
    QString joinedText() const
    {
        QString all;
        for (const Received &r : events) all += r.text;
        return all;
    }
protected:
    void customEvent(QEvent *event) override
    {
        Received r{int(event->type()), QString()};
        if (r.type == StringAddEventType) r.text = static_cast<StringAddEvent *>(event)->takeText();
        events.append(r);
    }
};

class EngineTest : public QObject {
    Q_OBJECT
    EventLog log;

    /* Runs one command set to its end and delivers its events to the log. */
    void runSet(EngineThread &thread)
    {
        log.events.clear();
        thread.start();
        QVERIFY(thread.wait(20000));
        QCoreApplication::sendPostedEvents(&log);
    }

private slots:
    void initTestCase()
    {
        fe_init();
        EngineThread startup(&log, startup_text);
        runSet(startup);
    }

    void resultEndsWithTheClosingEvents()
    {
        EngineThread thread(&log, "1 + 1;");
        runSet(thread);
        QCOMPARE(log.joinedText(), QStringLiteral("2\n") + rule);
        QList<int> types = log.types();
        QVERIFY(types.size() >= 3);
        QCOMPARE(types.mid(types.size() - 3),
                 (QList<int>{StringAddEventType, FlushEventType, ExecutionStateEventType}));
        QCOMPARE(log.events[types.size() - 3].text, QString());
        for (int type : types) QVERIFY(type != QuitEventType && type != EngineCrashEventType);
    }

    void emptySetGivesExactlyTheClosingEvents()
    {
        EngineThread thread(&log, "");
        runSet(thread);
        QCOMPARE(log.types(), (QList<int>{StringAddEventType, FlushEventType, ExecutionStateEventType}));
        QCOMPARE(log.events[0].text, QString());
    }

    void quitEndsWithQuitEvent()
    {
        EngineThread thread(&log, "Quit;");
        runSet(thread);
        QList<int> types = log.types();
        QCOMPARE(types.mid(types.size() - 2), (QList<int>{ExecutionStateEventType, QuitEventType}));
        QVERIFY(fe_quit_requested());
        fe_clear_quit_request();
        QVERIFY(!fe_quit_requested());

        EngineThread next(&log, "3;");   /* the declined quit leaves the engine working */
        runSet(next);
        QCOMPARE(log.joinedText(), QStringLiteral("3\n") + rule);
        QVERIFY(!log.types().contains(QuitEventType));
    }

    // Only the engine's own thread sees it as the running engine thread.
    void currentIsTheEngineThreadOnlyInsideIt()
    {
        QCOMPARE(EngineThread::current(), nullptr);
        EngineThread thread(&log, "1;");
        QCOMPARE(EngineThread::current(), nullptr);
        runSet(thread);
        QCOMPARE(EngineThread::current(), nullptr);
    }

    // Appends 150 ms after the last post wait; the one at 210 ms posts both at once.
    void appendsPostByTheClock()
    {
        engineClockSetSource(drivenClock);
        drivenTime = 1000;
        EngineThread thread(&log, "");
        runSet(thread);          /* its last post restarts the clock at 1000 */
        log.events.clear();
        drivenTime = 1150;
        thread.appendString("a");
        QCoreApplication::sendPostedEvents(&log);
        QCOMPARE(log.events.size(), 0);
        drivenTime = 1210;
        thread.appendChar('b');
        QCoreApplication::sendPostedEvents(&log);
        QCOMPARE(log.types(), (QList<int>{StringAddEventType}));
        QCOMPARE(log.events[0].text, QStringLiteral("ab"));

        log.events.clear();      /* exactly 200 ms is not more than 200 */
        drivenTime = 1410;
        thread.appendString("c");
        QCoreApplication::sendPostedEvents(&log);
        QCOMPARE(log.events.size(), 0);
        engineClockSetSource(nullptr);
    }

    // A character split between two posts comes out whole in the second.
    void splitCharacterArrivesWhole()
    {
        EngineThread thread(&log, "");
        runSet(thread);
        log.events.clear();
        thread.appendString("x\xe2\x82");
        thread.sendBuffer();
        QCoreApplication::sendPostedEvents(&log);
        thread.appendString("\xac!");
        thread.flush();
        QCoreApplication::sendPostedEvents(&log);
        QCOMPARE(log.types(), (QList<int>{StringAddEventType, StringAddEventType, FlushEventType}));
        QCOMPARE(log.events[0].text, QStringLiteral("x"));
        QCOMPARE(log.events[1].text, QStringLiteral("\u20ac!"));
    }

    // Text and flushes join the events still in the queue, in order; once the window has
    // taken an event, new text travels in a new one, with its own flush behind it.
    void flushesJoinTheQueuedEvents()
    {
        EngineThread thread(&log, "");
        runSet(thread);
        log.events.clear();
        thread.appendString("one ");
        thread.flush();
        thread.appendString("two ");
        thread.flush();
        thread.appendString("three");
        thread.sendBuffer();
        QCoreApplication::sendPostedEvents(&log);
        QCOMPARE(log.types(), (QList<int>{StringAddEventType, FlushEventType}));
        QCOMPARE(log.events[0].text, QStringLiteral("one two three"));

        log.events.clear();
        thread.appendString("four");
        thread.flush();
        QCoreApplication::sendPostedEvents(&log);
        QCOMPARE(log.types(), (QList<int>{StringAddEventType, FlushEventType}));
        QCOMPARE(log.events[0].text, QStringLiteral("four"));
    }

    // Events still queued when their thread object is gone are delivered or dropped safely.
    void eventsOutliveTheirThread()
    {
        auto *thread = new EngineThread(&log, "");
        runSet(*thread);
        log.events.clear();
        thread->appendString("late");
        thread->flush();
        thread->appendString("dropped");
        thread->flush();
        delete thread;
        QCoreApplication::sendPostedEvents(&log);
        QCOMPARE(log.joinedText(), QStringLiteral("latedropped"));

        thread = new EngineThread(&log, "");
        runSet(*thread);
        log.events.clear();
        thread->appendString("never delivered");
        thread->sendBuffer();   /* the text event alone holds the postbox */
        delete thread;
        QCoreApplication::removePostedEvents(&log);
        QCOMPARE(log.events.size(), 0);
    }

    // Text crosses as UTF-8 both ways, as the terminal passes bytes.
    void textCrossesAsUtf8()
    {
        EngineThread thread(&log, QStringLiteral("Len(\"\u20ac\"); Print \"\u00e9t\u00e9\";").toUtf8().constData());
        runSet(thread);
        QCOMPARE(log.joinedText(), QStringLiteral("3\n") + rule + QStringLiteral("\u00e9t\u00e9\n") + rule);
    }

    // Window output with no engine thread running (only fe_init could) goes to standard error.
    void windowOutputWithoutEngineGoesToStandardError()
    {
        QTemporaryFile capture;
        QVERIFY(capture.open());
        std::fflush(stderr);
        int saved = dup(2);
        dup2(capture.handle(), 2);
        fe_window_puts("no engine ", cur_output);
        fe_window_putc('!', cur_output);
        fe_flush_output_window(cur_output);
        dup2(saved, 2);
        ::close(saved);
        capture.seek(0);
        QCOMPARE(capture.readAll(), QByteArray("no engine !"));
    }

    // Deep recursion runs in the engine thread's own 8 MiB stack.
    /* A syntax error drops the whole statement that holds it in a command set too; a set
       that ends inside a faulty statement leaves nothing of it to the next set. */
    void syntaxErrorDropsItsWholeStatement()
    {
        EngineThread faulty(&log, "If 1 = 2 Then Y := := 1; PrintLn 'b'; EndIf; PrintLn 'c';\nV := := 1");
        runSet(faulty);
        QString text = log.joinedText();
        QCOMPARE(text.count(QStringLiteral("ERROR: parse error in line 1 ")), 1);
        QCOMPARE(text.count(QStringLiteral("ERROR: parse error in line 2 ")), 1);
        QVERIFY(!text.contains(QStringLiteral("b\n")));
        QVERIFY(text.contains(QStringLiteral("c\n")));
        EngineThread next(&log, "1 + 1;");
        runSet(next);
        QCOMPARE(log.joinedText(), QStringLiteral("2\n") + rule);
    }

    void deepRecursionHasItsStack()
    {
        EngineThread thread(&log,
            "Define D(N) If N = 0 Then Return 0 EndIf; Return D(N - 1); EndDefine; D(1022);");
        runSet(thread);
        QCOMPARE(log.joinedText(), QStringLiteral("0\n") + rule);
    }
};

QTEST_GUILESS_MAIN(EngineTest)
#include "engine_test.moc"
