// The main window: the output window above the documents, the status line, the settings.
#pragma once
#include <QDir>
#include <QMainWindow>
#include <QString>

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

private:
    QStatusBar *messageBar;   /* the message area inside the status bar */
    QSplitter *splitter;      /* the central widget */
    VemraOutput *output;
    QDir executableDir;       /* the directory of the executable */
    QDir packageDir;          /* the package directory: help pages, word lists */
};
