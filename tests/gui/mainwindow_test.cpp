// Tests of the main window's commands: the states of menu items and tool buttons, the
// caption and status fields, restoring the layout, the settings commands, the arguments.
#include "gui/documents/interactivedocument.h"
#include "gui/documents/vemrainput.h"
#include "gui/mainwindow/applicationwindow.h"
#include "gui/preferencesdialog.h"
#include "gui_fixture.h"
#include "scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

/* What the application object left of the command line main was given. */
static QStringList remainingArguments;

/* Answers the font dialog; uninstalls itself when a failed test leaves it installed. */
struct FontPrompter : ScriptedPrompter {
    ~FontPrompter() override
    {
        // A failing QCOMPARE or QVERIFY returns from the test function at once, so an
        // install(nullptr) further down is never reached and this destructor does the work while
        // the locals are destroyed. The comparison keeps it from taking down another prompter that
        // was installed meanwhile.
        if (Prompter::current() == this) Prompter::install(nullptr);
    }
    // Handed back even when accept is false. A test can therefore offer a font that differs from
    // the current one and show that the flag decides, not the returned value.
    QFont answer;
    bool accept = true;
    // The font the latest dialog started from. It keeps its value between calls, so read it after
    // the trigger() it belongs to.
    QFont asked;
    QFont font(bool *ok, const QFont &initial, QWidget *) override
    {
        // Recorded before the answer is given, so a cancelled dialog leaves its starting font here
        // too.
        asked = initial;
        *ok = accept;
        return answer;
    }
};

// Qt Test runs the private slots one after another on a single object, so work and files are
// shared by all tests, while each test makes its own windows. Process-wide state carries over from
// test to test as well: the environment variables, the clipboard, the default tab stop and
// globalOutputWindow, which the tests use only after makeWindow().
class MainWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir work;
    // Numbers the property files and also the documents that untouchedDocumentHasNothingToUndo()
    // writes. It is never reset, so no window starts from a property file that another test has
    // used.
    int files = 0;

    /* A window on a property file of the given contents (none: no file). */
    std::unique_ptr<ApplicationWindow> makeWindow(const QByteArray &contents = QByteArray())
    {
        // The counter is raised first, so the first window gets "properties1". The path is new
        // even when no file is written to it.
        QString path = work.filePath(QStringLiteral("properties%1").arg(++files));
        // The test is for null, not for empty: the default argument means that no file exists,
        // while a non-null empty array would still write a file holding the group header alone.
        if (!contents.isNull()) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // Callers pass bare key=value lines. The group header is put in front here, so a
            // test's contents must not bring their own.
            file.write("[Application properties]\n" + contents + "\n");
        }
        // Has to be set before the window is constructed, or the constructor would still see the
        // path of the previous window. The value stays in the environment until the next call
        // replaces it.
        qputenv("VEMRA_GUI_PROPERTIES", path.toLocal8Bit());
        return std::make_unique<ApplicationWindow>(QDir(work.path()));
    }
    static VemraInput *inputOf(ApplicationWindow *window)
    {
        // Looked up by object name as well as by type, so renaming the object breaks every test
        // that works with documents. The result is null when there is no match.
        return window->findChild<VemraInput *>(QStringLiteral("Input Class"));
    }
    static QSplitter *splitterOf(ApplicationWindow *window)
    {
        return qobject_cast<QSplitter *>(window->centralWidget());
    }
    static QToolButton *button(ApplicationWindow *window, const char *name)
    {
        // Returns null for an unknown name. itemsAndButtonsBeforeTheFirstTabChange() checks the
        // names it uses before it looks through the pointers.
        return window->findChild<QToolButton *>(QString::fromLatin1(name));
    }
    /* The permanent fields that are shown, left to right, after the message area. */
    static QStringList fields(ApplicationWindow *window)
    {
        QStringList texts;
        // Direct children only, so that labels inside the nested message bar are left out. The
        // filter is isHidden() and not isVisible(), because isVisible() is false for every child
        // of a window that has not been shown, and many tests never show theirs.
        for (QLabel *label : window->statusBar()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            if (!label->isHidden()) texts.append(label->text());
        return texts;
    }
    static QString message(ApplicationWindow *window)
    {
        // Messages appear in a second status bar nested inside the window's own, so asking
        // window->statusBar() itself for the current message would miss them. Without a nested bar
        // the result is a null string.
        for (QStatusBar *bar : window->statusBar()->findChildren<QStatusBar *>())
            if (bar != window->statusBar()) return bar->currentMessage();
        return QString();
    }

private slots:
    // Qt Test calls this slot before the others, and a failure here keeps the rest from running.
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // The directory stays without a wordlist.txt. wordCompletionDialog() depends on that,
        // since it counts the warnings about the missing file and compares the path in them.
        QVERIFY(QDir(work.path()).mkpath("packages"));
        qputenv("VEMRA_PACKAGES", work.filePath("packages").toLocal8Bit());
    }

    // The six items start disabled and their buttons enabled; the first tab change brings
    // each pair into step, both ways.
    void itemsAndButtonsBeforeTheFirstTabChange()
    {
        auto window = makeWindow();
        // The order matters: texts below is matched to this list by index.
        const QList<QPair<QAction *, const char *>> pairs = {
            {window->closeItemId, "close file"}, {window->saveItemId, "save file"},
            {window->undoItemId, "undo last operation"}, {window->redoItemId, "redo last operation"},
            {window->cutItemId, "cut"}, {window->copyItemId, "copy"}};
        const QStringList texts = {"&Close", "&Save", "&Undo", "&Redo", "C&ut", "&Copy"};
        for (int i = 0; i < pairs.size(); i++) {
            QCOMPARE(pairs[i].first->text(), texts[i]);
            // Items off and buttons on is the expected starting state, odd as the mismatch looks.
            // Bringing the two into step at construction would make this loop fail.
            QVERIFY2(!pairs[i].first->isEnabled(), pairs[i].second);
            // Checked for null first, because the next line dereferences the same lookup.
            QVERIFY2(button(window.get(), pairs[i].second), pairs[i].second);
            QVERIFY2(button(window.get(), pairs[i].second)->isEnabled(), pairs[i].second);
        }
        VemraInput *input = inputOf(window.get());
        // Making a document switches to its tab, which is the first tab change. Here the pair
        // meets at enabled: the Close item is turned on to join its button.
        VemraDocument *doc = input->createDocument();
        QVERIFY(window->closeItemId->isEnabled());
        QVERIFY(button(window.get(), "close file")->isEnabled());
        // Index 0 is the interactive page. Here the pairs meet at disabled: the buttons that
        // started enabled must go off, Close among them.
        input->setCurrentIndex(0);
        for (const auto &[item, name] : pairs) {
            QVERIFY2(!item->isEnabled(), name);
            QVERIFY2(!button(window.get(), name)->isEnabled(), name);
        }
        input->setCurrentWidget(doc);
        // One typed character is enough to give the document something to undo and something to
        // save.
        QTest::keyClicks(doc, QStringLiteral("x"));
        QVERIFY(window->undoItemId->isEnabled());
        QVERIFY(button(window.get(), "undo last operation")->isEnabled());
        QVERIFY(window->saveItemId->isEnabled());
        QVERIFY(window->saveAsItemId->isEnabled());
    }

    // Accelerators are the toolkit's key sequences; "&Copy" has Ctrl+C alone.
    void accelerators()
    {
        auto window = makeWindow();
        const QList<QPair<QAction *, QKeySequence>> keys = {
            {window->newItemId, QKeySequence(Qt::CTRL | Qt::Key_N)},
            {window->copyItemId, QKeySequence(Qt::CTRL | Qt::Key_C)},
            {window->pasteItemId, QKeySequence(Qt::CTRL | Qt::Key_V)},
            {window->executeItemId, QKeySequence(Qt::CTRL | Qt::Key_Return)},
            {window->interruptItemId, QKeySequence(Qt::ALT | Qt::Key_Pause)},
            {window->previousPageItemId, QKeySequence(Qt::ALT | Qt::Key_Left)},
            {window->deleteHistoryPageItemId, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
            {window->clearOutputItemId, QKeySequence(Qt::ALT | Qt::Key_Delete)},
            {window->autoCompletingItemId, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
            {window->saveAsItemId, QKeySequence()}};
        for (const auto &[item, key] : keys) {
            // The count matters as much as the key. The toolkit's standard copy binding can carry
            // Ctrl+Insert as an alternative, which would collide with the auto-completion item's
            // key, and Qt does not simply trigger an item whose shortcut is ambiguous. Save as,
            // with an empty sequence, must have no shortcut at all.
            QCOMPARE(item->shortcuts().size(), key.isEmpty() ? 0 : 1);
            QCOMPARE(item->shortcut(), key);
        }
        QStringList menus;
        for (QAction *entry : window->menuBar()->actions())
            menus.append(entry->isSeparator() ? QStringLiteral("|") : entry->text());
        // The extra parentheses keep the preprocessor from taking the commas inside the braces as
        // separators of macro arguments. The same form is used further down.
        QCOMPARE(menus, (QStringList{"&File", "&Edit", "&Vemra", "&Settings", "|", "&Help"}));
    }

    // A clipboard without text disables both paste commands; an empty text enables both.
    void pasteFollowsTheClipboard()
    {
        auto window = makeWindow();
        QClipboard *clipboard = QApplication::clipboard();
        clipboard->clear();
        // Polled, because the clipboard's change notice may arrive through the event loop. Once
        // the item has followed, the button is expected to be in the same state without further
        // waiting.
        QTRY_VERIFY(!window->pasteItemId->isEnabled());
        QVERIFY(!window->pasteButton->isEnabled());
        QCOMPARE(window->pasteButton, button(window.get(), "paste"));
        // An empty string that is not null: the clipboard then holds a text of length zero, which
        // counts as text.
        clipboard->setText(QString(""));
        QTRY_VERIFY(window->pasteItemId->isEnabled());
        QVERIFY(window->pasteButton->isEnabled());
        clipboard->clear();
        QTRY_VERIFY(!window->pasteButton->isEnabled());
        // The clipboard is still empty at this point, so this window must get its state from the
        // clipboard's contents at construction and not from a change notice.
        auto again = makeWindow();   /* and from the start */
        QVERIFY(!again->pasteItemId->isEnabled());
        QVERIFY(!again->pasteButton->isEnabled());
    }

    // The indenting field and item come only with a value for "autoIndentation".
    void statusFields_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("fields");
        // The first field is the cursor position, empty until a position has been shown. A fifth
        // field appears in the last row only.
        QTest::newRow("absent") << QByteArray("fontName=Courier\n")
                                << QStringList{"", "HI: 1", "WW: Normal", "AC: Off"};
        // A key that is present with an empty value is treated like an absent key, not like 0.
        QTest::newRow("empty") << QByteArray("autoIndentation=\n")
                               << QStringList{"", "HI: 1", "WW: Normal", "AC: Off"};
        QTest::newRow("0") << QByteArray("autoIndentation=0\n")
                           << QStringList{"", "HI: 1", "WW: Normal", "AC: Off", "AI: Off"};
    }
    void statusFields()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, fields);
        auto window = makeWindow(contents);
        // The fetched variable hides the static function of the same name, hence this->.
        QCOMPARE(this->fields(window.get()), fields);
        // Five fields mean that the indenting field is there. The item pointer and the menu entry
        // must agree with it, so for the first two rows the pointer is null and must not be used.
        QCOMPARE(window->autoIndentingItemId != nullptr, fields.size() == 5);
        QStringList settings;
        for (QAction *item : window->settingsMenu->actions()) settings.append(item->text());
        QCOMPARE(settings.contains("Auto&indenting"), fields.size() == 5);
        if (window->autoIndentingItemId) {
            // The one row that gets here starts at 0, so a single trigger must give 1 and "AI:
            // On".
            window->autoIndentingItemId->trigger();
            QCOMPARE(window->applicationProperty("autoIndentation"), QStringLiteral("1"));
            QCOMPARE(this->fields(window.get()).last(), QStringLiteral("AI: On"));
        } else {
            // For the row with the empty value too, the property must read as null and not as an
            // empty string.
            QVERIFY(window->applicationProperty("autoIndentation").isNull());
        }
        window->showCursorPosition(9, 79);
        QCOMPARE(this->fields(window.get()).first(), QStringLiteral("Line: 10 Col: 80"));
    }

    void aboutFromTheHelpMenu()
    {
        auto window = makeWindow();
        struct : Prompter {
            QString caption, text;
            QSize icon;
            // Answers in place of the real box, so that no modal loop waits for a user. The values
            // are copied here, while the box is known to exist.
            int exec(QMessageBox *box) override
            {
                caption = box->windowTitle();
                text = box->text();
                icon = box->iconPixmap().size();
                return QMessageBox::Ok;
            }
        } prompter;
        Prompter::install(&prompter);
        // Help is the last entry of the menu bar, after the separator, and About is the last entry
        // of its menu.
        QMenu *help = window->menuBar()->actions().last()->menu();
        QVERIFY(help);
        help->actions().last()->trigger();
        // Taken down before the comparisons: a failing one returns from the test, and the local
        // prompter ends with it.
        Prompter::install(nullptr);
        QCOMPARE(help->actions().last()->text(), QStringLiteral("&About XVemra..."));
        QCOMPARE(prompter.caption, QStringLiteral("XVemra 4.3"));
        QVERIFY(prompter.text.startsWith("Interface version 1.0 by\n"));
        QCOMPARE(prompter.icon, QSize(32, 32));
    }

    // F1 shows one help window and raises it again; "Select all" selects the text of the
    // editor with the focus only; the buttons carry their what's-this texts.
    void helpSelectAllAndWhatsThis()
    {
        auto window = makeWindow();
        QMenu *help = window->menuBar()->actions().last()->menu();
        QAction *contents = help->actions().first();
        QCOMPARE(contents->text(), QStringLiteral("&Contents"));
        QCOMPARE(contents->shortcut(), QKeySequence(Qt::Key_F1));
        contents->trigger();
        // The second trigger must raise the window that is already there. A second viewer would
        // make the count below 2.
        contents->trigger();
        QList<QWidget *> helps;
        // The viewer has no parent, so it cannot be found through the main window. The search goes
        // over all top-level widgets and counts the visible ones.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("help viewer") && top->isVisible()) helps.append(top);
        QCOMPARE(helps.size(), 1);
        QVERIFY(!helps[0]->parentWidget());

        window->show();
        // Keyboard focus belongs to the active window, so setFocus() shows up in
        // QApplication::focusWidget() only once this window is active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        globalOutputWindow->setText(QStringLiteral("one\ntwo"));
        globalOutputWindow->setFocus();
        // The cast gives both sides the same type, which the comparison template requires.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(globalOutputWindow));
        window->selectAllItemId->trigger();
        QVERIFY(globalOutputWindow->hasMarkedText());
        QCOMPARE(globalOutputWindow->markedText(), QStringLiteral("one\ntwo"));

        QCOMPARE(button(window.get(), "paste")->whatsThis(), QStringLiteral("Paste selected text"));
        QCOMPARE(window->saveAsItemId->whatsThis(), window->saveItemId->whatsThis());
    }

    // The word-completion dialog lists the last reload and reaches the window's slots; each
    // reload without wordlist.txt warns once.
    void wordCompletionDialog()
    {
        auto window = makeWindow();
        // trigger() has to return with the dialog still open, since the steps below work on its
        // list. A dialog with a blocking loop of its own would stop the test here.
        window->wordCompletionItemId->trigger();
        auto *dialog = window->findChild<PreferencesDialog *>();
        QVERIFY(dialog);
        auto *list = dialog->findChild<QTreeWidget *>();
        QCOMPARE(list->topLevelItemCount(), 0);
        // Static because the message handler is a plain function pointer: its lambda may capture
        // nothing, yet can still reach a static. Cleared because a static outlives a single run of
        // the test.
        static QStringList warnings;
        warnings.clear();
        QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { warnings.append(text); });
        // Fetches the item anew on each call, because a reload may replace the rows. It needs at
        // least one row, which the count check after the first signal establishes.
        auto row = [list] {
            QTreeWidgetItem *item = list->topLevelItem(0);
            return QStringList{item->text(0), item->text(1), item->text(2)};
        };
        // The signals are emitted from outside in the dialog's place. The results are compared
        // right after each one, so the reload has to finish before emit returns.
        emit dialog->unloadCompletionFiles(QStringList{"/nope"});
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(row(), (QStringList{"/nope", "False", "Not loaded"}));
        // Unloading kept the file listed as not wanted. Loading turns its mark to True and reports
        // that no such file exists, and removing then drops the row.
        emit dialog->loadCompletionFiles(QStringList{"/nope"});
        QCOMPARE(row(), (QStringList{"/nope", "True", "Not found"}));
        emit dialog->removeCompletionFiles(QStringList{"/nope"});
        QCOMPARE(list->topLevelItemCount(), 0);
        qInstallMessageHandler(previous);
        // One warning for each of the three signals, unload, load and remove. A reload that ran
        // twice or was left out would change the count.
        QCOMPARE(warnings.size(), 3);
        QCOMPARE(warnings[0], "Could not load global word file \"" + work.filePath("packages")
                                  + "/wordlist.txt\"!");
        dialog->close();
    }

    // The caption for a null name, an empty one and a file; Execute and Interrupt alternate
    // while a set runs, button and item alike.
    void captionAndExecutionState()
    {
        auto window = makeWindow();
        VemraInput *input = inputOf(window.get());
        input->createDocument();
        QCOMPARE(window->windowTitle(), QStringLiteral("XVemra 4.3: New Document"));
        // Calls the slot by name through the meta-object system. If the name no longer matched,
        // nothing would be called and the caption would stay at "New Document", which the next
        // comparison catches. The argument is empty but not null, and that alone separates the two
        // captions.
        QMetaObject::invokeMethod(window.get(), "documentSelected", Qt::DirectConnection,
                                  Q_ARG(QString, QStringLiteral("")));
        QCOMPARE(window->windowTitle(), QStringLiteral("XVemra 4.3: "));
        input->setCurrentIndex(0);
        QCOMPARE(window->windowTitle(), QStringLiteral("XVemra 4.3: Interactive Document"));

        startEngine(globalOutputWindow);
        QToolButton *execute = button(window.get(), "execute current command set");
        QToolButton *interrupt = button(window.get(), "interrupt current computation");
        QVERIFY(execute->isEnabled() && window->executeItemId->isEnabled());
        QVERIFY(!interrupt->isEnabled() && !window->interruptItemId->isEnabled());
        // This loop never ends by itself, so the running state holds still for the checks until
        // the interrupt arrives.
        globalOutputWindow->execInput(QStringLiteral("While True Do EndWhile;"));
        QVERIFY(globalOutputWindow->isExecuting());
        QVERIFY(!execute->isEnabled() && !window->executeItemId->isEnabled());
        QVERIFY(interrupt->isEnabled() && window->interruptItemId->isEnabled());
        QTest::mouseClick(interrupt, Qt::LeftButton);
        // Read directly after the click, before waitUntilIdle() lets the computation end and other
        // messages take its place.
        QCOMPARE(message(window.get()), QStringLiteral("Calculation in progress ... interruption pending!"));
        QVERIFY(waitUntilIdle(globalOutputWindow));
        QVERIFY(execute->isEnabled() && window->executeItemId->isEnabled());
        QVERIFY(!interrupt->isEnabled() && !window->interruptItemId->isEnabled());
        window->interruptItemId->trigger();   /* nothing runs: no message */
        QVERIFY(message(window.get()) != QStringLiteral("Calculation in progress ... interruption pending!"));
    }

    // Toolkit options are the application's; the other arguments open in order.
    void commandLineArguments()
    {
        // main() passes "-style fusion" in front of these two names. QApplication removes the
        // option together with its value, so neither may show up here.
        QCOMPARE(remainingArguments, (QStringList{"a.vem", "missing.vem"}));
        QString old = QDir::currentPath();
        // The arguments are relative names, so the current directory must be the one that gets
        // a.vem and has no missing.vem. The old directory is put back before the comparisons, so
        // that a failing one does not leave later tests in the temporary directory.
        QVERIFY(QDir::setCurrent(work.path()));
        QFile file("a.vem");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1 + 1;\n");
        // Closed before the window loads it, so that the buffered text has reached the disk.
        file.close();
        auto window = makeWindow();
        for (const QString &argument : remainingArguments) window->loadFile(argument);
        QDir::setCurrent(old);
        VemraInput *input = inputOf(window.get());
        // The interactive page and a.vem. The file that cannot be opened adds no tab and leaves
        // only its message, which is still shown because it was the last argument.
        QCOMPARE(input->count(), 2);
        QCOMPARE(input->tabText(0), QStringLiteral("Interactive (&0)"));
        QCOMPARE(input->tabText(1), QStringLiteral("a.vem (&1)"));
        QCOMPARE(message(window.get()), QStringLiteral("Can't open file missing.vem"));
    }

    // Values that are out of range or do not convert, and the toolbar's old dock numbers.
    void restore()
    {
        // The tab stop is a static shared by all windows. Starting from 8 shows below that
        // tabWidth=0 is ignored: the value must still be 8, neither 0 nor a default put in its
        // place.
        QtMultiLineEdit::setDefaultTabStop(8);   /* earlier windows set the default of 4 */
        auto window = makeWindow("windowWidth=3000\nwindowHeight=2000\nfontSize=abc\n"
                                 "wordWrap=fixed\ntabWidth=0\nfileToolbarDock=3\n");
        // The expected sizes rest on a screen of 800 by 800. On another screen the test stops here
        // instead of failing at the window's size.
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(800, 800));
        // Both stored dimensions exceed the screen and each is cut to it: 3000 to 800 and 2000 to
        // 800.
        QCOMPARE(window->size(), QSize(800, 800));
        QCOMPARE(globalOutputWindow->font().pointSize(), 12);
        // The replacement is also stored in the property, so code that reads it later gets 12 and
        // not "abc".
        QCOMPARE(window->applicationProperty("fontSize"), QStringLiteral("12"));
        // The value is case-sensitive: "Fixed" is the spelling the program stores, and "fixed"
        // counts as unknown. An unknown value gives None, whereas a missing key gives Normal, as
        // statusFields() shows.
        QVERIFY(fields(window.get()).contains("WW: None"));
        QCOMPARE(window->applicationProperty("wordWrap"), QStringLiteral("None"));
        QVERIFY(window->noWordWrapItemId->isChecked());
        QCOMPARE(QtMultiLineEdit::defaultTabStop(), 8);
        auto *file = window->findChild<QToolBar *>(QStringLiteral("file operations"));
        auto *vemra = window->findChild<QToolBar *>(QStringLiteral("Vemra operations"));
        // The stored numbers are not Qt's area values. The tests pin 3 to the bottom, 4 to the
        // right and 5 to the left. A missing key, or a number outside the range such as 9, puts
        // the toolbar at the top.
        QCOMPARE(window->toolBarArea(file), Qt::BottomToolBarArea);
        QCOMPARE(window->toolBarArea(vemra), Qt::TopToolBarArea);

        // Made after the checks on globalOutputWindow, which belong to the first window. Its valid
        // tabWidth replaces the shared tab stop.
        auto other = makeWindow("tabWidth=3\nfileToolbarDock=9\nvemraToolbarDock=5\n");
        QCOMPARE(QtMultiLineEdit::defaultTabStop(), 3);
        file = other->findChild<QToolBar *>(QStringLiteral("file operations"));
        vemra = other->findChild<QToolBar *>(QStringLiteral("Vemra operations"));
        QCOMPARE(other->toolBarArea(file), Qt::TopToolBarArea);
        QCOMPARE(other->toolBarArea(vemra), Qt::LeftToolBarArea);
    }

    // The output pane below the documents with the stored division of 1:3.
    void restoreOutputAtTheBottom()
    {
        auto window = makeWindow("outputWindowPosition=bottom\ntopSize=100\nbottomSize=300\n");
        QSplitter *splitter = splitterOf(window.get());
        // Widget 0 of the splitter is the upper one, so the documents come first when the output
        // is at the bottom.
        QCOMPARE(splitter->widget(0), inputOf(window.get()));
        QCOMPARE(splitter->widget(1), globalOutputWindow);
        QVERIFY(window->outputOnBottomItemId->isChecked());
        QVERIFY(!window->outputOnTopItemId->isChecked());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The sizes mean something only after the layout has run, which is why the window is shown
        // and exposed first.
        QList<int> sizes = splitter->sizes();
        // The stored 100 and 300 are a proportion, not pixels. A few pixels are allowed for
        // rounding: 198 and 591 differ from 1:3 by 591 - 594 = -3 and pass.
        QVERIFY2(qAbs(sizes[1] - 3 * sizes[0]) <= 4, qPrintable(QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1])));
        // The output pane cannot be collapsed or pushed below 60 pixels.
        QVERIFY(!splitter->isCollapsible(1));
        // Asks for a height of 0. As the pane cannot collapse, the splitter must give it at least
        // its minimum height instead.
        splitter->setSizes({400, 0});
        QVERIFY(splitter->sizes()[1] >= 60);
    }

    // The toolbars' places are written back in the old numbers and read again.
    void toolbarPlacesRoundTrip()
    {
        // Both toolbars go to the right edge. The indexes put the Vemra toolbar first and the file
        // toolbar second, and the newline flag starts a new row before the file toolbar.
        auto window = makeWindow("fileToolbarDock=4\nvemraToolbarDock=4\nfileToolbarIndex=1\n"
                                 "vemraToolbarIndex=0\nfileToolbarNewline=1\n");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *file = window->findChild<QToolBar *>(QStringLiteral("file operations"));
        QCOMPARE(window->toolBarArea(file), Qt::RightToolBarArea);
        QVERIFY(window->toolBarBreak(file));
        // Set before close(), which has to succeed here with nobody to answer a question.
        window->setApplicationProperty("showInteractiveDocumentCloseWarning", "0");
        // The unique_ptr owns the window. Deletion on close would destroy it a second time at the
        // end of the test, and the properties are still read from it after closing.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(window->close());
        QCOMPARE(window->applicationProperty("fileToolbarDock"), QStringLiteral("4"));
        QCOMPARE(window->applicationProperty("fileToolbarIndex"), QStringLiteral("1"));
        QCOMPARE(window->applicationProperty("fileToolbarNewline"), QStringLiteral("1"));
        QCOMPARE(window->applicationProperty("vemraToolbarIndex"), QStringLiteral("0"));
        // This key and the extra offset below were not among the contents given, so their values
        // come from the program itself.
        QCOMPARE(window->applicationProperty("vemraToolbarNewline"), QStringLiteral("0"));
        QCOMPARE(window->applicationProperty("fileToolbarExtraOffset"), QStringLiteral("-1"));
    }

    // The settings commands: check marks, keys, status fields and what the widgets do.
    void settingsCommands()
    {
        auto window = makeWindow();
        window->fixedWordWrapItemId->trigger();
        window->fixedWordWrapItemId->trigger();   /* again: the same state */
        QVERIFY(window->fixedWordWrapItemId->isChecked());
        QVERIFY(!window->noWordWrapItemId->isChecked());
        QVERIFY(!window->normalWordWrapItemId->isChecked());
        QCOMPARE(window->applicationProperty("wordWrap"), QStringLiteral("Fixed"));
        QVERIFY(fields(window.get()).contains("WW: Fixed"));
        globalOutputWindow->setText(QString(81, QLatin1Char('x')));
        // The 81 characters contain no space, so the fixed mode must break inside a word. Two
        // lines also mean that the wrap column lies between 41 and 80.
        QCOMPARE(globalOutputWindow->numLines(), 2);

        QSplitter *splitter = splitterOf(window.get());
        window->outputOnBottomItemId->trigger();
        QCOMPARE(splitter->widget(1), globalOutputWindow);
        QCOMPARE(window->applicationProperty("outputWindowPosition"), QStringLiteral("bottom"));
        QVERIFY(window->outputOnBottomItemId->isChecked() && !window->outputOnTopItemId->isChecked());
        window->outputOnTopItemId->trigger();
        QCOMPARE(splitter->widget(0), globalOutputWindow);
        QCOMPARE(window->applicationProperty("outputWindowPosition"), QStringLiteral("top"));

        window->autoCompletingItemId->trigger();
        QCOMPARE(window->applicationProperty("autoCompletion"), QStringLiteral("1"));
        QVERIFY(fields(window.get()).contains("AC: On"));
        window->autoCompletingItemId->trigger();
        QCOMPARE(window->applicationProperty("autoCompletion"), QStringLiteral("0"));
        QVERIFY(fields(window.get()).contains("AC: Off"));
        // Ctrl+Insert in a document toggles once.
        window->show();
        // Shortcuts are delivered in the active window, so the key press below needs it active and
        // the document focused.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        InteractiveDocument *doc = inputOf(window.get())->interactive;
        doc->setFocus();
        QTest::keyClick(doc, Qt::Key_Insert, Qt::ControlModifier);
        // Auto-completion was left at 0 above. If the document and the menu item both acted on the
        // key, two toggles would bring it back to 0, so the value 1 shows that exactly one of them
        // did.
        QCOMPARE(window->applicationProperty("autoCompletion"), QStringLiteral("1"));
        QVERIFY(window->autoCompletingItemId->isChecked());
    }

    // A cancelled font dialog changes nothing; an accepted one reaches every editor.
    void fontCommand()
    {
        auto window = makeWindow("fontName=Courier\nfontSize=abc\n");
        VemraInput *input = inputOf(window.get());
        // Made before the font changes, while the document called after is made later. Together
        // they show that the font reaches open editors and is also the one new editors start with.
        VemraDocument *before = input->createDocument();
        FontPrompter prompter;
        Prompter::install(&prompter);
        prompter.accept = false;
        // Differs from the current 12 points, so acting on the cancelled answer would be noticed.
        prompter.answer = QFont(QStringLiteral("Courier"), 14);
        window->selectFontItemId->trigger();
        // The dialog starts from the corrected size, not from the stored "abc".
        QCOMPARE(prompter.asked.pointSize(), 12);
        QCOMPARE(window->applicationProperty("fontSize"), QStringLiteral("12"));
        QCOMPARE(globalOutputWindow->font().pointSize(), 12);
        prompter.accept = true;
        window->selectFontItemId->trigger();
        Prompter::install(nullptr);
        QCOMPARE(window->applicationProperty("fontName"), QStringLiteral("Courier"));
        QCOMPARE(window->applicationProperty("fontSize"), QStringLiteral("14"));
        VemraDocument *after = input->createDocument();
        for (QWidget *editor : QList<QWidget *>{globalOutputWindow, input->interactive, before, after})
            QCOMPARE(editor->font().pointSize(), 14);
    }

    // A stored family that is not installed: the dialog starts from the family the panes
    // show in its place; a new size alone keeps the stored name and the panes' family, and
    // only another family replaces the stored name.
    void fontDialogForAMissingFamily()
    {
        const QString missing = QStringLiteral("NoSuchFamily");
        QVERIFY(!QFontDatabase::hasFamily(missing));
        auto window = makeWindow("fontName=NoSuchFamily\nfontSize=12\n");
        VemraInput *input = inputOf(window.get());
        const QList<QWidget *> panes{globalOutputWindow, input->interactive};
        // QFontInfo gives the family really used for drawing. The font's own family() would just
        // return the name that was requested.
        const QString shown = QFontInfo(globalOutputWindow->font()).family();
        QVERIFY(QFontDatabase::hasFamily(shown));
        FontPrompter prompter;
        Prompter::install(&prompter);
        prompter.accept = false;
        window->selectFontItemId->trigger();
        QCOMPARE(prompter.asked.family(), shown);
        QCOMPARE(prompter.asked.pointSize(), 12);

        prompter.accept = true;
        // The answer carries the substitute family, just as a user who changes nothing but the
        // size would return it. The program must compare it with the family it offered, not with
        // the stored name, or the stored name would be overwritten.
        prompter.answer = prompter.asked;
        prompter.answer.setPointSize(15);
        window->selectFontItemId->trigger();
        QCOMPARE(window->applicationProperty("fontName"), missing);
        QCOMPARE(window->applicationProperty("fontSize"), QStringLiteral("15"));
        for (QWidget *pane : panes) {
            QCOMPARE(QFontInfo(pane->font()).family(), shown);
            QCOMPARE(pane->font().pointSize(), 15);
        }
        // The prompter still answers 15 points in the same family, so accepting once more changes
        // nothing.
        window->selectFontItemId->trigger();            // the next dialog starts the same way
        QCOMPARE(prompter.asked.family(), shown);
        QCOMPARE(prompter.asked.pointSize(), 15);

        // Any installed family other than the one shown will do. Private families are passed over.
        QString other;
        for (const QString &family : QFontDatabase::families())
            if (family != shown && !QFontDatabase::isPrivateFamily(family)) {
                other = family;
                break;
            }
        QVERIFY(!other.isEmpty());
        prompter.answer = QFont(other, 11);
        window->selectFontItemId->trigger();
        Prompter::install(nullptr);
        QCOMPARE(window->applicationProperty("fontName"), other);
        QCOMPARE(window->applicationProperty("fontSize"), QStringLiteral("11"));
        for (QWidget *pane : panes)
            QCOMPARE(QFontInfo(pane->font()).family(), other);
    }

    // A document that is just opened, made or shown has nothing to undo: Undo stays off, and
    // undoing anyway changes nothing and turns no Redo on; the first edit turns Undo on.
    void untouchedDocumentHasNothingToUndo()
    {
        // file and text select the way a case is prepared: a file is written and opened; text
        // without a file means a new document; neither means the interactive page, whose text is
        // then not compared with a fixed value.
        struct Case { const char *name, *file, *text; };
        // Opening a file drops its final line end, so "a\nb\n" shows as "a\nb". That step must not
        // count as an edit that can be undone.
        const Case cases[] = {
            {"opened file",        "a\nb\n", "a\nb"},
            {"opened empty file",  "",        ""},
            {"new document",       nullptr,   ""},
            {"interactive page",   nullptr,   nullptr},
        };
        for (const Case &c : cases) {
            // A new window for each case, so that the character typed at the end of one case
            // cannot affect the next.
            auto window = makeWindow();
            VemraInput *input = inputOf(window.get());
            CompletingMultiLineEdit *doc = input->interactive;
            if (c.file) {
                const QString path = work.filePath(QStringLiteral("opened%1.vem").arg(++files));
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(c.file);
                file.close();
                QVERIFY(window->loadFile(path));
                doc = input->currentDocument();
            } else if (c.text) {
                doc = input->createDocument();
            } else {
                // Buttons start enabled and fall into step only at the first tab change, so
                // without this detour the button checks below would fail for the interactive page.
                input->setCurrentWidget(input->createDocument());   /* a tab change to come back */
            }
            input->setCurrentWidget(doc);
            const QString text = doc->text();
            if (c.text) QCOMPARE(text, QString::fromUtf8(c.text));
            for (QAction *item : {window->undoItemId, window->redoItemId})
                QVERIFY2(!item->isEnabled(), c.name);
            for (const char *name : {"undo last operation", "redo last operation"})
                QVERIFY2(!button(window.get(), name)->isEnabled(), c.name);
            // Calls the editor directly and so gets past the disabled item. With nothing recorded,
            // undo() must not leave an entry that Redo could bring back.
            doc->undo();   /* as Ctrl+Z in the document does, whatever the items say */
            QCOMPARE(doc->text(), text);
            QVERIFY2(!window->redoItemId->isEnabled(), c.name);
            QVERIFY2(!button(window.get(), "redo last operation")->isEnabled(), c.name);
            QTest::keyClicks(doc, QStringLiteral("x"));
            QVERIFY2(window->undoItemId->isEnabled(), c.name);
        }
    }

    // Undo and Redo by their keys reach the menu items, not the document, and still the
    // status field shows where they left the cursor; a click on the item leaves it as it was.
    void cursorPositionAfterUndoAndRedoByKey()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        VemraInput *input = inputOf(window.get());
        // Computes the field's text from the editor itself. The editor counts from zero, hence the
        // + 1 on both numbers.
        auto shown = [&](VemraDocument *doc) {
            int line, col;
            doc->getCursorPosition(&line, &col);
            return QStringLiteral("Line: %1 Col: %2").arg(line + 1).arg(col + 1);
        };
        const QList<VemraDocument *> docs{input->interactive, input->createDocument()};
        for (VemraDocument *doc : docs) {
            const QByteArray name = doc == input->interactive ? "interactive " : "source ";
            input->setCurrentWidget(doc);
            doc->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(doc));
            // The input goes over two lines, so that undo and redo have a cursor to move.
            QTest::keyClicks(doc, QStringLiteral("Use Q[x,y]; F := x;"));
            QTest::keyClick(doc, Qt::Key_Return);
            QTest::keyClicks(doc, QStringLiteral("F^2;"));
            // Undo, redo, undo: the second undo leaves something for the Redo item after the loop.
            for (Qt::Key key : {Qt::Key_Z, Qt::Key_Y, Qt::Key_Z}) {
                const QString before = shown(doc);
                QCOMPARE(fields(window.get()).first(), before);
                QTest::keyClick(doc, key, Qt::ControlModifier);
                const QByteArray where = name + (key == Qt::Key_Z ? "Ctrl+Z" : "Ctrl+Y");
                // Without a real cursor movement the next check would also pass with a field that
                // was never updated.
                QVERIFY2(shown(doc) != before, where.constData());   /* the cursor moved */
                QVERIFY2(fields(window.get()).first() == shown(doc), where.constData());
            }
            const QString field = fields(window.get()).first();
            window->redoItemId->trigger();
            // The redo did move the cursor, so the field now shows the older position. The
            // comparison below pins exactly that difference between the menu item and the key.
            QVERIFY(shown(doc) != field);
            QCOMPARE(fields(window.get()).first(), field);
        }
    }

    // The dialog is handed the family's own upright style, whatever the family calls it: a
    // style the dialog's list lacks makes it preselect the list's first, which may be slanted.
    void fontDialogStartsUpright()
    {
        auto window = makeWindow("fontSize=12\n");
        FontPrompter prompter;
        // Every dialog is cancelled, so no answer is applied and each round depends on the
        // property set in the loop alone.
        prompter.accept = false;
        Prompter::install(&prompter);
        // Builds the font from the family and style name and asks for its slant. StyleNormal rules
        // out both italic and oblique, whatever the style is called.
        auto upright = [](const QString &family, const QString &style) {
            return QFontDatabase::font(family, style, 12).style() == QFont::StyleNormal;
        };
        int checked = 0;
        for (const QString &family : QFontDatabase::families()) {
            const QStringList styles = QFontDatabase::styles(family);
            // Passes over families that have no upright style at all, since none could be offered
            // for them, along with private and unavailable ones.
            if (!QFontDatabase::hasFamily(family) || QFontDatabase::isPrivateFamily(family)
                || std::none_of(styles.begin(), styles.end(),
                                [&](const QString &s) { return upright(family, s); }))
                continue;
            // The same window serves all families, so the font command has to read the property
            // each time it opens the dialog.
            window->setApplicationProperty(QStringLiteral("fontName"), family);
            window->selectFontItemId->trigger();
            const QString style = QFontDatabase::styleString(prompter.asked);
            const QByteArray where = (family + ": " + style).toUtf8();
            QCOMPARE(prompter.asked.family(), family);
            // The name must appear in the family's own list exactly as written there, because the
            // dialog finds its preselection by that name.
            QVERIFY2(styles.contains(style), where.constData());
            QVERIFY2(upright(family, style), where.constData());
            QCOMPARE(prompter.asked.pointSize(), 12);
            checked++;
        }
        // Guards against a run in which every family was passed over and nothing was checked.
        QVERIFY(checked > 0);
    }

    // The real dialog, accepted without a change, leaves every pane's font as it was, also
    // for a family whose list starts with a slanted style.
    void fontDialogAcceptedUnchanged()
    {
        QString family;
        // DejaVu Sans Mono is tried first, then every installed family. A candidate needs two or
        // more styles, none called "Normal" or "Regular", with a slanted one at the head of the
        // list, so that a failed match by name would end on the slanted style.
        for (const QString &candidate :
             QStringList{QStringLiteral("DejaVu Sans Mono")} + QFontDatabase::families()) {
            const QStringList styles = QFontDatabase::styles(candidate);
            if (!QFontDatabase::hasFamily(candidate) || QFontDatabase::isPrivateFamily(candidate)
                || styles.size() < 2
                || styles.contains(QStringLiteral("Normal")) || styles.contains(QStringLiteral("Regular"))
                || QFontDatabase::font(candidate, styles[0], 12).style() == QFont::StyleNormal)
                continue;
            family = candidate;
            break;
        }
        if (family.isEmpty()) QSKIP("no installed family lists a slanted style first");
        auto window = makeWindow("fontName=" + family.toUtf8() + "\nfontSize=12\n");
        VemraInput *input = inputOf(window.get());
        const QList<QWidget *> panes{globalOutputWindow, input->interactive, input->createDocument()};
        // Describes what each pane really draws with as family, size, slant and weight, for
        // example "DejaVu Sans Mono 12 0 400". The slant 0 is StyleNormal and 400 is the normal
        // weight.
        auto faces = [&] {
            QStringList out;
            for (QWidget *pane : panes) {
                const QFontInfo info(pane->font());
                out << QStringLiteral("%1 %2 %3 %4").arg(info.family()).arg(info.pointSize())
                           .arg(int(info.style())).arg(info.weight());
            }
            return out;
        };
        const QStringList before = faces();
        QVERIFY(before[0].endsWith(QStringLiteral(" 0 400")));
        QString preselected;
        QTimer poll;
        // No prompter is installed, so trigger() below blocks in the real dialog's event loop. The
        // timer keeps firing inside that loop and is the way to reach the dialog from here.
        connect(&poll, &QTimer::timeout, this, [&] {
            // Until the dialog is up there is no active modal widget of this type, and the timer
            // simply tries again at its next tick.
            if (auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget())) {
                // Stopped before accepting, so the dialog is handled once. The stopped timer also
                // serves as proof after trigger() that the dialog really appeared.
                poll.stop();
                preselected = QFontDatabase::styleString(dialog->currentFont());
                dialog->accept();
            }
        });
        // Has to start before the trigger, which does not return until the dialog is closed.
        poll.start(10);
        window->selectFontItemId->trigger();
        QVERIFY(!poll.isActive());
        QVERIFY2(QFontDatabase::font(family, preselected, 12).style() == QFont::StyleNormal,
                 qPrintable(family + ": " + preselected));
        QCOMPARE(faces(), before);
        QCOMPARE(window->applicationProperty("fontName"), family);
        QCOMPARE(window->applicationProperty("fontSize"), QStringLiteral("12"));
    }
};

/* The application object is made here, from a command line with a toolkit option. */
int main(int argc, char **argv)
{
    QByteArray program = argc > 0 ? QByteArray(argv[0]) : QByteArray("gui_mainwindow_test");
    // QApplication takes writable char pointers and needs the argument data for as long as it
    // exists. These arrays are therefore named locals, declared before the application object and
    // destroyed after it.
    QByteArray style("-style"), fusion("fusion"), a("a.vem"), missing("missing.vem");
    char *line[] = {program.data(), style.data(), fusion.data(), a.data(), missing.data(), nullptr};
    // Counts the entries without the closing null pointer. QApplication takes it by reference and
    // lowers it when it removes its own options.
    int count = 5;
    QApplication application(count, line);
    // Must come after the application object is made. By then "-style" and "fusion" are gone and
    // count has fallen from 5 to 3, so the loop picks up a.vem and missing.vem and skips the
    // program name.
    for (int i = 1; i < count; i++) remainingArguments.append(QString::fromLocal8Bit(line[i]));
    MainWindowTest test;
    // Qt Test gets the real command line, so its own options and test names still work. The line
    // made up above never reaches it.
    return QTest::qExec(&test, argc, argv);
}

#include "mainwindow_test.moc"
