// Tests of the preferences dialog and of the menu item enabler.
#include "gui/menuitemenabler.h"
#include "gui/preferencesdialog.h"
#include "scripted_prompter.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

// Searches nested children too and returns the first button whose text is exactly the one given,
// or null. A mnemonic ampersand in a label would keep it from matching.
static QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text) return b;
    return nullptr;
}

class PreferencesTest : public QObject {
    Q_OBJECT

private slots:
    void dialogShowsAndEmitsPaths()
    {
        ScriptedPrompter prompter;
        Prompter::install(&prompter);
        // The dialog is expected to delete itself after Ok; the guarded pointer turns null then,
        // which the end of the test waits for.
        QPointer<PreferencesDialog> dialog = new PreferencesDialog(nullptr, nullptr);
        dialog->show();
        QVERIFY(dialog->isModal());
        QTreeWidget *list = dialog->findChild<QTreeWidget *>();
        QVERIFY(list);

        WordFileStateList files;
        // Inserted in reverse so that the rows below show the order by path: "/A" first, then
        // "/z". The pair (1, 1) appears as "True" and "Loaded", (0, 2) as "False" and "Not found".
        files.insert(QStringLiteral("/z"), WordFileState(1, 1));
        files.insert(QStringLiteral("/A"), WordFileState(0, 2));
        dialog->updateWordFileList(files);
        QCOMPARE(list->topLevelItemCount(), 2);
        const QStringList first{list->topLevelItem(0)->text(0), list->topLevelItem(0)->text(1),
                                list->topLevelItem(0)->text(2)};
        const QStringList second{list->topLevelItem(1)->text(0), list->topLevelItem(1)->text(1),
                                 list->topLevelItem(1)->text(2)};
        QCOMPARE(first, (QStringList{"/A", "False", "Not found"}));
        QCOMPARE(second, (QStringList{"/z", "True", "Loaded"}));

        QPushButton *load = button(dialog, QStringLiteral("Load"));
        QPushButton *unload = button(dialog, QStringLiteral("Unload"));
        QPushButton *remove = button(dialog, QStringLiteral("Remove"));
        for (QPushButton *b : {load, unload, remove}) QVERIFY(b && !b->isEnabled());
        // Selected from the bottom up, while the signal must list the paths in row order.
        list->topLevelItem(1)->setSelected(true);
        list->topLevelItem(0)->setSelected(true);
        for (QPushButton *b : {load, unload, remove}) QVERIFY(b->isEnabled());

        // A spy records only what is emitted after its construction, so all four exist before the
        // first click.
        QSignalSpy unloaded(dialog.data(), qOverload<QStringList>(&PreferencesDialog::unloadCompletionFiles));
        QSignalSpy loaded(dialog.data(), qOverload<QStringList>(&PreferencesDialog::loadCompletionFiles));
        QSignalSpy removed(dialog.data(), qOverload<QStringList>(&PreferencesDialog::removeCompletionFiles));
        QSignalSpy added(dialog.data(), qOverload<QStringList>(&PreferencesDialog::addCompletionFiles));
        unload->click();
        QCOMPARE(unloaded.size(), 1);
        QCOMPARE(unloaded[0][0].toStringList(), (QStringList{"/A", "/z"}));
        // Unload must not also emit one of the other requests for the same selection.
        QCOMPARE(loaded.size() + removed.size(), 0);

        list->clearSelection();
        for (QPushButton *b : {load, unload, remove}) QVERIFY(!b->isEnabled());

        button(dialog, QStringLiteral("Add"))->click();   /* the file dialog is cancelled */
        // The signal comes even after a cancelled dialog, with an empty list, so a receiver has to
        // accept one.
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0][0].toStringList(), QStringList());

        // An update replaces the rows instead of adding to them, so an empty list clears the two
        // from before.
        dialog->updateWordFileList(WordFileStateList());
        QCOMPARE(list->topLevelItemCount(), 0);

        button(dialog, QStringLiteral("Ok"))->click();
        // The deletion may wait for the event loop, so the check is retried while events are
        // processed.
        QTRY_VERIFY(dialog.isNull());
        Prompter::install(nullptr);
    }

    void enablerFollowsTheSignal()
    {
        QAction item(QStringLiteral("Next input"));
        item.setEnabled(false);
        MenuItemEnabler enabler(&item);
        QList<bool> states;
        // The repeated true shows that the state is set to the argument and not toggled.
        for (bool b : {true, true, false}) {
            enabler.setItemEnabled(b);
            states.append(item.isEnabled());
        }
        QCOMPARE(states, (QList<bool>{true, true, false}));
    }
};

QTEST_MAIN(PreferencesTest)
#include "preferences_test.moc"
