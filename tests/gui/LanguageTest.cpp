// Every text of the shell is Russian: each menu the user can open (the menu bars in every state,
// their submenus, a window's own menu, the toolbar's), and the dialogs to open and to save a file
// with a folder of files in them — labels, buttons, tips, the filters, and the list's names of
// sizes, types and dates. A word of Latin letters alone is a fault unless it is a name the
// program keeps (Kavro, its file extension) or a key's name after a tab.
#include "GuiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTreeView>

#include "document/CommandIds.h"
#include "platform/CFileDialog.h"
#include "platform/MessageBox.h"

using namespace guitest;

namespace {
// The names that stay as they are in a Russian text.
// Names, and the names of files a task is made of, which stay as they are written.
const QStringList kKeptNames = {QStringLiteral("Kavro"),   QStringLiteral("kvr"),
                                QStringLiteral("Windows"), QStringLiteral("zip"),
                                QStringLiteral("problem"), QStringLiteral("course"),
                                QStringLiteral("yaml")};

// The words of Latin letters alone in a text shown to the user, the key after a tab left out.
QStringList LatinWords(QString text) {
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    QStringList words;
    static const QRegularExpression latin(QStringLiteral("(?<![\\w])[A-Za-z]+(?![\\w])"));
    for (auto match = latin.globalMatch(text); match.hasNext();) {
        const QString word = match.next().captured();
        if (!kKeptNames.contains(word))
            words << word;
    }
    return words;
}

// Opens a menu as the user does and walks its items and submenus; `skip` are the menus whose
// entries are the user's own names (files, windows).
void WalkMenu(CMDIFrameWnd& main, QMenu* menu, const QString& path, QStringList& faults,
              const QStringList& skip = {}) {
    main.UpdateMenu(menu);
    emit menu->aboutToShow();
    const QString here = path + QLatin1Char('/') + menu->title().remove(QLatin1Char('&'));
    for (const QString& word : LatinWords(menu->title()))
        faults << here + QStringLiteral(": ") + word;
    if (skip.contains(menu->title().remove(QLatin1Char('&'))))
        return;
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        if (action->menu() != nullptr) {
            WalkMenu(main, action->menu(), here, faults, skip);
            continue;
        }
        // The window list's entries are the windows' titles, the user's files.
        if (QRegularExpression(QStringLiteral("^&\\d ")).match(action->text()).hasMatch())
            continue;
        for (const QString& word : LatinWords(action->text()) + LatinWords(action->statusTip()) +
                                       LatinWords(action->toolTip()))
            faults << here + QLatin1Char('/') + action->text() + QStringLiteral(": ") + word;
    }
}

void WalkMenuBar(CMDIFrameWnd& main, const QString& state, QStringList& faults) {
    for (QAction* action : main.menuBar()->actions())
        if (action->menu() != nullptr)
            WalkMenu(main, action->menu(), state, faults, {QString::fromUtf8("Примеры")});
}

// What a dialog shows: its title, labels, buttons with their tips, the choices of its lists,
// the list's header and, but for the names of the files, every cell of its rows.
void WalkFileDialog(CFileDialog& dialog, const QString& folder, QStringList& faults) {
    QStringList texts = {dialog.windowTitle()};
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->isVisibleTo(&dialog))
            texts << label->text();
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&dialog))
            texts << button->text() << button->toolTip();
    for (QComboBox* box : dialog.findChildren<QComboBox*>())
        if (box->objectName() == QLatin1String("fileTypeCombo"))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr) {
        faults << QStringLiteral("no list of files");
        return;
    }
    QAbstractItemModel* model = list->model();
    for (int column = 0; column < model->columnCount(); ++column)
        texts << model->headerData(column, Qt::Horizontal).toString();
    const QModelIndex root = list->rootIndex();
    if (model->rowCount(root) < 3)
        faults << QStringLiteral("the folder shows %1 files").arg(model->rowCount(root));
    for (int row = 0; row < model->rowCount(root); ++row)
        for (int column = 1; column < model->columnCount(root); ++column)
            texts << model->index(row, column, root).data().toString();
    for (const QString& text : texts)
        for (const QString& word : LatinWords(text))
            faults << folder + QStringLiteral(": \"") + text + QStringLiteral("\": ") + word;
}
} // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    void everyMenuIsRussian();
    void theFileDialogsAreRussian_data();
    void theFileDialogsAreRussian();
    void sizesInTheProgramsWords_data();
    void sizesInTheProgramsWords();
    void theBoxesButtonsAreRussian();
};

void LanguageTest::everyMenuIsRussian() {
    CRunningApp run;
    QStringList faults;
    // The recent-file list is empty: its item says so.
    WalkMenuBar(run.Main(), QStringLiteral("program"), faults);
    QVERIFY(run.Main()
                .FindMenu(QString::fromUtf8("Файл"))
                ->actions()
                .contains(run.Main().GetCommandAction(cmd::kFileMru1)));
    // A window's own menu, and the one the toolbar's place opens.
    CMDIChildWnd* editor = run.Main().MDIGetActive();
    WalkMenu(run.Main(), editor->systemMenu(), QStringLiteral("window"), faults);
    QMenu* bars = run.Main().createPopupMenu();
    if (bars != nullptr) {
        WalkMenu(run.Main(), bars, QStringLiteral("toolbar"), faults);
        delete bars;
    }
    // With the terminal active, and with no document at all.
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    WalkMenuBar(run.Main(), QStringLiteral("terminal"), faults);
    WalkMenu(run.Main(), run.Main().GetTerminalFrame()->systemMenu(), QStringLiteral("terminal"),
             faults);
    run.App().CloseDocument(run.ProgramDocs().front());
    Idle();
    WalkMenuBar(run.Main(), QStringLiteral("main"), faults);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void LanguageTest::theFileDialogsAreRussian_data() {
    QTest::addColumn<bool>("open");
    QTest::newRow("open") << true;
    QTest::newRow("save as") << false;
}

// A folder of a program, a text file, a picture, a file of no known kind and a folder.
void LanguageTest::theFileDialogsAreRussian() {
    QFETCH(bool, open);
    CRunningApp run;
    QTemporaryDir folder;
    QVERIFY(WriteBytes(folder.filePath(QStringLiteral("sum.kvr")), "программа\r\nконец"));
    QVERIFY(WriteBytes(folder.filePath(QStringLiteral("notes.txt")), QByteArray(3000, 'x')));
    QVERIFY(WriteBytes(folder.filePath(QStringLiteral("data.bin")), QByteArray(1, '\0')));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("tasks")));
    const std::unique_ptr<CFileDialog> dialog =
        run.App().MakeFileDialog(open, run.App().GetTemplate(ProgramWindow::Editor), folder.path());
    // The program's own files first, then every file, which the list shows here.
    QCOMPARE(dialog->nameFilters(), Utf8Lines({"Программы Kavro (*.kvr)", "Все файлы (*)"}));
    dialog->selectNameFilter(dialog->nameFilters().back());
    dialog->show();
    auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(list != nullptr);
    QVERIFY(WaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 4; }));
    QStringList faults;
    WalkFileDialog(*dialog, folder.path(), faults);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The program's own files by their type's name.
    QStringList types;
    for (int row = 0; row < 4; ++row)
        types << list->model()->index(row, 2, list->rootIndex()).data().toString();
    QVERIFY(types.contains(QString::fromUtf8("Программа Kavro")));
    QVERIFY(types.contains(QString::fromUtf8("Папка")));
    dialog->reject();
}

void LanguageTest::sizesInTheProgramsWords_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << qint64(1) << QString::fromUtf8("1 байт");
    QTest::newRow("two") << qint64(2) << QString::fromUtf8("2 байта");
    QTest::newRow("twelve") << qint64(12) << QString::fromUtf8("12 байт");
    QTest::newRow("twenty-three") << qint64(23) << QString::fromUtf8("23 байта");
    QTest::newRow("a hundred and eleven") << qint64(111) << QString::fromUtf8("111 байт");
    QTest::newRow("kilobytes") << qint64(3000) << QString::fromUtf8("2,9 кБ");
    QTest::newRow("megabytes") << qint64(5000000) << QString::fromUtf8("4,8 МБ");
}

void LanguageTest::sizesInTheProgramsWords() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    CRunningApp run; // the program's locale
    QCOMPARE(CFileListModel::SizeText(bytes), text);
}

// Every kind of message box the program shows: its buttons' words, "ОК" among them, which Qt's
// translation leaves in Latin letters.
void LanguageTest::theBoxesButtonsAreRussian() {
    CRunningApp run; // the program's translations
    QStringList faults;
    const CRealBoxes real([&](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            for (const QString& word : LatinWords(button->text()))
                faults << box.text() + QStringLiteral(": ") + word;
    });
    for (const MsgButtons buttons :
         {MsgButtons::Ok, MsgButtons::OkCancel, MsgButtons::YesNo, MsgButtons::YesNoCancel})
        ShowMessageBox(&run.Main(), "Текст"_cp, "Kavro", MsgIcon::Information, buttons);
    QCOMPARE(real.Seen(), 4);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

KAVRO_GUI_TEST_MAIN(LanguageTest)
#include "LanguageTest.moc"
