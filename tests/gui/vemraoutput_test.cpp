// Tests of the output window: echo and results, statuses, batching by the clock, interruption.
#include "gui/engine/engineevents.h"
#include "gui_fixture.h"
#include "widgets/qtmultilineedit.h"

#include <QSignalSpy>
#include <QTimer>

class VemraOutputTest : public QObject {
    Q_OBJECT
    VemraOutput *output = nullptr;

    QStringList statusesOf(const QSignalSpy &spy)
    {
        QStringList texts;
        for (const QList<QVariant> &call : spy) texts.append(call.at(0).toString());
        return texts;
    }

private slots:
    void initTestCase()
    {
        output = new VemraOutput(nullptr, "Vemra Output Class");
        output->resize(600, 300);
        output->show();
        startEngine(output);
        QVERIFY(output->text().isEmpty());   /* the start-up is neither echoed nor printing */
    }

    void cleanupTestCase() { delete output; }

    void init() { output->clear(); }

    void commandIsEchoedThenItsResult()
    {
        QSignalSpy statuses(output, &VemraOutput::currentStatus);
        QSignalSpy executing(output, &VemraOutput::executing);
        output->execInput(QStringLiteral("1 + 1;"));
        QVERIFY(output->isExecuting());
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("1 + 1;\n2\n") + rule);
        QStringList texts = statusesOf(statuses);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QStringLiteral("Calculation in progress ..."));
        QVERIFY2(QRegularExpression(QStringLiteral("^Ready \\[\\d+(ms|s \\d+ms)\\]$")).match(texts[1]).hasMatch(),
                 qPrintable(texts[1]));
        QCOMPARE(executing.size(), 2);
        QCOMPARE(executing[0].at(0).toBool(), true);
        QCOMPARE(executing[1].at(0).toBool(), false);
    }

    void textCrossesAsUtf8()
    {
        output->execInput(QStringLiteral("Len(\"\u20ac\");"));
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("Len(\"\u20ac\");\n3\n") + rule);
    }

    // A help line ("? topic") is answered in a command set as at the terminal, also when it
    // ends the window's text, which has no final newline.
    void helpLineAtTheEndOfTheText_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("answer");
        QTest::newRow("unknown topic") << QStringLiteral("? NoSuchThing")
                                       << QStringLiteral("No manual entry for NoSuchThing\n") + rule;
        QTest::newRow("after a statement") << QStringLiteral("1;\n? nextprime")
                                           << QStringLiteral("1\n") + rule + QStringLiteral("NextPrime(N)\n");
        QTest::newRow("before a statement") << QStringLiteral("? NoSuchThing\n2;")
                                            << QStringLiteral("No manual entry for NoSuchThing\n") + rule
                                                   + QStringLiteral("2\n") + rule;
    }
    void helpLineAtTheEndOfTheText()
    {
        QFETCH(QString, commands);
        QFETCH(QString, answer);
        output->execInput(commands);
        QVERIFY(waitUntilIdle(output));
        const QString text = output->text();
        QVERIFY2(text.startsWith(commands + QStringLiteral("\n") + answer), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("ERROR")), qPrintable(text));
    }

    // A long printout goes in slice by slice and arrives whole, in order, before the end.
    void longPrintoutArrivesWhole()
    {
        QSignalSpy executing(output, &VemraOutput::executing);
        output->execInput(QStringLiteral("For I := 1 To 30000 Do PrintLn(I) EndFor; Print \"end\";"));
        QVERIFY(waitUntilIdle(output));
        QString expected = QStringLiteral("For I := 1 To 30000 Do PrintLn(I) EndFor; Print \"end\";\n");
        for (int i = 1; i <= 30000; i++) expected += QString::number(i) + QLatin1Char('\n');
        expected += QStringLiteral("\n") + rule + QStringLiteral("end\n") + rule;   /* as vemra prints it */
        const QString text = output->text();
        if (text != expected) {
            int at = 0;
            while (at < text.size() && at < expected.size() && text[at] == expected[at]) at++;
            QFAIL(qPrintable(QStringLiteral("differs at %1: got \"%2\" expected \"%3\" (lengths %4, %5)")
                                 .arg(at).arg(text.mid(at - 20, 60).replace("\n", "|"), expected.mid(at - 20, 60).replace("\n", "|"))
                                 .arg(text.size()).arg(expected.size())));
        }
        QCOMPARE(executing.size(), 2);
    }

    void formatElapsedTime_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        const QList<QPair<int, const char *>> cases{
            {0, "0ms"}, {45, "45ms"}, {1000, "1s 0ms"}, {5120, "5s 120ms"}, {60000, "1m 0s"},
            {123000, "2m 3s"}, {3600000, "1h 0m"}, {3661001, "1h 1m"}, {59999, "59s 999ms"}};
        for (const auto &c : cases) QTest::newRow(c.second) << c.first << QString::fromLatin1(c.second);
    }

    // A log dropped for failing writes is named in the window, on a line of its own after
    // the line it interrupted: a desktop user never sees the standard error.
    void droppedLogIsNamedInTheWindow()
    {
        const QString commands = QStringLiteral(
            "D := OpenDevice(2, 1, \"/dev/full\", \"w\"); OpenLog(D);\n"
            "For I := 1 To 3 Do Print I; EndFor; 8; Close(D);");
        output->execInput(commands);
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), commands + QStringLiteral("\n123\nCannot write on /dev/full (log)\n")
                                     + rule + QStringLiteral("8\n") + rule);
    }

    void formatElapsedTime()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        QCOMPARE(VemraOutput::formatElapsedTime(ms), text);
    }

    // Output 100 ms after execInput waits in the buffer; at 250 ms it goes in with the echo.
    void insertionsFollowTheClock()
    {
        engineClockSetSource(drivenClock);
        drivenTime = 5000;
        output->execInput(QStringLiteral("1;"));   /* its own events wait in the queue */
        drivenTime = 5100;
        StringAddEvent first(QStringLiteral("x"));
        QCoreApplication::sendEvent(output, &first);
        QCOMPARE(output->text(), QString(""));
        drivenTime = 5250;
        StringAddEvent second(QStringLiteral("y"));
        QCoreApplication::sendEvent(output, &second);
        QCOMPARE(output->text(), QStringLiteral("1;\nxy"));
        drivenTime = 5300;
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("1;\nxy1\n") + rule);
        engineClockSetSource(nullptr);
    }

    // Events outside the engine's five and unknown wrap names change nothing.
    void unknownEventAndWrapChangeNothing()
    {
        output->execInput(QStringLiteral("1;"));
        QVERIFY(waitUntilIdle(output));
        const QString before = output->text();
        QSignalSpy statuses(output, &VemraOutput::currentStatus);
        QEvent other(QEvent::Type(1006));
        QCoreApplication::sendEvent(output, &other);
        const int wrapWidth = output->wrapColumnOrWidth();
        const auto wrap = output->wordWrap();
        output->selectWordWrap(QStringLiteral("none"));
        QCOMPARE(output->text(), before);
        QCOMPARE(statuses.size(), 0);
        QCOMPARE(output->wrapColumnOrWidth(), wrapWidth);
        QCOMPARE(output->wordWrap(), wrap);
        output->selectWordWrap(QStringLiteral("Fixed"));
        QCOMPARE(output->wordWrap(), QtMultiLineEdit::FixedColumnWidth);
        QCOMPARE(output->wrapColumnOrWidth(), 80);
        output->selectWordWrap(QStringLiteral("Normal"));
        QCOMPARE(output->wordWrap(), QtMultiLineEdit::WidgetWidth);
    }

    // While a loop runs, the GUI stays live; the interrupt ends it as the terminal reports it.
    void interruptionStopsARunningSet()
    {
        QtMultiLineEdit editor;
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ticks++; });
        timer.start(50);

        output->execInput(QStringLiteral("While True Do EndWhile;"));
        QTest::keyClicks(&editor, QStringLiteral("abc"));
        QTest::qWait(400);
        QVERIFY(output->isExecuting());
        QVERIFY2(ticks >= 4, qPrintable(QString::number(ticks)));
        QCOMPARE(editor.text(), QStringLiteral("abc"));

        QSignalSpy statuses(output, &VemraOutput::currentStatus);
        output->engineInterrupted(true);
        QCOMPARE(statusesOf(statuses).value(0),
                 QStringLiteral("Calculation in progress ... interruption pending!"));
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("While True Do EndWhile;\n"
                                                "ERROR: Interrupted\nCONTEXT: While TRUE  Do  EndWhile\n") + rule);
        QCOMPARE(interrupt_flag.load(), 0);

        output->clear();
        output->execInput(QStringLiteral("1 + 1;"));
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("1 + 1;\n2\n") + rule);

        statuses.clear();   /* while idle the request changes nothing */
        output->engineInterrupted(true);
        QCOMPARE(statuses.size(), 0);
        QCOMPARE(interrupt_flag.load(), 0);
    }

    // Control+Home and Control+Shift+End; Home alone is the editor's.
    void controlHomeAndEnd()
    {
        output->execInput(QStringLiteral("1;"));
        QVERIFY(waitUntilIdle(output));
        int line, col;
        QTest::keyClick(output, Qt::Key_Home, Qt::ControlModifier);
        output->getCursorPosition(&line, &col);
        QCOMPARE(line, 0);
        QCOMPARE(col, 0);
        QTest::keyClick(output, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        output->getCursorPosition(&line, &col);
        QCOMPARE(line, output->numLines() - 1);
        QCOMPARE(output->markedText(), output->text());
    }

    // Closing a window while its set runs interrupts the set and waits for its thread; the
    // interpreter is then free for the next window, its interrupt flag clear.
    void destroyingARunningWindowStopsItsSet()
    {
        auto *other = new VemraOutput(nullptr, "other");
        other->execInput(QStringLiteral("While True Do EndWhile;"));
        QTest::qWait(100);
        QVERIFY(other->isExecuting());
        delete other;
        QCOMPARE(interrupt_flag.load(), 0);
        output->execInput(QStringLiteral("1 + 1;"));
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("1 + 1;\n2\n") + rule);
    }

    // A second command set waits for the first one's thread before it starts.
    void nothingStartsWhileASetRuns()
    {
        output->execInput(QStringLiteral("While True Do EndWhile;"));
        QSignalSpy statuses(output, &VemraOutput::currentStatus);
        output->execInput(QStringLiteral("2;"));
        QCOMPARE(statuses.size(), 0);
        output->engineInterrupted(true);
        QVERIFY(waitUntilIdle(output));
        QVERIFY(!output->text().contains(QStringLiteral("2;")));
    }
};

QTEST_MAIN(VemraOutputTest)
#include "vemraoutput_test.moc"
