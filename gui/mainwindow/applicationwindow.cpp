// The main window: the output window above the documents, the status line, the connections.
#include "gui/mainwindow/applicationwindow.h"
#include "gui/mainwindow/windowicons.h"

#include "gui/documents/interactivedocument.h"
#include "gui/documents/vemrainput.h"
#include "gui/help/helpwindow.h"
#include "gui/icons.h"
#include "gui/vemraoutput.h"
#include "interp/base/paths.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPrinter>
#include <QSplitter>
#include <QStatusBar>

#include "gui/icons/clearoutput.xpm"
#include "gui/icons/closedoc.xpm"
#include "gui/icons/copy.xpm"
#include "gui/icons/cut.xpm"
#include "gui/icons/execute.xpm"
#include "gui/icons/font.xpm"
#include "gui/icons/helpcontents.xpm"
#include "gui/icons/interrupt.xpm"
#include "gui/icons/new.xpm"
#include "gui/icons/next.xpm"
#include "gui/icons/open.xpm"
#include "gui/icons/outputbottom.xpm"
#include "gui/icons/outputtop.xpm"
#include "gui/icons/paste.xpm"
#include "gui/icons/previous.xpm"
#include "gui/icons/print.xpm"
#include "gui/icons/quit.xpm"
#include "gui/icons/redo.xpm"
#include "gui/icons/save.xpm"
#include "gui/icons/undo.xpm"
#include "gui/icons/whatsthis.xpm"
#include "gui/icons/wordcompletion.xpm"
#include "gui/icons/xvemra.xpm"

// Builds the main window in a fixed order: package path and settings, the two panes, toolbars and
// menus, status fields, signal connections and finally the stored layout, which needs all the
// others in place. From then on this code mostly relays. Status texts, the cursor position and the
// history page index arrive from the panes as signals and end in the status line, while font,
// completion and indentation changes go out to the panes the same way. The destructor removes the
// panes while the fields they report to still exist.
ApplicationWindow::ApplicationWindow(QDir executableDir)
    : QMainWindow(nullptr), executableDir(executableDir)
{
    setObjectName(QStringLiteral("XVemra application main window"));
    // The window deletes itself after an accepted close, so it has to be created with new, as main
    // does.
    setAttribute(Qt::WA_DeleteOnClose);

    /* The first question fixes the interpreter's package path for the run. */
    QString packagePath = QString::fromLocal8Bit(vemra_package_path());
    // An answer such as "/usr/lib/vemra" becomes packageDir; an empty one or "." gives way to the
    // executable's directory.
    if (!packagePath.isEmpty() && packagePath != QLatin1String("."))
        packageDir = QDir(packagePath);
    else
        packageDir = executableDir;

    // QPrinter is no QObject and has no parent to delete it, so the destructor does.
    printer = new QPrinter(QPrinter::ScreenResolution);
    clipboard = QApplication::clipboard();

    /* Messages go to an area of their own, so they never cover the permanent fields. */
    statusBar()->setSizeGripEnabled(false);
    messageBar = new QStatusBar(statusBar());
    messageBar->setSizeGripEnabled(false);
    statusBar()->addPermanentWidget(messageBar, 1);

    /* The settings are read before anything looks at them. */
    QString fileName = qEnvironmentVariable("VEMRA_GUI_PROPERTIES");
    propertyFileName = fileName.isEmpty() ? QStringLiteral(".xvemrarc") : fileName;
    // The file comes first because the defaults fill only keys that are still missing or empty; a
    // value from the file therefore wins.
    loadProperties();
    loadDefaultProperties();
    /* Only a hand-written value offers automatic indentation. */
    const bool offerAutoIndenting = !applicationProperty(QStringLiteral("autoIndentation")).isNull();

    splitter = new QSplitter(Qt::Vertical, this);
    // A splitter stacks its children in order of creation, so the output starts at index 0, on
    // top, until restoreSettings applies the stored position.
    output = new VemraOutput(splitter, "Vemra Output Class");
    output->setMinimumHeight(60);
    // main sends the startup text through this pointer, so it must be set before the constructor
    // returns.
    globalOutputWindow = output;
    input = new VemraInput(output, output, splitter, "Input Class");
    // Dragging the handle stops at the minimum height of 60 instead of folding the output away.
    splitter->setCollapsible(splitter->indexOf(output), false);

    Icons icons;
    icons.newDocument = makeIconSet(new_xpm);
    icons.openFile = makeIconSet(open_xpm);
    icons.save = makeIconSet(save_xpm);
    icons.closeDocument = makeIconSet(closedoc_xpm);
    icons.print = makeIconSet(print_xpm);
    icons.quit = makeIconSet(quit_xpm);
    icons.undo = makeIconSet(undo_xpm);
    icons.redo = makeIconSet(redo_xpm);
    icons.cut = makeIconSet(cut_xpm);
    icons.copy = makeIconSet(copy_xpm);
    icons.paste = makeIconSet(paste_xpm);
    icons.previousPage = makeIconSet(previous_xpm);
    icons.nextPage = makeIconSet(next_xpm);
    icons.execute = makeIconSet(execute_xpm);
    icons.interrupt = makeIconSet(interrupt_xpm);
    icons.clearOutput = makeIconSet(clearoutput_xpm);
    icons.outputOnTop = makeIconSet(outputtop_xpm);
    icons.outputOnBottom = makeIconSet(outputbottom_xpm);
    icons.selectFont = makeIconSet(font_xpm);
    icons.wordCompletion = makeIconSet(wordcompletion_xpm);
    icons.helpContents = makeIconSet(helpcontents_xpm);
    icons.whatsThis = makeIconSet(whatsthis_xpm);
    icons.window = QPixmap(xvemra_xpm);
    setWindowIcon(icons.window);

    // fileToolbar, vemraToolbar and helpWindow start as null and restoreSettings dereferences all
    // three, so they must exist once these two stages are done.
    makeToolbars(icons);
    makeMenus(icons, offerAutoIndenting);

    connect(clipboard, &QClipboard::dataChanged, this, &ApplicationWindow::setPasteAvailable);
    // dataChanged reports later changes only; this call covers what the clipboard already holds.
    setPasteAvailable();

    /* Left to right after the message area; the indenting field only when it is offered. */
    InteractiveDocument *interactive = input->interactive;
    cursorPositionLabel = new QLabel(statusBar());
    statusBar()->addPermanentWidget(cursorPositionLabel, 0);
    historyIndexLabel = new QLabel(statusBar());
    statusBar()->addPermanentWidget(historyIndexLabel, 0);
    // pageIndexChanged is connected further down, so the first index is fetched by hand.
    setHistoryIndex(interactive->getPageIndex());
    wordWrapLabel = new QLabel(statusBar());
    statusBar()->addPermanentWidget(wordWrapLabel, 0);
    autoCompletingLabel = new QLabel(statusBar());
    statusBar()->addPermanentWidget(autoCompletingLabel, 0);
    autoIndentingLabel = new QLabel(statusBar());
    // The label exists either way, so the pointer is never null from here on. When not offered it
    // must be hidden, since a child outside the bar's layout would otherwise show up in its
    // corner.
    if (offerAutoIndenting) statusBar()->addPermanentWidget(autoIndentingLabel, 0);
    else autoIndentingLabel->hide();

    connect(interactive, &InteractiveDocument::isActive, historyIndexLabel, &QWidget::setEnabled);
    connect(input, &VemraInput::documentSelected, this, &ApplicationWindow::documentSelected);
    // setStatus has two overloads on both sides; qOverload pairs the untimed signal with the
    // untimed slot, and the next connection the timed ones.
    connect(input, qOverload<QString>(&VemraInput::setStatus), this,
            qOverload<QString>(&ApplicationWindow::setStatus));
    connect(input, qOverload<QString, int>(&VemraInput::setStatus), this,
            qOverload<QString, int>(&ApplicationWindow::setStatus));
    connect(interactive, &InteractiveDocument::pageIndexChanged, this,
            &ApplicationWindow::setHistoryIndex);
    connect(input, &VemraInput::cursorPositionChanged, this, &ApplicationWindow::showCursorPosition);
    connect(output, &VemraOutput::currentStatus, this,
            qOverload<QString>(&ApplicationWindow::setStatus));
    connect(this, &ApplicationWindow::FontSelected, output, &VemraOutput::selectFont);
    connect(this, &ApplicationWindow::FontSelected, input, &VemraInput::setFont);
    // autoCompleting names both a signal taking a bool and a slot without arguments. Here the
    // signal carries the new state to the documents.
    connect(this, qOverload<bool>(&ApplicationWindow::autoCompleting), input,
            &VemraInput::setAutoCompleting);
    connect(this, qOverload<bool>(&ApplicationWindow::autoIndenting), input,
            &VemraInput::setAutoIndenting);
    connect(output, &VemraOutput::executing, this, &ApplicationWindow::setExecutionDisabled);
    // The empty qOverload picks the slot, which negates the menu item's check mark, so a toggle
    // asked for in a document takes the same path as the menu.
    connect(input, &VemraInput::toggleAutoCompletionMode, this,
            qOverload<>(&ApplicationWindow::autoCompleting));

    setCentralWidget(splitter);
    // Comes last so that signals raised while the settings are applied find their receivers
    // connected.
    restoreSettings();
}

/* The documents report to the status fields while they go: they go first.  The help window
   has no parent: a window deleted without an accepted close takes it along. */
ApplicationWindow::~ApplicationWindow()
{
    // Takes both panes with it. The documents were given a pointer to the member wordCompletions,
    // which is destroyed right after this body, so the base class's own deletion of children would
    // come too late.
    delete splitter;
    delete printer;
    // Deleting null does nothing, but code that deletes the help window earlier must also reset
    // this pointer.
    delete helpWindow;
}

void ApplicationWindow::setStatus(QString s) { messageBar->showMessage(s); }

// showMessage takes 0 as no time limit, so setStatus(s, 0) behaves like the form above.
void ApplicationWindow::setStatus(QString s, int ms) { messageBar->showMessage(s, ms); }

// The result is the input's own; main calls this once per command-line argument and ignores it, so
// one failed file does not stop the next.
bool ApplicationWindow::loadFile(QString fileName) { return input->load(fileName); }
