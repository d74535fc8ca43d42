// The main window's commands: the toolbars "file operations" and "Vemra operations" and the
// menus "&File", "&Edit", "&Vemra", "&Settings" and "&Help".
#include "gui/mainwindow/applicationwindow.h"
#include "gui/mainwindow/windowicons.h"

#include "gui/documents/interactivedocument.h"
#include "gui/documents/vemrainput.h"
#include "gui/help/helpwindow.h"
#include "gui/menuitemenabler.h"
#include "gui/vemraoutput.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

// Builds the window's toolbars and menu bar and binds their commands to slots of the input, the
// interactive document, the output pane or the window itself. A command found in both places has
// two separate QActions, so neither follows the other: the same availability signal is connected
// once for the button and once for the menu item. makeToolbars and makeMenus connect to input,
// input->interactive and output at once, so these must exist before either runs. makeMenus also
// fills the item pointers that eventFilter and the slots of the settings menu compare against.
static const char whatsThisNew[] =
    "Create a new Vemra document.<br>You can also select <b>New</b> from the <b>File</b> menu.";
static const char whatsThisOpen[] =
    "Open an existing file.<br>You can also select <b>Open...</b> from the <b>File</b> menu.";
static const char whatsThisClose[] =
    "Close the current document. If the document contains unsaved changes you will be "
    "prompted if you want to save it.<br>You can also select <b>Close</b> from the <b>File</b> menu.";
// Shown for the Save button and for both the Save and the "Save as" menu items, so a change of
// wording must suit all three.
static const char whatsThisSave[] =
    "Save the current document. If it is untitled you will be prompted for a file name.<br>"
    "You can also select <b>Save</b> from the <b>File</b> menu.";
static const char whatsThisPrint[] =
    "Print the current document.<br>You can also select <b>Print</b> from the <b>File</b> menu.";
static const char whatsThisUndo[] = "Undo the last text operation";
static const char whatsThisRedo[] = "Redo the last text operation";
static const char whatsThisCut[] = "Cut selected text";
static const char whatsThisCopy[] = "Copy selected text";
static const char whatsThisPaste[] = "Paste selected text";
static const char whatsThisSelectAll[] =
    "Select all text from the text widget that has the focus.<b>If no text widget has the "
    "focus, no text is selected.";
static const char whatsThisPrevious[] = "Load the previous interactive page into the editor";
static const char whatsThisNext[] = "Load the next interactive page into the editor";
static const char whatsThisExecute[] = "Execute the current command set";
static const char whatsThisInterrupt[] = "Interrupt the current computation";
static const char whatsThisClearOutput[] = "Clear the output window";

/* A command of its own for a toolbar: its button carries the object name. */
template <typename Receiver, typename Slot>
static QAction *addButton(QToolBar *toolbar, const QIcon &icon, const char *label,
                          const char *name, Receiver *receiver, Slot slot, const char *whatsThis)
{
    // The toolbar is the action's parent and deletes it; callers keep the returned pointer only to
    // connect a signal to its enabled state.
    auto *action = new QAction(icon, QString::fromLatin1(label), toolbar);
    action->setWhatsThis(QString::fromLatin1(whatsThis));
    // The slot may take fewer arguments than triggered(bool) carries, so parameterless slots fit
    // and the checked flag is dropped. A disabled action does not emit triggered, so switching it
    // off is enough to block the command.
    QObject::connect(action, &QAction::triggered, receiver, slot);
    toolbar->addAction(action);
    // The toolbar creates the button inside addAction. Asked any earlier, widgetForAction would
    // return null and the next line would dereference it.
    QWidget *button = toolbar->widgetForAction(action);
    button->setObjectName(QString::fromLatin1(name));
    button->setWhatsThis(action->whatsThis());
    return action;
}

/* A menu item; an empty key sequence for none. */
template <typename Receiver, typename Slot>
static QAction *addItem(QMenu *menu, const QIcon *icon, const char *text, QKeySequence key,
                        Receiver *receiver, Slot slot)
{
    // An ampersand in the text marks the mnemonic: "&New" is reached with N while the menu is
    // open.
    auto *item = new QAction(QString::fromLatin1(text), menu);
    // Null means an item without a picture. setIcon takes a copy, so the caller's icon need not
    // outlive this call.
    if (icon) item->setIcon(*icon);
    // An empty sequence sets no key. Otherwise the key works throughout the window with the menu
    // closed. addButton gives its action for the same command no key, because Qt treats a key
    // shared by two active actions as ambiguous and triggers neither.
    item->setShortcut(key);
    QObject::connect(item, &QAction::triggered, receiver, slot);
    menu->addAction(item);
    return item;
}

// A new QAction is enabled, and only Previous and Next are given another start state here. The
// remaining buttons with a signal keep the enabled state until that signal first arrives.
void ApplicationWindow::makeToolbars(const Icons &icons)
{
    // The title labels the toolbar in the window's context menu, while the object name is what
    // findChild looks for; they are separate properties that happen to hold the same words.
    fileToolbar = new QToolBar(QStringLiteral("file operations"), this);
    fileToolbar->setObjectName(QStringLiteral("file operations"));
    addToolBar(Qt::TopToolBarArea, fileToolbar);
    // createDocument, load and save are overloaded. qOverload<>() picks the version without
    // parameters; a bare member pointer would leave the template unable to deduce Slot.
    addButton(fileToolbar, icons.newDocument, "New File", "new file", input,
              qOverload<>(&VemraInput::createDocument), whatsThisNew);
    addButton(fileToolbar, icons.openFile, "Open File", "open file", input,
              qOverload<>(&VemraInput::load), whatsThisOpen);
    // Despite its name, closeWindow closes the current document and not the main window, so this
    // button has nothing to do with quitting.
    QAction *close = addButton(fileToolbar, icons.closeDocument, "Close File", "close file", this,
                               &ApplicationWindow::closeWindow, whatsThisClose);
    // The signal's bool goes straight into setEnabled. The menu's Close item gets the same signal
    // through setCloseItemEnabled, which keeps the two in step.
    connect(input, &VemraInput::closeAvailable, close, &QAction::setEnabled);
    QAction *save = addButton(fileToolbar, icons.save, "Save File", "save file", input,
                              qOverload<>(&VemraInput::save), whatsThisSave);
    connect(input, &VemraInput::saveAvailable, save, &QAction::setEnabled);
    addButton(fileToolbar, icons.print, "Print File", "print file", this,
              &ApplicationWindow::print, whatsThisPrint);
    fileToolbar->addSeparator();
    QAction *undo = addButton(fileToolbar, icons.undo, "Undo last operation", "undo last operation",
                              input, &VemraInput::undo, whatsThisUndo);
    connect(input, &VemraInput::undoAvailable, undo, &QAction::setEnabled);
    QAction *redo = addButton(fileToolbar, icons.redo, "Redo last operation", "redo last operation",
                              input, &VemraInput::redo, whatsThisRedo);
    connect(input, &VemraInput::redoAvailable, redo, &QAction::setEnabled);
    QAction *cut = addButton(fileToolbar, icons.cut, "Cut", "cut", input, &VemraInput::cut,
                             whatsThisCut);
    // Cut has no signal of its own: it shares copyAvailable with Copy, so the two are switched
    // together here as well as in the menu.
    connect(input, &VemraInput::copyAvailable, cut, &QAction::setEnabled);
    QAction *copy = addButton(fileToolbar, icons.copy, "Copy", "copy", input, &VemraInput::copy,
                              whatsThisCopy);
    connect(input, &VemraInput::copyAvailable, copy, &QAction::setEnabled);
    QAction *paste = addButton(fileToolbar, icons.paste, "Paste", "paste", input,
                               &VemraInput::paste, whatsThisPaste);
    /* Its state follows the clipboard through setPasteAvailable, called once the menu exists. */
    pasteButton = qobject_cast<QToolButton *>(fileToolbar->widgetForAction(paste));
    fileToolbar->addSeparator();
    // Qt supplies this action's icon, text and behaviour, so it bypasses addButton. Once it is
    // clicked, the next click on a widget shows that widget's help text, which is why addButton
    // puts the text on the button too.
    fileToolbar->addAction(QWhatsThis::createAction(fileToolbar));

    // Previous and Next are bound to this one document, so they turn its pages whichever document
    // is current; Execute goes to input instead.
    InteractiveDocument *interactive = input->interactive;
    vemraToolbar = new QToolBar(QStringLiteral("Vemra operations"), this);
    vemraToolbar->setObjectName(QStringLiteral("Vemra operations"));
    addToolBar(Qt::TopToolBarArea, vemraToolbar);
    QAction *previous = addButton(vemraToolbar, icons.previousPage, "Previous input",
                                  "previous input", interactive, &InteractiveDocument::previousPage,
                                  whatsThisPrevious);
    // The signal connected next reports only later changes, so the present state has to be asked
    // for once.
    previous->setEnabled(interactive->hasPreviousPage());
    connect(interactive, &InteractiveDocument::previousPageAvailable, previous, &QAction::setEnabled);
    QAction *next = addButton(vemraToolbar, icons.nextPage, "Next input", "next input", interactive,
                              &InteractiveDocument::nextPage, whatsThisNext);
    // The start state of Next comes from getActive, not from a question about a next page.
    // makeMenus asks the same, so button and item begin alike; afterwards nextPageAvailable
    // decides for both.
    next->setEnabled(interactive->getActive());
    connect(interactive, &InteractiveDocument::nextPageAvailable, next, &QAction::setEnabled);
    QAction *execute = addButton(vemraToolbar, icons.execute, "Execute current command set",
                                 "execute current command set", input, &VemraInput::execute,
                                 whatsThisExecute);
    // This is the window's own signal, and the Execute menu item listens to it as well. Whoever
    // emits it switches both.
    connect(this, &ApplicationWindow::execButtonEnabled, execute, &QAction::setEnabled);
    QAction *interrupt = addButton(vemraToolbar, icons.interrupt, "Interrupt current computation",
                                   "interrupt current computation", this,
                                   &ApplicationWindow::interruptComputation, whatsThisInterrupt);
    connect(output, &VemraOutput::executing, interrupt, &QAction::setEnabled);
    // The returned action is dropped because nothing changes its state later. clear is named
    // through QtMultiLineEdit, the base class of the output pane, and connect accepts a base
    // member for a derived receiver.
    addButton(vemraToolbar, icons.clearOutput, "Clear output window", "clear output window", output,
              &QtMultiLineEdit::clear, whatsThisClearOutput);
}

/* Undo and Redo by their keys are the items' accelerators, so the document sees no key press
 * after which it would report its cursor: the item runs first, then the document reports as
 * after a key.  A click on the item or its tool button is no key and reports nothing. */
bool ApplicationWindow::eventFilter(QObject *watched, QEvent *event)
{
    // When a shortcut's key is pressed, Qt sends the Shortcut event to the QAction itself, so the
    // filter watches the two actions and not the document. What is watched otherwise, and other
    // events of these two, take the base class's path.
    if (event->type() != QEvent::Shortcut || (watched != undoItemId && watched != redoItemId))
        return QMainWindow::eventFilter(watched, event);
    // Calling event directly runs the action's own handling, and with it the undo or redo, before
    // this line returns. It also bypasses the event filters, so this method is not entered again.
    watched->event(event);
    // The cursor now stands where the operation left it. Without a current document there is
    // nothing to report, but the key still counts as handled.
    if (VemraDocument *doc = input->currentDocument()) doc->emitCursorPosition();
    // True stops Qt from delivering the event itself. With false the action would receive it a
    // second time, and one Ctrl+Z would undo two steps.
    return true;
}

/* An enabler lives as long as the program: it has no parent and is never deleted. */
template <typename Sender, typename Signal>
static void enableBy(QAction *item, Sender *sender, Signal signal)
{
    // The enabler is the receiver and passes the signal's bool on to its one item. Items without
    // an enabler, such as Undo or Save, are switched by the window's own setters connected further
    // down.
    auto *enabler = new MenuItemEnabler(item);
    QObject::connect(sender, signal, enabler, &MenuItemEnabler::setItemEnabled);
}

// Items are created in the order they appear, and later steps use the stored pointers, so the
// wiring of a menu follows its items. packageDir must be set beforehand because the path of the
// help pages is built from it here.
void ApplicationWindow::makeMenus(const Icons &icons, bool offerAutoIndenting)
{
    const QKeySequence none;
    fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    newItemId = addItem(fileMenu, &icons.newDocument, "&New", QKeySequence(Qt::CTRL | Qt::Key_N),
                        input, qOverload<>(&VemraInput::createDocument));
    openItemId = addItem(fileMenu, &icons.openFile, "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O),
                         input, qOverload<>(&VemraInput::load));
    closeItemId = addItem(fileMenu, &icons.closeDocument, "&Close",
                          QKeySequence(Qt::CTRL | Qt::Key_W), this, &ApplicationWindow::closeWindow);
    fileMenu->addSeparator();
    saveItemId = addItem(fileMenu, &icons.save, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), input,
                         qOverload<>(&VemraInput::save));
    saveAsItemId = addItem(fileMenu, nullptr, "Save &as...", none, input,
                           qOverload<>(&VemraInput::saveAs));
    saveOutputAsItemId = addItem(fileMenu, nullptr, "Save Outpu&t As...", none, this,
                                 &ApplicationWindow::saveOutputAs);
    fileMenu->addSeparator();
    printItemId = addItem(fileMenu, &icons.print, "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P),
                          this, &ApplicationWindow::print);
    fileMenu->addSeparator();
    // closeAllWindows sends the main window a close event, so closeEvent can ask its questions and
    // store the layout, and a refused close leaves the program running.
    addItem(fileMenu, &icons.quit, "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), qApp,
            &QApplication::closeAllWindows);
    openItemId->setWhatsThis(QString::fromLatin1(whatsThisOpen));
    saveItemId->setWhatsThis(QString::fromLatin1(whatsThisSave));
    saveAsItemId->setWhatsThis(QString::fromLatin1(whatsThisSave));
    printItemId->setWhatsThis(QString::fromLatin1(whatsThisPrint));
    // These are the states before any signal has arrived: nothing to save and nothing to close.
    // "Save as" is connected to no signal here, so it stays available.
    saveItemId->setEnabled(false);
    saveAsItemId->setEnabled(true);
    closeItemId->setEnabled(false);

    editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    undoItemId = addItem(editMenu, &icons.undo, "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), input,
                         &VemraInput::undo);
    redoItemId = addItem(editMenu, &icons.redo, "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), input,
                         &VemraInput::redo);
    editMenu->addSeparator();
    cutItemId = addItem(editMenu, &icons.cut, "C&ut", QKeySequence(Qt::CTRL | Qt::Key_X), input,
                        &VemraInput::cut);
    copyItemId = addItem(editMenu, &icons.copy, "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), input,
                         &VemraInput::copy);
    pasteItemId = addItem(editMenu, &icons.paste, "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V),
                          input, &VemraInput::paste);
    // This goes to the window and not to input, since the text to select is that of the widget
    // with the focus, which need not be an editor.
    selectAllItemId = addItem(editMenu, nullptr, "Select all", QKeySequence(Qt::CTRL | Qt::Key_A),
                              this, &ApplicationWindow::selectAll);
    // eventFilter recognises these two by comparing pointers, so both must be assigned before the
    // filter goes in. A new item that should report the cursor after its key needs this call and a
    // place in that comparison.
    undoItemId->installEventFilter(this);
    redoItemId->installEventFilter(this);
    undoItemId->setWhatsThis(QString::fromLatin1(whatsThisUndo));
    redoItemId->setWhatsThis(QString::fromLatin1(whatsThisRedo));
    cutItemId->setWhatsThis(QString::fromLatin1(whatsThisCut));
    copyItemId->setWhatsThis(QString::fromLatin1(whatsThisCopy));
    pasteItemId->setWhatsThis(QString::fromLatin1(whatsThisPaste));
    selectAllItemId->setWhatsThis(QString::fromLatin1(whatsThisSelectAll));
    // Nothing can be undone, redone, cut or copied until a document says so. Paste is missing from
    // the list because its state follows the clipboard.
    undoItemId->setEnabled(false);
    redoItemId->setEnabled(false);
    cutItemId->setEnabled(false);
    copyItemId->setEnabled(false);
    // These signals also drive the toolbar buttons directly. Five signals serve six menu items
    // here, since copyAvailable switches both Cut and Copy.
    connect(input, &VemraInput::closeAvailable, this, &ApplicationWindow::setCloseItemEnabled);
    connect(input, &VemraInput::copyAvailable, this, &ApplicationWindow::setCopyCutItemEnabled);
    connect(input, &VemraInput::redoAvailable, this, &ApplicationWindow::setRedoItemEnabled);
    connect(input, &VemraInput::undoAvailable, this, &ApplicationWindow::setUndoItemEnabled);
    connect(input, &VemraInput::saveAvailable, this, &ApplicationWindow::setSaveItemEnabled);

    InteractiveDocument *interactive = input->interactive;
    vemraMenu = menuBar()->addMenu(QStringLiteral("&Vemra"));
    previousPageItemId = addItem(vemraMenu, &icons.previousPage, "&Previous interactive page",
                                 QKeySequence(Qt::ALT | Qt::Key_Left), interactive,
                                 &InteractiveDocument::previousPage);
    nextPageItemId = addItem(vemraMenu, &icons.nextPage, "&Next interactive page",
                             QKeySequence(Qt::ALT | Qt::Key_Right), interactive,
                             &InteractiveDocument::nextPage);
    deleteHistoryPageItemId = addItem(vemraMenu, nullptr, "Delete current history page",
                                      QKeySequence(Qt::CTRL | Qt::Key_Delete), interactive,
                                      &InteractiveDocument::deleteCurrentHistoryPage);
    clearHistoryItemId = addItem(vemraMenu, nullptr, "Clear input history", none, interactive,
                                 &InteractiveDocument::clearHistory);
    vemraMenu->addSeparator();
    // Key_Return is the main Return key; the Enter key of the numeric pad is Key_Enter to Qt and
    // does not match this shortcut.
    executeItemId = addItem(vemraMenu, &icons.execute, "&Execute current command set",
                            QKeySequence(Qt::CTRL | Qt::Key_Return), input, &VemraInput::execute);
    interruptItemId = addItem(vemraMenu, &icons.interrupt, "Interrupt current computation",
                              QKeySequence(Qt::ALT | Qt::Key_Pause), this,
                              &ApplicationWindow::interruptComputation);
    vemraMenu->addSeparator();
    clearOutputItemId = addItem(vemraMenu, &icons.clearOutput, "C&lear output window",
                                QKeySequence(Qt::ALT | Qt::Key_Delete), output,
                                &QtMultiLineEdit::clear);
    // As with the toolbar, the state is read once now because the enablers connected below hear
    // only of later changes.
    previousPageItemId->setEnabled(interactive->hasPreviousPage());
    nextPageItemId->setEnabled(interactive->getActive());
    clearOutputItemId->setEnabled(true);
    enableBy(previousPageItemId, interactive, &InteractiveDocument::previousPageAvailable);
    enableBy(nextPageItemId, interactive, &InteractiveDocument::nextPageAvailable);
    // Deleting a page and clearing the history both depend on isActive. They get no start state,
    // so they are enabled until it first fires.
    enableBy(deleteHistoryPageItemId, interactive, &InteractiveDocument::isActive);
    enableBy(clearHistoryItemId, interactive, &InteractiveDocument::isActive);
    enableBy(executeItemId, this, &ApplicationWindow::execButtonEnabled);
    enableBy(interruptItemId, output, &VemraOutput::executing);

    /* The choices are exclusive only through their slots, which set every check mark. */
    settingsMenu = menuBar()->addMenu(QStringLiteral("&Settings"));
    // The lambda captures this and reads the member when the item is clicked. Capturing the
    // pointer's value would not do, because the member is assigned only when addItem returns. If
    // the item is clicked while already checked, Qt unchecks it first and setOutputWindowPosition
    // then checks it again.
    outputOnTopItemId = addItem(settingsMenu, &icons.outputOnTop, "Output on Top", none, this,
                                [this] { setOutputWindowPosition(outputOnTopItemId); });
    outputOnBottomItemId = addItem(settingsMenu, &icons.outputOnBottom, "Output on Bottom", none,
                                   this, [this] { setOutputWindowPosition(outputOnBottomItemId); });
    settingsMenu->addSeparator();
    // setWordWrap finds the mode by looking this pointer up in wordWraps, which is filled once the
    // three items exist.
    noWordWrapItemId = addItem(settingsMenu, nullptr, "No WordWrap", none, this,
                               [this] { setWordWrap(noWordWrapItemId); });
    fixedWordWrapItemId = addItem(settingsMenu, nullptr, "Fixed WordWrap", none, this,
                                  [this] { setWordWrap(fixedWordWrapItemId); });
    normalWordWrapItemId = addItem(settingsMenu, nullptr, "Normal WordWrap", none, this,
                                   [this] { setWordWrap(normalWordWrapItemId); });
    settingsMenu->addSeparator();
    /* The toolkit flips a checkable item before it reports it: the menu path applies the new
       state, while the documents' Ctrl+Insert goes through autoCompleting(), which negates. */
    autoCompletingItemId = addItem(settingsMenu, nullptr, "&Autocompleting",
                                   QKeySequence(Qt::CTRL | Qt::Key_Insert), this,
                                   [this](bool checked) { setAutoCompleting(checked); });
    // Without the offer autoIndentingItemId is not assigned here. The loop below, autoIndenting()
    // and setAutoIndenting() test it for null, and new uses must do the same.
    if (offerAutoIndenting)
        autoIndentingItemId = addItem(settingsMenu, nullptr, "Auto&indenting", none, this,
                                      [this](bool checked) { setAutoIndenting(checked); });
    settingsMenu->addSeparator();
    // The overload without parameters opens the font dialog; the one taking a QFont stores and
    // announces a font already chosen.
    selectFontItemId = addItem(settingsMenu, &icons.selectFont, "Select Font...", none, this,
                               qOverload<>(&ApplicationWindow::selectFont));
    wordCompletionItemId = addItem(settingsMenu, &icons.wordCompletion, "Word completion...", none,
                                   this, &ApplicationWindow::showPreferencesDialog);
    // Only a checkable item shows a mark and is toggled by a click; the two lambdas that take
    // checked rely on that toggle.
    for (QAction *item : {outputOnTopItemId, outputOnBottomItemId, noWordWrapItemId,
                          fixedWordWrapItemId, normalWordWrapItemId, autoCompletingItemId,
                          autoIndentingItemId})
        if (item) item->setCheckable(true);
    // Pairs items with the words stored under "wordWrap". The pointers are copied, so this must
    // follow the creation of the items. An item missing here would make setWordWrap clear the
    // other marks and return without choosing a mode.
    wordWraps = {{noWordWrapItemId, QStringLiteral("None")},
                 {fixedWordWrapItemId, QStringLiteral("Fixed")},
                 {normalWordWrapItemId, QStringLiteral("Normal")}};

    // A menu bar does not take ownership of a menu passed to addMenu, so the window is made its
    // parent.
    QMenu *helpMenu = new QMenu(QStringLiteral("&Help"), this);
    menuBar()->addSeparator();
    menuBar()->addMenu(helpMenu);
    // canonicalPath resolves symbolic links and is empty for a directory that does not exist,
    // which would leave just "/doc/index.html". closeEvent deletes this window and resets the
    // pointer.
    helpWindow = new HelpWindow(packageDir.canonicalPath()
                                    + QStringLiteral("/doc/index.html"),
                                QStringLiteral("."), nullptr, "help viewer", 20);
    helpWindow->setWindowIcon(icons.window);
    addItem(helpMenu, &icons.helpContents, "&Contents", QKeySequence(Qt::Key_F1), helpWindow,
            &HelpWindow::showAndRaise);
    addItem(helpMenu, &icons.whatsThis, "What's &This", QKeySequence(Qt::SHIFT | Qt::Key_F1), this,
            [] { QWhatsThis::enterWhatsThisMode(); });
    helpMenu->addSeparator();
    // addItem wants the address of a QIcon. This local one may end with the method because the
    // item keeps its own copy.
    const QIcon about(icons.window);
    addItem(helpMenu, &about, "&About XVemra...", none, this, &ApplicationWindow::about);
}
