// The input tabs' file operations: loading a file into a new document and saving documents.
#include "gui/documents/interactivedocument.h"
#include "gui/documents/vemrainput.h"
#include "gui/filewriter.h"
#include "gui/prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

static const QString programCaption = QStringLiteral("XVemra 4.3");

bool VemraInput::load()
{
    const QString name = Prompter::current()->openFileName(this, QString(), QString(), QString());
    if (name.isEmpty()) {
        status(QStringLiteral("Load aborted"));
        return false;
    }
    return load(name);
}

bool VemraInput::load(QString fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        status(QStringLiteral("Can't open file %1").arg(fileName));
        return false;
    }
    VemraDocument *doc = createDocument(fileName);
    doc->setAutoUpdate(false);
    /* Neither the clearing, which is recorded even with undo off, nor the loaded text is an
       edit to undo: switching undo off empties the history, the clearing's command with it. */
    doc->clear();
    const bool undoEnabled = doc->isUndoEnabled();
    doc->setUndoEnabled(false);
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    bool firstLine = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (firstLine) doc->insertAt(line, 0, 0);   /* fills the empty line of the cleared editor */
        else doc->append(line);
        firstLine = false;
    }
    file.close();
    doc->setUndoEnabled(undoEnabled);
    doc->setModifiedAndUpdateSave(false);
    doc->setAutoUpdate(true);
    doc->update();
    status(QStringLiteral("Loaded document %1").arg(fileName));
    return true;
}

bool VemraInput::save()
{
    VemraDocument *doc = currentDocument();
    return doc ? saveDocument(doc) : false;
}

bool VemraInput::saveAs()
{
    VemraDocument *doc = currentDocument();
    return doc ? saveDocumentAs(doc) : false;
}

/* The document's whole text, UTF-8, without a final newline.  A failed write leaves the
   old file, and the document's edited flag, as they were. */
bool VemraInput::saveAs(VemraDocument *document, const QString &fileName)
{
    if (!writeWholeFile(fileName, document->text().toUtf8())) return false;
    document->setModifiedAndUpdateSave(false);
    return true;
}

/* Asks whether to try another name after a failed write: true for "Save as". */
static bool askSaveAsAfterFailure(QWidget *parent)
{
    return Prompter::current()->question(parent, programCaption,
                                         QStringLiteral("Could not save document"),
                                         QMessageBox::Save | QMessageBox::Cancel,
                                         QMessageBox::Save)
           == QMessageBox::Save;
}

bool VemraInput::saveDocument(VemraDocument *doc)
{
    if (!doc->canSave()) return false;
    const QString fileName = doc->getFileName();
    if (fileName.isEmpty()) return saveDocumentAs(doc);
    if (saveAs(doc, fileName)) {
        status(QStringLiteral("File %1 saved").arg(fileName));
        return true;
    }
    status(QStringLiteral("Could not write to %1").arg(fileName));
    if (askSaveAsAfterFailure(this)) return saveDocumentAs(doc);
    return false;
}

bool VemraInput::saveDocumentAs(VemraDocument *doc)
{
    for (;;) {
        QString shown;
        if (doc == interactive) shown = QStringLiteral("Interactive Document");
        else if (!doc->getFileName().isEmpty()) shown = QFileInfo(doc->getFileName()).fileName();
        else shown = makeTabLabel(QStringLiteral("Untitled"), documentNumber(doc), false);
        QString name;
        for (;;) {
            name = Prompter::current()->saveFileName(this, QStringLiteral("Save ") + shown,
                                                     QString(), QString());
            if (name.isEmpty() || !QFileInfo::exists(name)) break;
            /* Escape answers "No": the name is asked again, nothing is overwritten. */
            if (Prompter::current()->question(
                    this, programCaption,
                    name + QStringLiteral(" already exists.\nDo you want to overwrite it?"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                == QMessageBox::Yes)
                break;
        }
        if (name.isEmpty()) break;
        if (saveAs(doc, name)) {
            doc->setFileName(name);
            updateDisplayNames();
            emit documentSelected(name);
            status(QStringLiteral("File %1 saved").arg(name));
            return true;
        }
        status(QStringLiteral("Could not write to %1").arg(name));
        if (!askSaveAsAfterFailure(this)) break;
    }
    status(QStringLiteral("Saving aborted"));
    return false;
}
