// Tests of the completing editor: proposals while typing, cycling, accepting, and its flags.
#include "widgets/completingmultilineedit.h"
#include "widgets/wordcompletions.h"

#include "tests/widgets/editor_test_helpers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

/* A word table loaded from a scratch word file. */
static void loadWords(WordCompletions &table, const QStringList &words)
{
    // The directory and its file are deleted on return, so the table has to have read the words by
    // then. A failed check returns from this helper only; the calling test goes on.
    QTemporaryDir dir;
    QFile file(dir.filePath("words.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(words.join('\n').toUtf8());
    // Closing writes out buffered data before loadFile opens the file by name.
    file.close();
    // The 1 means success and is not a word count: it is expected for lists of one, two and three
    // words alike.
    QCOMPARE(table.loadFile(file.fileName()), 1);
}

// Each test builds its own editors, while the word table is a member they all point to, so it
// outlives them. Filling it for a second editor also replaces the words seen by the first.
class CompletingMultiLineEditTest : public QObject {
    Q_OBJECT

    WordCompletions table;

    void setUpEditor(CompletingMultiLineEdit &e, const QStringList &words)
    {
        // Drops the words of earlier set-ups, which could otherwise turn up as proposals.
        table.clear();
        loadWords(table, words);
        e.setWordCompletions(&table);
        e.setAutoCompleting(true);
    }

private slots:
    void typingProposesAndCycles();
    void proposalsNeedThreeCharactersAndAWordEnd();
    void rightAcceptsAndProposesLonger();
    void otherKeysDropTheProposal_data();
    void otherKeysDropTheProposal();
    void explicitRequestWithEmptyPrefix();
    void mousePressDropsTheProposal();
    void availabilitySignals();
};

// A proposal is inserted into the text as marked characters after the cursor's prefix. Candidates
// come in sorted order, not file order: MatConcat precedes Matrix because 'C' sorts before 'r'.
void CompletingMultiLineEditTest::typingProposesAndCycles()
{
    CompletingMultiLineEdit e;
    setUpEditor(e, {"Matrix", "MatConcat"});
    QSignalSpy changed(&e, &QtMultiLineEdit::textChanged);
    QTest::keyClicks(&e, "Mat");
    QCOMPARE(e.text(), QString("MatConcat"));
    QCOMPARE(e.markedText(), QString("Concat"));
    // One signal per key: the third key and the proposal it brings count as a single change.
    QCOMPARE(changed.count(), 3);
    QTest::keyClick(&e, Qt::Key_Down);
    QCOMPARE(e.text(), QString("Matrix"));
    QCOMPARE(e.markedText(), QString("rix"));
    QCOMPARE(changed.count(), 4);
    // Cycling wraps at both ends: Down from the last word gives the first, and Up from the first
    // gives the last.
    QTest::keyClick(&e, Qt::Key_Down);
    QCOMPARE(e.markedText(), QString("Concat"));
    QTest::keyClick(&e, Qt::Key_Up);
    QCOMPARE(e.markedText(), QString("rix"));
    // Left accepts the word, adds a pair of brackets and puts the cursor between them: 6 letters
    // plus "(" is column 7.
    QTest::keyClick(&e, Qt::Key_Left);
    QCOMPARE(e.text(), QString("Matrix()"));
    QCOMPARE(cursorText(e), QString("0,7"));
    QVERIFY(!e.hasMarkedText());
    // Four changes so far, then one each for Down, Up and Left.
    QCOMPARE(changed.count(), 7);
}

void CompletingMultiLineEditTest::proposalsNeedThreeCharactersAndAWordEnd()
{
    CompletingMultiLineEdit e;
    setUpEditor(e, {"abcde", "MatConcat"});
    // Two characters bring no proposal, although abcde matches.
    QTest::keyClicks(&e, "ab");
    QCOMPARE(e.text(), QString("ab"));
    QTest::keyClick(&e, Qt::Key_C);
    QCOMPARE(e.text(), QString("abcde"));
    QCOMPARE(e.markedText(), QString("de"));

    CompletingMultiLineEdit inside;
    setUpEditor(inside, {"MatConcat"});
    inside.setText("x");
    inside.setCursorPosition(0, 0);
    // The x directly after the cursor means it is not at the end of a word, so typing proposes
    // nothing.
    QTest::keyClicks(&inside, "Mat");
    QCOMPARE(inside.text(), QString("Matx"));
    // An explicit request with Ctrl does work inside a word and inserts the proposal before the x.
    QTest::keyClick(&inside, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(inside.text(), QString("MatConcatx"));
    QCOMPARE(inside.markedText(), QString("Concat"));

    CompletingMultiLineEdit off;
    setUpEditor(off, {"MatConcat"});
    // Must follow setUpEditor, which switches automatic completion on.
    off.setAutoCompleting(false);
    QTest::keyClicks(&off, "Mat");
    QCOMPARE(off.text(), QString("Mat"));
}

void CompletingMultiLineEditTest::rightAcceptsAndProposesLonger()
{
    CompletingMultiLineEdit e;
    setUpEditor(e, {"MatConcat", "MatConcatAll"});
    QTest::keyClicks(&e, "Mat");
    QCOMPARE(e.markedText(), QString("Concat"));
    // Right accepts Concat and at once looks for a longer word starting with MatConcat, so All is
    // now marked. The second Right finds none and leaves the cursor at the end, 3 + 6 + 3 = 12.
    QTest::keyClick(&e, Qt::Key_Right);
    QCOMPARE(e.text(), QString("MatConcatAll"));
    QCOMPARE(e.markedText(), QString("All"));
    QTest::keyClick(&e, Qt::Key_Right);
    QCOMPARE(e.text(), QString("MatConcatAll"));
    QVERIFY(!e.hasMarkedText());
    QCOMPARE(cursorText(e), QString("0,12"));
}

// Each row starts from MatConcat with Concat marked. Delete stops at Mat, while Backspace goes on
// to remove the t as well. Return does not accept the word. Modifier keys pressed alone must keep
// the proposal, or reaching for Shift would already lose it.
void CompletingMultiLineEditTest::otherKeysDropTheProposal_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("marked");
    QTest::newRow("delete removes only the proposal") << int(Qt::Key_Delete) << "Mat" << false;
    QTest::newRow("backspace removes the proposal and a character")
        << int(Qt::Key_Backspace) << "Ma" << false;
    QTest::newRow("return drops the proposal and breaks the line")
        << int(Qt::Key_Return) << "Mat\n" << false;
    QTest::newRow("shift alone keeps the proposal") << int(Qt::Key_Shift) << "MatConcat" << true;
    QTest::newRow("control alone keeps the proposal")
        << int(Qt::Key_Control) << "MatConcat" << true;
}

// Runs once per row of the _data slot, with a fresh editor each time.
void CompletingMultiLineEditTest::otherKeysDropTheProposal()
{
    QFETCH(int, key);
    QFETCH(QString, result);
    QFETCH(bool, marked);
    CompletingMultiLineEdit e;
    setUpEditor(e, {"MatConcat"});
    QTest::keyClicks(&e, "Mat");
    QTest::keyClick(&e, Qt::Key(key));
    QCOMPARE(e.text(), result);
    QCOMPARE(e.hasMarkedText(), marked);
}

void CompletingMultiLineEditTest::explicitRequestWithEmptyPrefix()
{
    CompletingMultiLineEdit e;
    setUpEditor(e, {"beta", "alpha", "gamma"});
    e.setAutoCompleting(false);
    // With no prefix, every word is a candidate: alpha, beta, gamma. Up enters from the end, so
    // gamma comes first and is marked whole. While a proposal stands, the plain arrow keys cycle
    // without Ctrl.
    QTest::keyClick(&e, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(e.text(), QString("gamma"));
    QCOMPARE(e.markedText(), QString("gamma"));
    QTest::keyClick(&e, Qt::Key_Up);
    QCOMPARE(e.text(), QString("beta"));
    QTest::keyClick(&e, Qt::Key_Down);
    QCOMPARE(e.text(), QString("gamma"));
}

void CompletingMultiLineEditTest::mousePressDropsTheProposal()
{
    CompletingMultiLineEdit e;
    e.resize(300, 100);
    e.show();
    // The window has to be on screen before mouse events are sent to it.
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    setUpEditor(e, {"MatConcat"});
    QTest::keyClicks(&e, "Mat");
    QCOMPARE(e.text(), QString("MatConcat"));
    // Created after the typing, so that only changes caused by the clicks are counted.
    QSignalSpy changed(&e, &QtMultiLineEdit::textChanged);
    QTest::mouseClick(&e, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(e.text(), QString("Mat"));
    QCOMPARE(cursorText(e), QString("0,0"));
    QCOMPARE(changed.count(), 1);       // the proposal's removal is a change of the text
    // With no proposal left, neither another click nor leaving completion mode may report a
    // change.
    QTest::mouseClick(&e, Qt::LeftButton, {}, QPoint(5, 5));
    e.leaveCompletionMode();
    QCOMPARE(changed.count(), 1);
}

void CompletingMultiLineEditTest::availabilitySignals()
{
    CompletingMultiLineEdit e;
    QSignalSpy save(&e, &CompletingMultiLineEdit::saveAvailable);
    QSignalSpy moved(&e, &CompletingMultiLineEdit::cursorPositionChanged);
    QTest::keyClick(&e, Qt::Key_A);
    QTest::keyClick(&e, Qt::Key_B);
    // The signal reports a change of availability, not each edit: the second key finds saving
    // already available.
    QCOMPARE(save.count(), 1);
    QCOMPARE(save.first().at(1).toBool(), true);
    QVERIFY(e.canSave() && e.canUndo() && !e.canRedo());
    QCOMPARE(moved.count(), 2);
    QTest::keyClick(&e, Qt::Key_Right);         // at the end: the position stays
    QCOMPARE(moved.count(), 2);
    e.undo();
    // Both typed characters form one undo step, so a single undo leaves nothing more to undo.
    QVERIFY(e.canRedo() && !e.canUndo());
    e.redo();
    e.selectAll();
    QVERIFY(e.canCopy());
    e.setModifiedAndUpdateSave(false);
    // Only the switch to unavailable has been added, so undo and redo sent no signal. Clearing the
    // flag again below sends none either.
    QCOMPARE(save.count(), 2);
    QVERIFY(!e.canSave());
    e.setModifiedAndUpdateSave(false);
    QCOMPARE(save.count(), 2);
}

// Supplies the main function, which creates the application object that widgets need and runs the
// private slots. The .moc include after it is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(CompletingMultiLineEditTest)
#include "completingmultilineedit_test.moc"
