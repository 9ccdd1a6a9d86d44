// Undo and redo in the editor window: their keys and menu items, enabled exactly when the text's
// history has a step that way, and the document's modified mark following the history.
#include "GuiTestSupport.h"

#include <QMenu>

#include "document/CommandIds.h"

using namespace guitest;

namespace {
// The item of a menu of the shown menu bar, as the menu shows it when it opens.
QAction* MenuItem(CMainFrame& main, const char* menu, int id) {
    QMenu* popup = main.FindMenu(QString::fromUtf8(menu));
    main.UpdateMenu(popup);
    for (QAction* action : popup->actions())
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

// The command's state, and the item of the edit menu showing the same.
void ExpectEnabled(CRunningApp& run, int id, bool enabled, const char* when) {
    QVERIFY2(run.Main().QueryCommand(id).enabled == enabled, when);
    QVERIFY2(MenuItem(run.Main(), "Правка", id)->isEnabled() == enabled, when);
}
} // namespace

class EditorHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void itemsAreEnabledExactlyWhenThereIsAStep();
    void keys_data();
    void keys();
    void theModifiedMarkFollowsTheHistory();
    void anOpenedFileHasNoHistory();
};

void EditorHistoryTest::itemsAreEnabledExactlyWhenThereIsAStep() {
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    QVERIFY(MenuItem(run.Main(), "Правка", cmd::kEditRedo) != nullptr);
    const struct {
        const char* what;
        bool undo, redo;
    } expected[] = {{"fresh", false, false},
                    {"typed", true, false},
                    {"undone", false, true},
                    {"redone", true, false},
                    {"typed again", true, false}};
    for (int i = 0; i < int(std::size(expected)); ++i) {
        if (i == 1 || i == 4)
            Type(view, QStringLiteral("ab"));
        if (i == 2)
            Key(view, Qt::Key_Z, Qt::ControlModifier);
        if (i == 3)
            Key(view, Qt::Key_Y, Qt::ControlModifier);
        ExpectEnabled(run, cmd::kEditUndo, expected[i].undo, expected[i].what);
        ExpectEnabled(run, cmd::kEditRedo, expected[i].redo, expected[i].what);
    }
    // Typed again after the redo: a new step, and nothing left to redo.
    QCOMPARE(LinesOf(view), QStringList{"abab"});
}

void EditorHistoryTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("column");
    const int ctrl = Qt::ControlModifier;
    // After typing "ab", a pause, "cd" and one undo.
    QTest::newRow("Ctrl+Z undoes") << int(Qt::Key_Z) << ctrl << QStringList{""} << 0;
    QTest::newRow("Alt+Backspace undoes")
        << int(Qt::Key_Backspace) << int(Qt::AltModifier) << QStringList{""} << 0;
    QTest::newRow("Ctrl+Y redoes") << int(Qt::Key_Y) << ctrl << QStringList{"ab cd"} << 5;
    QTest::newRow("Ctrl+Shift+Z redoes")
        << int(Qt::Key_Z) << int(ctrl | Qt::ShiftModifier) << QStringList{"ab cd"} << 5;
}

void EditorHistoryTest::keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, lines);
    QFETCH(int, column);
    CRunningApp run;
    CKavroView* view = run.ActiveEditor();
    Type(view, QStringLiteral("ab cd")); // two words, two steps
    Key(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(LinesOf(view), QStringList{"ab "});
    Key(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(LinesOf(view), lines);
    QCOMPARE(view->GetCaret().column, column);
    QVERIFY(view->IsModifiedSinceCompile());
}

void EditorHistoryTest::theModifiedMarkFollowsTheHistory() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.kvr"));
    QVERIFY(WriteBytes(path, "text"));
    CRunningApp run;
    CDocument* doc = run.App().OpenDocumentFile(path.toStdString());
    CKavroView* view = run.ActiveEditor();
    Type(view, QStringLiteral("a"));
    QVERIFY(doc->IsModified());
    Key(view, Qt::Key_Z, Qt::ControlModifier); // back to the text as read
    QVERIFY(!doc->IsModified());
    Key(view, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(doc->IsModified());
    Key(view, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!doc->IsModified());
    QCOMPARE(ReadBytes(path), QByteArray("atext"));
    Key(view, Qt::Key_Z, Qt::ControlModifier); // before the save
    QVERIFY(doc->IsModified());
    Key(view, Qt::Key_Y, Qt::ControlModifier); // back to the saved text
    QVERIFY(!doc->IsModified());
    // Closing it asks nothing: it is as saved.
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileClose));
    QVERIFY(run.boxes.shown.empty());
}

void EditorHistoryTest::anOpenedFileHasNoHistory() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fresh.kvr"));
    QVERIFY(WriteBytes(path, "x"));
    CRunningApp run;
    Type(run.ActiveEditor(), QStringLiteral("typed"));
    run.App().OpenDocumentFile(path.toStdString());
    QVERIFY(!run.Main().QueryCommand(cmd::kEditUndo).enabled);
    QVERIFY(!run.Main().QueryCommand(cmd::kEditRedo).enabled);
}

KAVRO_GUI_TEST_MAIN(EditorHistoryTest)
#include "EditorHistoryTest.moc"
