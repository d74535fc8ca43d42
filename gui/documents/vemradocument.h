// One editor page of the input tabs: hands its text over for execution and indents blocks.
#pragma once
#include "widgets/completingmultilineedit.h"

#include <QString>
#include <QStringList>

class VemraOutput;

/*
 * A completing editor that knows its file.  It never runs anything itself: execInput emits the
 * marked text (or the whole text) with `execute`, and the tab widget decides what happens.
 * A few Alt keys and Alt+wheel go to keyTarget (the output window) as new posted events.
 */
class VemraDocument : public CompletingMultiLineEdit {
    Q_OBJECT
public:
    VemraDocument(const QString &fileName, VemraOutput *statusSource, QWidget *keyTarget,
                  QWidget *parent = nullptr, const char *name = nullptr);
    ~VemraDocument() override;

public slots:
    void setClearAfterExecute(bool b) { clearAfterExecute = b; }
    void execInput() { execInput(Qt::NoModifier); }
    void execInput(Qt::KeyboardModifiers buttonState);
    void setFileName(const QString &name) { fileName = name; }
    const QString &getFileName() const { return fileName; }
    void setAutoIndenting(bool b) { autoIndenting = b; }

signals:
    void execute(QString s, bool markedText, Qt::KeyboardModifiers buttonState);
    void toggleAutoCompletionMode();

protected:
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;
    /* Whether keyPressEvent acts on this key itself (no menu shortcut may take it). */
    bool handlesKeyItself(const QKeyEvent *e) const;

private:
    void autoIndentReturn(QKeyEvent *e);

    VemraOutput *statusSource;   /* asked about a crash or a running set; not owned */
    QWidget *keyTarget;          /* receives the forwarded keys; not owned */
    bool clearAfterExecute;
    QString fileName;            /* empty for an unnamed document */
    QStringList blockKeywords;   /* the keywords that open a block */
    bool autoIndenting;
};
