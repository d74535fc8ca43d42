// The main window: the output window above the documents, the status line, the settings.
#pragma once
#include <QDir>
#include <QMainWindow>
#include <QString>

#include "gui/propertyfile.h"
#include "gui/wordfilestate.h"
#include "widgets/wordcompletions.h"

class QCloseEvent;
class QPrinter;
class QSplitter;
class QStatusBar;
class VemraOutput;

/* The one main window of a run.  It is deleted by the toolkit once its close is accepted. */
class ApplicationWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ApplicationWindow(QDir executableDir);
    ~ApplicationWindow() override;

public slots:
    void setStatus(QString s);           /* until the next message */
    void setStatus(QString s, int ms);   /* cleared after ms unless another came first */
    bool loadFile(QString fileName);     /* opens a source document; false while there is none */

public:
    /* The section "Application properties"; null for an absent key or an empty value. */
    const QString &applicationProperty(const QString &key);
    void setApplicationProperty(const QString &key, const QString &value);
    /* The words every document completes from. */
    const QStringList &wordCompletionWords() const { return wordCompletions.words(); }

signals:
    void wordFileListUpdated(WordFileStateList wordFileStateList);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void loadDefaultProperties();   /* fills in every missing or empty default, logged on stdout */
    int loadProperties();           /* 0 when the file was read, 1 when missing or empty */
    int saveProperties();           /* 0 when written, 1 when the file could not be replaced */
    void about();
    void loadCompletionFiles(QStringList paths);     /* marked "1", then reloaded */
    void unloadCompletionFiles(QStringList paths);   /* marked "0", then reloaded */
    void removeCompletionFiles(QStringList paths);
    void reloadCompletionFiles();   /* the table and the states from the files on disk */
    bool saveOutputAs();   /* true when the output window's text was written */
    bool saveAs(const QString &text, const QString &fileName);
    void print();          /* the output window's rows on the window's printer */

private:
    void markCompletionFiles(const QStringList &paths, const QString &flag);

    PropertyFile properties;
    WordCompletions wordCompletions;     /* the one table every document draws from */
    WordFileStateList wordFileStates;    /* of the last reload */
    QPrinter *printer;          /* one for the run: each print starts from the last settings */
    QString propertyFileName;   /* VEMRA_GUI_PROPERTIES, else ".xvemrarc" in the working directory */

private:
    QStatusBar *messageBar;   /* the message area inside the status bar */
    QSplitter *splitter;      /* the central widget */
    VemraOutput *output;
    QDir executableDir;       /* the directory of the executable */
    QDir packageDir;          /* the package directory: help pages, word lists */
};
