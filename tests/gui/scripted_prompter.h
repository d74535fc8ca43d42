// A prompter that records every question and answers from scripts, for the document tests.
#pragma once
#include "gui_fixture.h"

#include <QList>

// Answers for the user without opening a dialog: a call notes what was asked, in the inherited
// boxes or in fileCaptions, and returns the next scripted reply. Replies are taken from the front
// and used up, so a test fills the lists in the order in which the dialogs will come. A script
// that has run out acts like a user who cancels.
struct ScriptedPrompter : RecordingPrompter {
    QList<QMessageBox::StandardButton> answers;   /* for question(); Cancel when empty */
    QList<QString> fileNames;                    /* for the file dialogs; empty when empty */
    QStringList fileCaptions;                      /* the captions the file dialogs had */

    QMessageBox::StandardButton warning(QWidget *, const QString &caption,
                                        const QString &text) override
    {
        boxes.append({QStringLiteral("warning"), caption, text});
        return QMessageBox::Ok;
    }
    QMessageBox::StandardButton question(QWidget *, const QString &caption, const QString &text,
                                         QMessageBox::StandardButtons,
                                         QMessageBox::StandardButton) override
    {
        boxes.append({QStringLiteral("question"), caption, text});
        // The buttons offered and the default button play no part: with answers {Yes}, the first
        // question gets Yes and the second Cancel.
        return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
    }
    QString openFileName(QWidget *, const QString &caption, const QString &,
                         const QString &) override
    {
        fileCaptions.append(caption);
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QStringList openFileNames(QWidget *, const QString &caption, const QString &,
                              const QString &) override
    {
        fileCaptions.append(caption);
        // Takes all the names left, not just one: with {a, b} this dialog returns both, and a
        // later file dialog finds the script empty.
        QStringList names;
        while (!fileNames.isEmpty()) names.append(fileNames.takeFirst());
        return names;
    }
    QString saveFileName(QWidget *, const QString &caption, const QString &,
                         const QString &) override
    {
        fileCaptions.append(caption);
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    // File dialogs do not show up here, since they leave only their captions in fileCaptions.
    QStringList texts() const
    {
        QStringList all;
        for (const Box &box : boxes) all.append(box.text);
        return all;
    }
};

/* The status messages of a VemraInput's setStatus(QString, int) spy. */
inline QStringList statusTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &call : spy) texts.append(call.at(0).toString());
    return texts;
}
