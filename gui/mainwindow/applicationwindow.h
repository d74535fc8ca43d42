// The main window: the output window above the documents, the toolbars, the menus, the
// status line and the settings kept in the property file.
#pragma once
#include <QDir>
#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QString>

#include "gui/propertyfile.h"
#include "gui/wordfilestate.h"
#include "widgets/wordcompletions.h"

class HelpWindow;
class QAction;
class QClipboard;
class QCloseEvent;
class QLabel;
class QMenu;
class QMoveEvent;
class QPrinter;
class QResizeEvent;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class VemraInput;
class VemraOutput;

/* A word-wrap item of the "&Settings" menu and the mode it selects. */
struct WordWrap {
    QAction *itemId;
    QString mode;   /* "None", "Fixed" or "Normal": the value of the key "wordWrap" */
};

/*
 * The one main window of a run.  It is deleted by the toolkit once its close is accepted.
 * Every menu item whose state is used later is kept in an ...ItemId member; the tool buttons
 * are actions of their own, so a menu item and its button can differ in state.
 */
class ApplicationWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ApplicationWindow(QDir executableDir);
    ~ApplicationWindow() override;

    /* The section "Application properties"; null for an absent key or an empty value. */
    const QString &applicationProperty(const QString &key);
    void setApplicationProperty(const QString &key, const QString &value);
    /* The words every document completes from. */
    const QStringList &wordCompletionWords() const { return wordCompletions.words(); }

public slots:
    void setStatus(QString s);           /* until the next message */
    void setStatus(QString s, int ms);   /* cleared after ms unless another came first */
    void setAutoCompleting(bool auto_completing);
    void setAutoIndenting(bool auto_indenting);
    void setHistoryIndex(int index);
    void showCursorPosition(int line, int column);
    void interruptComputation();
    bool loadFile(QString fileName);     /* opens a source document */

private slots:
    void documentSelected(const QString &fileName);
    bool saveOutputAs();   /* true when the output window's text was written */
    bool saveAs(const QString &text, const QString &fileName);
    void loadDefaultProperties();   /* fills in every missing or empty default, logged on stdout */
    int loadProperties();           /* 0 when the file was read, 1 when missing or empty */
    void selectAll();
    int saveProperties();           /* 0 when written, 1 when the file could not be replaced */
    void print();          /* the output window's rows on the window's printer */
    void selectFont();
    void selectFont(QFont f);
    void about();
    void closeWindow();
    void setWordWrap(QAction *item);
    void setOutputWindowPosition(QAction *item);
    void autoCompleting();   /* the completion toggle: negates the item's check mark */
    void autoIndenting();
    void setCloseItemEnabled(bool enable);
    void setCopyCutItemEnabled(bool enable);
    void setRedoItemEnabled(bool enable);
    void setUndoItemEnabled(bool enable);
    void setSaveItemEnabled(bool b);
    void showPreferencesDialog();
    void loadCompletionFiles(QStringList paths);     /* marked "1", then reloaded */
    void removeCompletionFiles(QStringList paths);
    void unloadCompletionFiles(QStringList paths);   /* marked "0", then reloaded */
    void reloadCompletionFiles();   /* the table and the states from the files on disk */
    void setExecutionDisabled(bool disabled);
    void setPasteAvailable();

signals:
    void FontSelected(const QFont &f);
    void autoCompleting(bool auto_completing);
    void autoIndenting(bool auto_indenting);
    void wordFileListUpdated(WordFileStateList wordFileStateList);
    void execButtonEnabled(bool enable);

protected:
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /* The stages of the constructor that other files own. */
    struct Icons;
    void makeToolbars(const Icons &icons);
    void makeMenus(const Icons &icons, bool offerAutoIndenting);
    void restoreSettings();
    void placeToolbars();
    void storeLayout();
    void markCompletionFiles(const QStringList &paths, const QString &flag);
    /* The font dialog's first font, and what its answer changes. */
    QFont fontDialogStart();
    void applyChosenFont(QFont chosen, const QFont &start);

public:
    QAction *newItemId = nullptr;
    QAction *openItemId = nullptr;
    QAction *closeItemId = nullptr;
    QAction *saveItemId = nullptr;
    QAction *saveAsItemId = nullptr;
    QAction *saveOutputAsItemId = nullptr;
    QAction *printItemId = nullptr;
    QAction *copyItemId = nullptr;
    QAction *cutItemId = nullptr;
    QAction *pasteItemId = nullptr;
    QAction *redoItemId = nullptr;
    QAction *undoItemId = nullptr;
    QAction *selectAllItemId = nullptr;
    QAction *previousPageItemId = nullptr;
    QAction *nextPageItemId = nullptr;
    QAction *deleteHistoryPageItemId = nullptr;
    QAction *clearHistoryItemId = nullptr;
    QAction *executeItemId = nullptr;
    QAction *interruptItemId = nullptr;
    QAction *clearOutputItemId = nullptr;
    QAction *selectFontItemId = nullptr;
    QAction *fixedWordWrapItemId = nullptr;
    QAction *noWordWrapItemId = nullptr;
    QAction *normalWordWrapItemId = nullptr;
    QAction *outputOnTopItemId = nullptr;
    QAction *outputOnBottomItemId = nullptr;
    QAction *autoCompletingItemId = nullptr;
    QAction *wordCompletionItemId = nullptr;
    QAction *autoIndentingItemId = nullptr;   /* null unless "Auto&indenting" is offered */
    QMenu *fileMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *vemraMenu = nullptr;
    QMenu *settingsMenu = nullptr;
    QToolButton *pasteButton = nullptr;

private:
    QClipboard *clipboard;      /* the application's; not owned */
    QPrinter *printer;          /* one for the run: each print starts from the last settings */
    QToolBar *fileToolbar = nullptr;
    QToolBar *vemraToolbar = nullptr;
    QStatusBar *messageBar;     /* the message area inside the status bar */
    QSplitter *splitter;        /* the central widget */
    VemraInput *input;
    VemraOutput *output;
    QString propertyFileName;   /* VEMRA_GUI_PROPERTIES, else ".xvemrarc" in the working directory */
    WordCompletions wordCompletions;   /* the one table every document draws from */
    QDir executableDir;         /* the directory of the executable */
    QDir packageDir;            /* the package directory: help pages, word lists */
    QLabel *cursorPositionLabel = nullptr;
    QLabel *historyIndexLabel = nullptr;
    QLabel *autoCompletingLabel = nullptr;
    QLabel *wordWrapLabel = nullptr;
    QLabel *autoIndentingLabel = nullptr;
    QList<WordWrap> wordWraps;  /* the three word-wrap items, in the order None, Fixed, Normal */
    PropertyFile properties;
    WordFileStateList wordFileStates;   /* of the last reload */
    HelpWindow *helpWindow = nullptr;   /* top level, no parent: deleted by the accepted close */
};
