// The multi-line editor that proposes completions of the word before the cursor.
#pragma once

#include "widgets/qtmultilineedit.h"

#include <QStringList>

class WordCompletions;

/*
 * While the user types, the identifier-like word left of the cursor (ASCII letters, digits,
 * underscore and dot) is looked up in the word table; from three characters on, at a word end,
 * the rest of the first matching word is inserted as marked text, the proposal.  Up and Down
 * cycle through the matches, Right accepts, Left accepts as a call with "()", any other key
 * drops the proposal before it takes its ordinary effect; Control with Up or Down asks for a
 * completion explicitly.
 * Invariant: while inCompletionMode is set, the proposal stands marked at the cursor and no
 * candidate equals the prefix.
 */
class CompletingMultiLineEdit : public QtMultiLineEdit {
    Q_OBJECT

public:
    CompletingMultiLineEdit(QWidget *parent = nullptr, const char *name = nullptr);

    void emitCursorPosition();
    void setModifiedAndUpdateSave(bool modified);

public slots:
    void setWordCompletions(WordCompletions *table);
    void setAutoCompleting(bool on);
    void leaveCompletionMode();
    bool canCopy() const { return m_copyAvailable; }
    bool canRedo() const { return m_redoAvailable; }
    bool canUndo() const { return m_undoAvailable; }
    bool canSave() const { return m_saveAvailable; }
    void setCopyAvailable(bool yes) { m_copyAvailable = yes; }
    void setRedoAvailable(bool yes) { m_redoAvailable = yes; }
    void setUndoAvailable(bool yes) { m_undoAvailable = yes; }
    void setSaveAvailable();

signals:
    void saveAvailable(CompletingMultiLineEdit *editor, bool yes);
    void cursorPositionChanged(int line, int col);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    void takePrefix();
    bool atWordEnd() const;
    bool proposalShown() const;
    void proposeWhileTyping();
    void requestCompletion(bool backward);
    void stepCandidates(bool backward);
    void showCandidate(int index);
    int wrapIndex(int index) const;

    WordCompletions *completions = nullptr;  /* borrowed; null: no completion at all */
    bool autoCompleting = false;        /* proposals appear while typing */
    bool cycledBackward = false;        /* the last step through the candidates was Up */
    bool inCompletionMode = false;      /* a proposal is shown */
    int completionLine = 0;             /* cursor position where the prefix was taken */
    int completionColumn = 0;
    int prefixLength = 0;               /* length of prefix */
    int lastLine = -1;                  /* position last sent by cursorPositionChanged */
    int lastCol = -1;
    QString prefix;                     /* the word before the cursor */
    QStringList candidates;             /* the words that complete it, in table order */
    int nextCandidate = 0;              /* index the next step in the current direction shows */
    bool m_copyAvailable = false;       /* last known copy, redo, undo and save states */
    bool m_redoAvailable = false;
    bool m_undoAvailable = false;
    bool m_saveAvailable = false;
};
