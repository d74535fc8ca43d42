// The input tabs: the interactive document first, then one source document per file.
#pragma once
#include <QFont>
#include <QIcon>
#include <QList>
#include <QTabWidget>

class CompletingMultiLineEdit;
class InteractiveDocument;
class VemraDocument;
class VemraOutput;
class WordCompletions;

/*
 * Tab 0 is always the interactive document; source document k (counted from 1) is tab k, and
 * its number in the label always equals its tab position.  Every command set a document hands
 * over is recorded in the interactive history and, with Control held, run in the output window.
 */
class VemraInput : public QTabWidget {
    Q_OBJECT
public:
    VemraInput(VemraOutput *statusOutput, VemraOutput *execOutput, QWidget *parent = nullptr,
               const char *name = nullptr);
    ~VemraInput() override;

    VemraDocument *currentDocument() const;
    int documentNumber(VemraDocument *doc) const;   /* 0 interactive, k source, -1 unknown */
    static QString makeTabLabel(const QString &fileName, int number, bool withAccelerator);

    InteractiveDocument *interactive;   /* the document of tab 0 */

public slots:
    VemraDocument *createDocument() { return createDocument(QString()); }
    VemraDocument *createDocument(const QString &fileName);
    void updateDisplayNames();
    void removeDocument(VemraDocument *doc);
    bool closeAllDocuments();
    bool closeCurrentDocument();
    bool closeDocument(VemraDocument *doc) { return closeDocument(doc, true); }
    bool closeDocument(VemraDocument *doc, bool removeFromTab);
    void selected(const QString &tabLabel);
    /* The documents' font; the tab bar keeps its own (QWidget::setFont is not virtual). */
    void setFont(const QFont &f);
    void copy();
    void cut();
    void paste();
    void redo();
    void undo();
    bool load();
    bool load(QString fileName);
    bool save();
    bool saveDocument(VemraDocument *doc);
    bool saveAs();
    bool saveDocumentAs(VemraDocument *doc);
    void execute();
    void setAutoCompleting(bool on);
    void setAutoIndenting(bool on);
    void setWordCompletions(WordCompletions *_wordCompletions);

protected slots:
    void emitSaveAvailable(CompletingMultiLineEdit *editor, bool b);
    bool saveAs(VemraDocument *document, const QString &fileName);
    void executeCommandSet(QString commands, bool markedText,
                           Qt::KeyboardModifiers buttonState);

signals:
    void setStatus(QString message);
    void setStatus(QString message, int ms);
    void documentSelected(const QString &fileName);
    void closeAvailable(bool);
    void copyAvailable(bool);
    void redoAvailable(bool);
    void undoAvailable(bool);
    void saveAvailable(bool);
    void cursorPositionChanged(int, int);
    void toggleAutoCompletionMode();

private:
    void status(const QString &message) { emit setStatus(message, 10000); }
    QList<VemraDocument *> allDocuments() const;
    void labelDocument(VemraDocument *doc, bool modified);

    VemraOutput *statusOutput;       /* every document's statusSource; not owned */
    VemraOutput *execOutput;         /* runs command sets; every document's keyTarget */
    QList<VemraDocument *> documents;   /* the source documents in tab order; owned */
    QFont font;
    QIcon modifiedIcon;
    WordCompletions *completions;    /* not owned; null until setWordCompletions */
    bool autoCompleting;
    bool autoIndenting;
};
