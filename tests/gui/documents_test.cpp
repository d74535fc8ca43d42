// Tests of the documents: execution from the keys, the input history, auto-indentation,
// forwarded keys, tabs and their labels, closing, loading and saving.
#include "gui/documents/interactivedocument.h"
#include "gui/documents/vemradocument.h"
#include "gui/documents/vemrainput.h"
#include "scripted_prompter.h"
#include "tests/widgets/editor_test_helpers.h"
#include "widgets/wordcompletions.h"

#include <QClipboard>
#include <QScrollBar>
#include <QFile>
#include <QTabBar>
#include <QSignalSpy>
#include <QTemporaryDir>

/* Records the key and wheel events that reach it. */
class EventSink : public QWidget {
public:
    // Each entry is a key with its modifiers as they arrive, so a test can see how a forwarded key
    // was translated.
    QList<QPair<int, Qt::KeyboardModifiers>> keys;
    QList<QPoint> wheels;
protected:
    // Events are only noted here and then go on to QWidget, whose result is returned, so the
    // widget behaves as it would without the recording.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            keys.append({k->key(), k->modifiers()});
        } else if (e->type() == QEvent::Wheel) {
            wheels.append(static_cast<QWheelEvent *>(e)->angleDelta());
        }
        return QWidget::event(e);
    }
};

// A file that cannot be opened yields a marker text instead of an empty array, so it cannot pass
// for an empty file in a comparison.
static QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The tests share one output window, with the engine started on it, and one prompter that answers
// the message boxes and file dialogs from lists. Each test makes its own documents, sends them
// real key events and compares the output, the history and the recorded boxes. A test that runs
// something has to wait until the engine is idle before it looks at the output.
class DocumentsTest : public QObject {
    Q_OBJECT
    VemraOutput *output = nullptr;
    // A test fills answers and fileNames before the action that asks, and reads boxes and
    // fileCaptions afterwards. It is a member, so it outlives the output window that is deleted in
    // cleanupTestCase.
    ScriptedPrompter prompter;

    // The caller owns the result; the tests put it in a unique_ptr so that it is gone before the
    // next test, even when a check fails and returns early.
    VemraInput *newInput()
    {
        auto *input = new VemraInput(output, output, nullptr, "Input Class");
        input->resize(500, 300);
        input->show();
        return input;
    }

private slots:
    void initTestCase()
    {
        // Installed before the output window exists and the engine starts, so that no box can open
        // on the screen and block the run.
        Prompter::install(&prompter);
        output = new VemraOutput(nullptr, "Vemra Output Class");
        startEngine(output);
    }

    void cleanupTestCase()
    {
        // The window goes while the prompter is still installed, in the reverse order of
        // initTestCase.
        delete output;
        Prompter::install(nullptr);
    }

    // QtTest calls this before each test, and before each data row. The output and the prompter
    // are shared, so an answer left unused by one test would otherwise be given to a question of
    // the next.
    void init()
    {
        output->clear();
        prompter.boxes.clear();
        prompter.answers.clear();
        prompter.fileNames.clear();
        prompter.fileCaptions.clear();
    }

    // What each modifier with Return does to the output, the history and the document.
    void returnKeysRecordAndRun()
    {
        std::unique_ptr<VemraInput> input(newInput());
        InteractiveDocument *doc = input->interactive;
        QTest::keyClicks(doc, QStringLiteral("1 + 1;"));
        QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("1 + 1;\n2\n") + rule);
        QCOMPARE(doc->historyPages(), QStringList{QStringLiteral("1 + 1;")});
        // The index equals the number of history pages when the new, unfiled page is shown: with
        // one page at index 0, the new page is 1.
        QCOMPARE(doc->getPageIndex(), 1);
        QCOMPARE(doc->text(), QString());

        output->clear();   /* Control+Shift: records, runs, stays on the page */
        QTest::keyClicks(doc, QStringLiteral("2 + 2;"));
        QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("2 + 2;\n4\n") + rule);
        QCOMPARE(doc->historyPages().last(), QStringLiteral("2 + 2;"));
        QCOMPARE(doc->text(), QStringLiteral("2 + 2;"));

        output->clear();   /* Shift: records only */
        // setText replaces the "2 + 2;" that the run with Control+Shift left on the page.
        doc->setText(QStringLiteral("3;"));
        QTest::keyClick(doc, Qt::Key_Return, Qt::ShiftModifier);
        // Should a run have started after all, this wait lets its output arrive, so that the check
        // for an empty window means something.
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QString());
        // The three pages are "1 + 1;", "2 + 2;" and the "3;" just filed. The next two cases must
        // leave this number alone.
        QCOMPARE(doc->historyPages().size(), 3);
        QCOMPARE(doc->text(), QStringLiteral("3;"));

        doc->setText(QStringLiteral("4;"));   /* Control+Alt: nothing at all */
        QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QString());
        QCOMPARE(doc->historyPages().size(), 3);

        doc->setText(QStringLiteral("5; 6;"));   /* the keypad Enter never runs */
        // Column 5 is the end of "5; 6;", past both statements.
        doc->setCursorPosition(0, 5);
        QTest::keyClick(doc, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QString());
        QCOMPARE(doc->historyPages().size(), 3);

        doc->setText(QStringLiteral("7; 8;"));   /* marked text runs, the page stays */
        // The end column is exclusive: columns 0 to 2 mark "7;" and leave " 8;" out, so only the
        // first statement may be echoed, run and filed.
        doc->setSelection(0, 0, 0, 2);
        QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("7;\n7\n") + rule);
        QCOMPARE(doc->historyPages().last(), QStringLiteral("7;"));
        QCOMPARE(doc->text(), QStringLiteral("7; 8;"));

        output->clear();   /* from a source document: the interactive text stays */
        // This text is never sent. It stands on the new page to show that filing a page for
        // another document does not disturb it.
        doc->setText(QStringLiteral("unsent"));
        VemraDocument *source = input->createDocument();
        QTest::keyClicks(source, QStringLiteral("9;"));
        QTest::keyClick(source, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("9;\n9\n") + rule);
        // The source document has no history of its own; its run is filed among the pages of the
        // interactive document.
        QCOMPARE(doc->historyPages().last(), QStringLiteral("9;"));
        QCOMPARE(doc->text(), QStringLiteral("unsent"));
        QCOMPARE(source->text(), QStringLiteral("9;"));
    }

    // While a set runs nothing is recorded or sent, but typing edits; afterwards it runs again.
    void nothingGoesOnWhileTheEngineRuns()
    {
        std::unique_ptr<VemraInput> input(newInput());
        InteractiveDocument *doc = input->interactive;
        VemraDocument *source = input->createDocument();
        // Makes the interactive page the current tab, whichever one createDocument left in front.
        input->setCurrentIndex(0);
        // The loop never ends by itself, so the engine stays busy through all the checks up to the
        // interrupt.
        doc->setText(QStringLiteral("While True Do EndWhile;"));
        QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier);
        // The wait keeps the event loop turning while the engine gets under way.
        QTest::qWait(100);
        QVERIFY(output->isExecuting());
        // Taken after the start, so it already holds the loop's own page; only additions made
        // during the run would show.
        const QStringList history = doc->historyPages();

        // The page is empty again after the run started, so the text becomes just "1;".
        QTest::keyClicks(doc, QStringLiteral("1;"));
        QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(source, QStringLiteral("2;"));
        QTest::keyClick(source, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(doc->historyPages(), history);
        // The exact text also shows that the refused Control+Return put no line break into the
        // document.
        QCOMPARE(doc->text(), QStringLiteral("1;"));
        QCOMPARE(source->text(), QStringLiteral("2;"));

        // Without the interrupt the loop would run on and the wait below could not succeed.
        output->engineInterrupted(true);
        QVERIFY(waitUntilIdle(output));
        // Removes the echo of the loop and whatever the interrupt printed, so that the comparison
        // sees only the next run.
        output->clear();
        QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(output->text(), QStringLiteral("1;\n1\n") + rule);
        QCOMPARE(doc->historyPages().last(), QStringLiteral("1;"));
    }

    // A row gives the line before Return, the same line after it, and the number of tabs that the
    // new line starts with. The line itself can change, because a closing word moves it one tab to
    // the left.
    void autoIndentation_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("tabs");
        const QString For = QStringLiteral("For I:=1 To 3 Do");
        // The line has one tab and opens a block that it does not close, so the new line gets 1 +
        // 1 = 2 tabs.
        QTest::newRow("opens a block") << "\t" + For << "\t" + For << 2;
        // EndFor closes the block opened on the same line: the balance is zero, and both lines
        // keep one tab.
        QTest::newRow("opens and closes")
            << "\t" + For + " PrintLn(I); EndFor;" << "\t" + For + " PrintLn(I); EndFor;" << 1;
        // A line that only closes loses a tab, here from two to one, and the new line starts at
        // the same depth.
        QTest::newRow("EndFor") << "\t\tEndFor;" << "\tEndFor;" << 1;
        QTest::newRow("End") << "\t\tEnd;" << "\tEnd;" << 1;
        // The closing word need not come first: the line has one tab, ends with EndCatch and moves
        // to column 0.
        QTest::newRow("last line of Catch") << "\tIn E EndCatch;" << "In E EndCatch;" << 0;
        QTest::newRow("tabs only") << "\t\t" << "\t\t" << 2;
        QTest::newRow("empty") << "" << "" << 0;
        // Only tabs count as indentation. After four blanks the opened block gives the new line no
        // tab, and the line keeps its blanks.
        QTest::newRow("blanks") << "    " + For << "    " + For << 0;
        QTest::newRow("blanks before End") << "  End;" << "  End;" << 0;
    }

    void autoIndentation()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, tabs);
        VemraDocument doc(QString(), output, nullptr);
        doc.setAutoIndenting(true);
        doc.setText(before);
        // With the cursor at the end, Return carries no text to the second line, which then holds
        // the indentation and nothing else.
        doc.setCursorPosition(0, int(before.length()));
        QTest::keyClick(&doc, Qt::Key_Return);
        QCOMPARE(doc.numLines(), 2);
        QCOMPARE(doc.textLine(0), after);
        QCOMPARE(doc.textLine(1), QString(tabs, QLatin1Char('\t')));

        VemraDocument plain(QString(), output, nullptr);   /* off: the editor's own Return */
        plain.setText(QStringLiteral("\tFor I:=1 To 3 Do"));
        // Column 17 is the end of the line: one tab and the 16 characters of the For statement.
        // The tab counts as a single column here.
        plain.setCursorPosition(0, 17);
        QTest::keyClick(&plain, Qt::Key_Return);
        QCOMPARE(plain.textLine(1), QString());
    }

    // The marked text, or else the whole text, goes out; a mark the user made stays.
    void executeEmitsTheTextAndKeepsTheMark()
    {
        VemraDocument doc(QString(), output, nullptr);
        // The signal carries the text, whether it was marked, and the modifiers; the checks below
        // read them by these positions.
        QSignalSpy spy(&doc, &VemraDocument::execute);
        doc.setText(QStringLiteral("abc"));
        doc.execInput(Qt::ControlModifier);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("abc"));
        QCOMPARE(spy[0][1].toBool(), false);
        QCOMPARE(spy[0][2].value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ControlModifier));
        // Running the whole text must not leave it marked, or the next typed character would
        // replace it.
        QVERIFY(!doc.hasMarkedText());

        // Columns 1 to 2 mark the "b" of "abc". The second argument of the signal is now true.
        doc.setSelection(0, 1, 0, 2);
        doc.execInput(Qt::ControlModifier);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[1][0].toString(), QStringLiteral("b"));
        QCOMPARE(spy[1][1].toBool(), true);
        QCOMPARE(doc.markedText(), QStringLiteral("b"));

        // With nothing in the document there is nothing to emit, so the count stays at 2 with this
        // option on as well.
        doc.setClearAfterExecute(true);
        doc.setText(QString());
        doc.execInput(Qt::ControlModifier);
        QCOMPARE(spy.size(), 2);

        QSignalSpy toggles(&doc, &VemraDocument::toggleAutoCompletionMode);
        // The modifiers have to match exactly: Alt in addition to Control makes it another key,
        // which toggles nothing.
        QTest::keyClick(&doc, Qt::Key_Insert, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(toggles.size(), 0);
        QTest::keyClick(&doc, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(toggles.size(), 1);
    }

    // Alt keys reach the output window as posted events; Alt+Delete empties it at once.
    void altKeysGoToTheOutputWindow()
    {
        // The sink takes the place of the output window as the receiver of the forwarded events,
        // given as the third argument.
        EventSink sink;
        VemraDocument doc(QString(), output, &sink);
        doc.setText(QStringLiteral("x"));
        // Alt is taken off on the way. Alt+Home arrives as Control+Home, which in an editor goes
        // to the start of the text, while Alt+Shift+Down arrives as Shift+Down.
        QTest::keyClick(&doc, Qt::Key_Home, Qt::AltModifier);
        QTest::keyClick(&doc, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        // Alt+Left is not passed on, which is why two keys and not three arrive. The interactive
        // document uses it to page through its history.
        QTest::keyClick(&doc, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(sink.keys.isEmpty());   /* posted, not sent */
        // Posted events wait in the queue until the event loop runs; before this call the sink has
        // seen nothing.
        QCoreApplication::processEvents();
        QCOMPARE(sink.keys.size(), 2);
        QCOMPARE(sink.keys[0].first, int(Qt::Key_Home));
        QCOMPARE(sink.keys[0].second, Qt::KeyboardModifiers(Qt::ControlModifier));
        QCOMPARE(sink.keys[1].first, int(Qt::Key_Down));
        QCOMPARE(sink.keys[1].second, Qt::KeyboardModifiers(Qt::ShiftModifier));

        // The two wheel events differ only in the pressed button. The first is forwarded with its
        // delta unchanged; the second, with the left button down, is not, so a single entry is
        // expected.
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::AltModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&doc, &wheel);
        QWheelEvent pressed(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120),
                            Qt::LeftButton, Qt::AltModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&doc, &pressed);
        QCoreApplication::processEvents();
        QCOMPARE(sink.wheels, QList<QPoint>{QPoint(0, 120)});

        output->setText(QStringLiteral("old output"));
        VemraDocument toOutput(QString(), output, output);
        // No events are processed between the key and the check, so the output must already be
        // empty when keyClick returns.
        QTest::keyClick(&toOutput, Qt::Key_Delete, Qt::AltModifier);
        QCOMPARE(output->text(), QString());

        // Qt asks the focused widget with a ShortcutOverride before it looks for a shortcut. By
        // accepting it the document gets Control+Return as a normal key press, even if a menu uses
        // the same keys.
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Return, Qt::ControlModifier);
        QCoreApplication::sendEvent(&toOutput, &override);
        QVERIFY(override.isAccepted());
    }

    void historyPages()
    {
        InteractiveDocument doc(output, nullptr);
        doc.addHistoryPage(QStringLiteral("p1"), true, true);
        // The text equals that of the last page, so no second page is filed and the index stays at
        // 1.
        doc.addHistoryPage(QStringLiteral("p1"), true, true);
        QCOMPARE(doc.historyPages(), QStringList{QStringLiteral("p1")});
        QCOMPARE(doc.getPageIndex(), 1);

        doc.setText(QStringLiteral("draft"));   /* the new page's text survives paging */
        // The step goes from the new page, index 1, to "p1" at index 0. The draft is kept aside
        // and not filed, so the history still has one page.
        QTest::keyClick(&doc, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(doc.text(), QStringLiteral("p1"));
        QCOMPARE(doc.getPageIndex(), 0);
        QTest::keyClick(&doc, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(doc.text(), QStringLiteral("draft"));
        QCOMPARE(doc.getPageIndex(), 1);

        doc.previousPage();   /* Shift+Return on a history page stores it silently */
        doc.setText(QStringLiteral("p1 edited"));
        // The spies are made after previousPage, whose own change of index would otherwise be
        // counted.
        QSignalSpy indexes(&doc, &InteractiveDocument::pageIndexChanged);
        QSignalSpy executed(&doc, &VemraDocument::execute);
        QTest::keyClick(&doc, Qt::Key_Return, Qt::ShiftModifier);
        // The edited text takes the place of "p1" instead of being added behind it.
        QCOMPARE(doc.historyPages(), QStringList{QStringLiteral("p1 edited")});
        QCOMPARE(doc.getPageIndex(), 0);
        QCOMPARE(indexes.size(), 0);
        QCOMPARE(executed.size(), 0);

        QTest::keyClick(&doc, Qt::Key_Delete, Qt::ControlModifier);   /* the last page goes */
        QCOMPARE(doc.historyPages(), QStringList());
        // With the last history page gone the new page is shown, and it still has the draft from
        // before the paging.
        QCOMPARE(doc.text(), QStringLiteral("draft"));
        // On the new page there is no history page to remove, so the same key empties the text.
        QTest::keyClick(&doc, Qt::Key_Delete, Qt::ControlModifier);   /* new page: cleared */
        QCOMPARE(doc.text(), QString());

        doc.setText(QStringLiteral("filed"));   /* Alt+Right files the new page */
        // The history is empty and the new page is at index 0. Going forward files its text as
        // page 0 and shows an empty new page at index 1.
        doc.nextPage();
        QCOMPARE(doc.historyPages(), QStringList{QStringLiteral("filed")});
        QCOMPARE(doc.text(), QString());
        QCOMPARE(doc.getPageIndex(), 1);

        // The three signals write to one list, because separate spies could not tell in which
        // order they came.
        QStringList order;
        connect(&doc, &InteractiveDocument::previousPageAvailable, this,
                [&order](bool b) { order << QStringLiteral("previous %1").arg(b); });
        connect(&doc, &InteractiveDocument::nextPageAvailable, this,
                [&order](bool b) { order << QStringLiteral("next %1").arg(b); });
        connect(&doc, &InteractiveDocument::isActive, this,
                [&order](bool b) { order << QStringLiteral("active %1").arg(b); });
        QVERIFY(doc.hasPreviousPage());
        // A page before this one does exist, yet both directions are reported as unavailable: an
        // inactive document offers no paging. The two reports come before isActive, and arg writes
        // false as 0.
        doc.setActive(false);
        QCOMPARE(order, (QStringList{QStringLiteral("previous 0"), QStringLiteral("next 0"),
                                     QStringLiteral("active 0")}));
    }

    // A line run from the interactive page, then the window narrowed below the line's width:
    // the empty page has nothing to scroll, and a page shown from the history starts at
    // column 0 with its scroll bar at the left, whatever the page before was scrolled to.
    void historyPagesStartAtColumnZero()
    {
        const QString line = QStringLiteral(
            "PrintLn \"01234567890123456789012345678901234567890123456789012345678901234567890123\";");
        std::unique_ptr<VemraInput> input(newInput());
        InteractiveDocument *doc = input->interactive;
        QScrollBar *across = doc->horizontalScrollBar();
        // Measured with the document's own font, so that the window sizes below suit whatever font
        // the machine provides.
        const int lineWidth = doc->textWidth(line);
        // With 200 pixels to spare the line fits, so no scroll bar appears while it is typed.
        input->resize(lineWidth + 200, 300);
        QTest::keyClicks(doc, line);
        QVERIFY(!across->isVisible());
        QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(doc->text(), QString());

        // At two thirds of its width the line would no longer fit, but the page has been empty
        // since the run. A scroll range still based on the old line would show up here.
        input->resize(lineWidth * 2 / 3, 200);
        QCoreApplication::processEvents();
        QCOMPARE(doc->maxXOffset(), 0);
        QVERIFY(!across->isVisible());

        QTest::keyClicks(doc, line);   /* the new page, scrolled right three clicks */
        // Typing to the end of the line has moved the view to the right; Home brings it back, so
        // that the three clicks start from the left edge.
        QTest::keyClick(doc, Qt::Key_Home);
        for (int click = 0; click < 3; click++)
            across->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QVERIFY(doc->xOffset() > 0);
        // Puts the cursor into the middle of the first text row without undoing the scrolling.
        // Cursor and view are now both away from column 0; after Home alone the cursor check below
        // would hold without any reset.
        QTest::mouseClick(doc, Qt::LeftButton, Qt::NoModifier,
                          QPoint(doc->width() / 2, doc->frameWidth() + doc->cellHeight() / 2));
        QTest::keyClick(doc, Qt::Key_Left, Qt::AltModifier);
        QCoreApplication::processEvents();
        // The page from the history has the same text as the one just left, so the position cannot
        // have changed merely because the text is shorter.
        QCOMPARE(doc->text(), line);
        QCOMPARE(cursorText(*doc), QStringLiteral("0,0"));
        QCOMPARE(doc->xOffset(), 0);
        // The line is too wide for the window, so the bar is needed; only its value has to be
        // zero.
        QVERIFY(across->isVisible());
        QCOMPARE(across->value(), 0);
    }

    void tabLabelsAndClosing()
    {
        std::unique_ptr<VemraInput> input(newInput());
        QSignalSpy statuses(input.get(), qOverload<QString, int>(&VemraInput::setStatus));
        // With the interactive document at tab 0, the ten new ones get the numbers 1 to 10.
        for (int i = 0; i < 10; ++i) input->createDocument();
        QCOMPARE(input->tabText(0), QStringLiteral("Interactive (&0)"));
        QCOMPARE(input->tabText(9), QStringLiteral("Untitled (&9)"));
        // The ampersand makes the digit an Alt shortcut, which works for one digit only: 9 has it,
        // 10 does not.
        QCOMPARE(input->tabText(10), QStringLiteral("Untitled (10)"));
        QCOMPARE(statusTexts(statuses).last(), QStringLiteral("New document created"));
        QVERIFY(!input->closeDocument(input->interactive));
        QCOMPARE(statusTexts(statuses).last(),
                 QStringLiteral("The interactive document cannot be closed"));

        // Kept for comparison, since setFont on a widget would by itself pass the font on to its
        // children, the tab bar among them.
        const QFont tabFont = input->tabBar()->font();   /* documents only, not the tab bar */
        const QFont big(QStringLiteral("Courier"), 20);
        input->setFont(big);
        QCOMPARE(input->interactive->font(), big);
        QCOMPARE(input->widget(10)->font(), big);
        QCOMPARE(input->tabBar()->font(), tabFont);

        // A fresh set of tabs, so that the numbers start again at 1.
        std::unique_ptr<VemraInput> three(newInput());
        QSignalSpy closes(three.get(), qOverload<QString, int>(&VemraInput::setStatus));
        VemraDocument *first = three->createDocument();
        VemraDocument *second = three->createDocument();
        three->createDocument();
        QVERIFY(three->closeDocument(second));
        QCOMPARE(three->count(), 3);
        // The tabs are numbered by position: with document 2 closed, the former number 3 moves up
        // and its label follows.
        QCOMPARE(three->tabText(2), QStringLiteral("Untitled (&2)"));
        QCOMPARE(statusTexts(closes).last(), QStringLiteral("No unsaved changes. Document closed."));
        // A document without changes is closed with no question asked.
        QVERIFY(prompter.boxes.isEmpty());
        // The pointer referred to the closed document; it now stands for a new one, which is added
        // at the end as number 3.
        second = three->createDocument();

        /* first and second changed: "No" for the first, "Cancel" for the second */
        QTest::keyClicks(first, QStringLiteral("x"));
        QTest::keyClicks(second, QStringLiteral("y"));
        QCOMPARE(three->documentNumber(second), 3);
        // Position 2 holds the document that was created third. It is asked about after "first",
        // so the "Cancel" falls to it and "second" at position 3 is not reached.
        VemraDocument *third = qobject_cast<VemraDocument *>(three->widget(2));
        QTest::keyClicks(third, QStringLiteral("z"));
        // The answers are used in the order of the questions. "No" closes a document without
        // saving it, and "Cancel" stops the whole round.
        prompter.answers = {QMessageBox::No, QMessageBox::Cancel};
        closes.clear();
        QVERIFY(!three->closeAllDocuments());
        // Of four tabs only that of "first" is gone: the interactive one and two documents remain.
        QCOMPARE(three->count(), 3);
        QCOMPARE(three->documentNumber(third), 1);
        QCOMPARE(third->text(), QStringLiteral("z"));
        // The second message speaks of number 2, the one the document had when the round began,
        // although it has become number 1 by then.
        QCOMPARE(statusTexts(closes),
                 (QStringList{QStringLiteral("Untitled (1) has been closed"),
                              QStringLiteral("Untitled (2) has not been closed")}));
        QCOMPARE(prompter.boxes[0].caption, QStringLiteral("XVemra 4.3"));
        QCOMPARE(prompter.boxes[0].text,
                 QStringLiteral("The document Untitled (1) has been modified.\n"
                                "Would you like to save it?"));
    }

    void loadingAndSaving()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.vem"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The line break at the end of the file is not shown as an empty third line: the text
        // becomes "a", a break, and "b".
        f.write("a\nb\n");
        f.close();

        std::unique_ptr<VemraInput> input(newInput());
        QSignalSpy statuses(input.get(), qOverload<QString, int>(&VemraInput::setStatus));
        QVERIFY(input->load(path));
        QCOMPARE(input->count(), 2);
        QCOMPARE(input->tabText(1), QStringLiteral("x.vem (&1)"));
        QCOMPARE(statusTexts(statuses), QStringList{"Loaded document " + path});
        auto *doc = input->currentDocument();
        QCOMPARE(doc->text(), QStringLiteral("a\nb"));
        // If loading went through the undo list, this step would empty the document and a later
        // save would overwrite the file with nothing.
        doc->undo();   /* the loaded text is no edit to undo */
        QCOMPARE(doc->text(), QStringLiteral("a\nb"));
        // Without a change there is nothing to write: save returns false and sends no status, so
        // the count stays at 1.
        QVERIFY(!input->save());
        QCOMPARE(statuses.size(), 1);

        doc->setCursorPosition(1, 1);
        QTest::keyClicks(doc, QStringLiteral("c"));
        // The icon on the tab marks unsaved changes, and it goes away once the file is written.
        QVERIFY(!input->tabIcon(1).isNull());
        QVERIFY(input->save());
        // The text is written as it stands in the document, so the final line break that loading
        // dropped does not come back.
        QCOMPARE(fileBytes(path), QByteArray("a\nbc"));
        QCOMPARE(statusTexts(statuses).last(), "File " + path + " saved");
        QVERIFY(input->tabIcon(1).isNull());

        const QString missing = dir.filePath(QStringLiteral("missing.vem"));
        QVERIFY(!input->load(missing));
        // The file is tried before a tab is made, or the tab is taken away again; either way no
        // empty document remains.
        QCOMPARE(input->count(), 2);
        QCOMPARE(statusTexts(statuses).last(), "Can't open file " + missing);
    }

    void savingUnderANewName()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("old.vem"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();

        std::unique_ptr<VemraInput> input(newInput());
        QSignalSpy statuses(input.get(), qOverload<QString, int>(&VemraInput::setStatus));
        VemraDocument *doc = input->createDocument();
        // The typed text makes the document one that can be saved; it has no file name yet, so
        // save has to ask.
        QTest::keyClicks(doc, QStringLiteral("text"));

        /* an existing name answered "No" is asked again; then the user cancels */
        prompter.fileNames = {existing, QString()};
        // An empty file name means that the dialog was cancelled. So the round is: existing name,
        // "No" to overwriting, the dialog again, cancelled.
        prompter.answers = {QMessageBox::No};
        QVERIFY(!input->save());
        QCOMPARE(prompter.fileCaptions, (QStringList{QStringLiteral("Save Untitled (1)"),
                                                     QStringLiteral("Save Untitled (1)")}));
        QCOMPARE(prompter.texts(),
                 QStringList{existing + " already exists.\nDo you want to overwrite it?"});
        QCOMPARE(statusTexts(statuses).last(), QStringLiteral("Saving aborted"));
        QCOMPARE(fileBytes(existing), QByteArray("keep me"));
        // An aborted save must leave the document marked as changed, or closing it later would
        // drop the text without a question.
        QVERIFY(doc->canSave());

        /* a name below a regular file cannot be written; "Save as" then a good name */
        const QString bad = existing + QStringLiteral("/y.vem");
        const QString good = dir.filePath(QStringLiteral("good.vem"));
        prompter.boxes.clear();
        prompter.fileNames = {bad, good};
        // This answers the box about the failed write, and "Save" there leads back to the file
        // dialog, which then gets the good name.
        prompter.answers = {QMessageBox::Save};
        QSignalSpy selected(input.get(), &VemraInput::documentSelected);
        statuses.clear();
        QVERIFY(input->save());
        QCOMPARE(statusTexts(statuses),
                 (QStringList{"Could not write to " + bad, "File " + good + " saved"}));
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Could not save document")});
        QCOMPARE(fileBytes(good), QByteArray("text"));
        QCOMPARE(input->tabText(1), QStringLiteral("good.vem (&1)"));
        // The document keeps the name that worked, not the one tried first.
        QCOMPARE(doc->getFileName(), good);
        // One signal for both attempts: the failed write announces no newly named document.
        QCOMPARE(selected.size(), 1);
        QVERIFY(!doc->canSave());
    }

    // The edit menu, the toolbar and the execute keys act on a document while a completion
    // is proposed: the proposal is never run, and a later Up, Down or page change touches
    // only a proposal that still stands, never the user's text.
    void editActionsDuringAProposal()
    {
        QTemporaryDir dir;
        const QString words = dir.filePath(QStringLiteral("words"));
        QFile f(words);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Both words begin with "Factor", so "Fac" proposes the first of them and Down can go on
        // to the longer one.
        f.write("Factor\nFactorial\n");
        f.close();
        // Declared before the input, which refers to it by pointer, so that it is destroyed after
        // it.
        WordCompletions table;
        QCOMPARE(table.loadFile(words), 1);
        std::unique_ptr<VemraInput> input(newInput());
        input->setWordCompletions(&table);
        input->setAutoCompleting(true);
        InteractiveDocument *doc = input->interactive;
        QSignalSpy executed(doc, &VemraDocument::execute);
        // Brings the document to the same state each time: "Fac" typed by the user and "tor" added
        // as marked text. A proposal is thus a selection, and the actions below must tell it from
        // a mark made by the user.
        auto propose = [doc] {
            doc->clear();
            QTest::keyClicks(doc, QStringLiteral("Fac"));
            QCOMPARE(doc->markedText(), QStringLiteral("tor"));
        };

        propose();   /* Control+Return runs what the user typed */
        QTest::keyClick(doc, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(waitUntilIdle(output));
        // Marked text normally runs alone, so without special care "tor" would be sent here, or
        // the whole "Factor".
        QCOMPARE(executed.last().at(0).toString(), QStringLiteral("Fac"));
        propose();   /* and so does the Execute button */
        input->execute();
        QVERIFY(waitUntilIdle(output));
        QCOMPARE(executed.last().at(0).toString(), QStringLiteral("Fac"));
        QCOMPARE(output->textLine(0), QStringLiteral("Fac"));   /* the echo of the first */

        propose();   /* the pasted text replaces the proposal and stays */
        QGuiApplication::clipboard()->setText(QStringLiteral("XYZ"));
        // Pasting replaces the mark, which removes "tor". Down must then just move the cursor: a
        // proposal still remembered would be swapped for the next word and damage the pasted text.
        input->paste();
        QTest::keyClick(doc, Qt::Key_Down);
        QCOMPARE(doc->text(), QStringLiteral("FacXYZ"));

        propose();   /* undone, the proposal is gone for good */
        input->undo();
        // What undo leaves is not laid down here; the test only asks that Down does not change it.
        const QString undone = doc->text();
        QTest::keyClick(doc, Qt::Key_Down);
        QCOMPARE(doc->text(), undone);

        propose();   /* Select all: the whole text is the user's mark */
        doc->selectAll();
        QTest::keyClick(doc, Qt::Key_Down);
        // Down would have turned a standing proposal into "Factorial". After Select all the "tor"
        // belongs to the user's text.
        QCOMPARE(doc->text(), QStringLiteral("Factor"));
        doc->selectAll();
        QTest::keyClick(doc, Qt::Key_Left, Qt::AltModifier);   /* paging keeps the new page */
        // "Fac" was run twice in a row but filed once, so a single step back from the new page
        // reaches index 0.
        QCOMPARE(doc->getPageIndex(), 0);
        QTest::keyClick(doc, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(doc->text(), QStringLiteral("Factor"));

        propose();   /* a proposal that still stands goes as before */
        QTest::keyClick(doc, Qt::Key_Down);
        // The counterpart of the cases above: with no action in between, Down still exchanges the
        // proposal for the next word.
        QCOMPARE(doc->text(), QStringLiteral("Factorial"));
        QTest::keyClick(doc, Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(doc, Qt::Key_Right, Qt::AltModifier);
        // The page is left with "torial" only proposed, so just the typed "Fac" is kept for the
        // return.
        QCOMPARE(doc->text(), QStringLiteral("Fac"));
        input->setWordCompletions(nullptr);
    }
};

QTEST_MAIN(DocumentsTest)
#include "documents_test.moc"
