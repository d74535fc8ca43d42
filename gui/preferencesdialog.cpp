// The dialog in which the user manages the word-completion files.
#include "gui/preferencesdialog.h"

#include "gui/prompter.h"
#include "widgets/wordcompletions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds a one-page dialog around a three-column list and ties its buttons to the selection. Rows
// come in through updateWordFileList; requests go out as signals carrying the selected paths or,
// for Add, the files chosen through Prompter. A click leaves the rows as they are until a new list
// is sent. Four slots share their names with the signals they emit: the form without arguments is
// the slot, the form with a QStringList the signal, so connect needs qOverload<> to pick the slot.
PreferencesDialog::PreferencesDialog(QWidget *parent, const char *name) : QDialog(parent)
{
    if (name) setObjectName(QString::fromLatin1(name));
    setModal(true);
    // The dialog must therefore be made with new, and no pointer to it may be used once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preferences"));

    auto *tabs = new QTabWidget(this);
    auto *dialogLayout = new QVBoxLayout(this);
    dialogLayout->addWidget(tabs);

    auto *page = new QWidget(tabs);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(5, 5, 5, 5);
    auto *row = new QHBoxLayout;
    auto *buttons = new QVBoxLayout;

    fileList = new QTreeWidget(page);
    fileList->setSelectionMode(QAbstractItemView::MultiSelection);
    fileList->setAllColumnsShowFocus(true);
    fileList->setRootIsDecorated(false);
    fileList->setMinimumWidth(320);
    fileList->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Load"),
                               QStringLiteral("Load state")});
    // Qt would otherwise give spare width to the last column; here it goes to the File column,
    // whose width fitFileColumn sets.
    fileList->header()->setStretchLastSection(false);
    fileList->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    fileList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    fileList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    connect(fileList, &QTreeWidget::itemSelectionChanged, this,
            &PreferencesDialog::checkSelection);
    row->addWidget(fileList, 3);

    auto *addButton = new QPushButton(QStringLiteral("Add"), page);
    loadButton = new QPushButton(QStringLiteral("Load"), page);
    unloadButton = new QPushButton(QStringLiteral("Unload"), page);
    removeButton = new QPushButton(QStringLiteral("Remove"), page);
    auto *okButton = new QPushButton(QStringLiteral("Ok"), page);
    for (QPushButton *b : {addButton, loadButton, unloadButton, removeButton, okButton})
        buttons->addWidget(b);
    // Nothing is selected yet; checkSelection enables these three as soon as a row is.
    for (QPushButton *b : {loadButton, unloadButton, removeButton}) b->setEnabled(false);
    connect(addButton, &QPushButton::clicked, this,
            qOverload<>(&PreferencesDialog::addCompletionFiles));
    connect(loadButton, &QPushButton::clicked, this,
            qOverload<>(&PreferencesDialog::loadCompletionFiles));
    connect(unloadButton, &QPushButton::clicked, this,
            qOverload<>(&PreferencesDialog::unloadCompletionFiles));
    connect(removeButton, &QPushButton::clicked, this,
            qOverload<>(&PreferencesDialog::removeCompletionFiles));
    connect(okButton, &QPushButton::clicked, this, &QWidget::close);

    row->addLayout(buttons, 1);
    pageLayout->addLayout(row);
    tabs->addTab(page, QStringLiteral("&Word completion files"));
}

// Refills the list from nothing, so the user's selection is lost. Sorting makes the row order
// independent of the order in which keys() returns the paths.
void PreferencesDialog::updateWordFileList(WordFileStateList list)
{
    fileList->clear();
    QStringList paths = list.keys();
    std::sort(paths.begin(), paths.end());
    for (const QString &path : std::as_const(paths)) {
        const WordFileState state = list.value(path);
        const QString flag = QString::fromLatin1(wordFileLoadFlagNames[state.first == 1 ? 1 : 0]);
        // The range test guards the name table: a state of -1 or 5 gives an empty cell instead of
        // a read outside it.
        const QString name = state.second >= 0 && state.second < 5
                                 ? QString::fromLatin1(wordFileStateNames[state.second])
                                 : QString();
        fileList->addTopLevelItem(new QTreeWidgetItem({path, flag, name}));
    }
    fitFileColumn();
}

/* The File column takes what the other two leave; never less than nothing. */
void PreferencesDialog::fitFileColumn()
{
    // With a viewport of 320 and columns of 40 and 80, the rest is 200; with a viewport of 100 it
    // is -20, which becomes 0.
    const int rest = fileList->viewport()->width() - fileList->columnWidth(1)
                     - fileList->columnWidth(2);
    fileList->setColumnWidth(0, std::max(rest, 0));
}

// Reads the paths back from column 0, in row order; the list is empty when no row is selected.
QStringList PreferencesDialog::selectedPaths() const
{
    QStringList paths;
    for (int i = 0; i < fileList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = fileList->topLevelItem(i);
        if (item->isSelected()) paths.append(item->text(0));
    }
    return paths;
}

void PreferencesDialog::checkSelection()
{
    const bool any = !selectedPaths().isEmpty();
    loadButton->setEnabled(any);
    removeButton->setEnabled(any);
    unloadButton->setEnabled(any);
}

// Cancelling yields an empty list, which is emitted all the same, so a receiver must accept no
// paths. The argument selects the signal; without it the slot would call itself.
void PreferencesDialog::addCompletionFiles()
{
    emit addCompletionFiles(
        Prompter::current()->openFileNames(this, QString(), QString(), QString()));
}

void PreferencesDialog::loadCompletionFiles() { emit loadCompletionFiles(selectedPaths()); }
void PreferencesDialog::removeCompletionFiles() { emit removeCompletionFiles(selectedPaths()); }
void PreferencesDialog::unloadCompletionFiles() { emit unloadCompletionFiles(selectedPaths()); }

// Fitting at each paint of the dialog lets the File column follow a resize; a width the user
// dragged lasts only until then.
void PreferencesDialog::paintEvent(QPaintEvent *)
{
    fitFileColumn();
}
