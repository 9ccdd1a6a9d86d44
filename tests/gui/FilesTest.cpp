// Opening, saving, closing and the offers to save, through real files.
#include "GuiTestSupport.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include "document/CommandIds.h"

using namespace guitest;

namespace {
// Drives the application through its commands, keys and window calls on real files in a temporary
// folder, then checks the bytes on disk, the titles, the documents left open and the boxes shown.
// Each test builds a CRunningApp, whose hooks record questions and answer them from queues, so
// answers must be queued before the action that asks. With nothing queued, a question with a No
// button gets No and a file dialog is cancelled. Settings outlive an application, which the recent
// files test relies on and init() has to undo.
std::string P(const QString& path) {
    return path.toStdString();
}

// The editors of a document, in the order their windows were made.
std::vector<CKavroView*> Editors(CRunningApp& run, CDocument* doc) {
    std::vector<CKavroView*> editors;
    // A stack window's view is no CKavroView, so its frame is left out and does not shift the
    // numbers that "close N" and "activate N" use.
    for (CMDIChildWnd* frame : run.App().GetFrames(doc))
        if (auto* editor = dynamic_cast<CKavroView*>(frame->GetActiveView()))
            editors.push_back(editor);
    return editors;
}

// One step of a sequence on a document's windows: "new" (one more window of the active one),
// "stack" (a stack window), "close N" (the N-th editor, from 1), "activate N", "type TEXT" into
// the active editor, "undo" and "save" (by their keys, in the active window). With none active,
// the document's first window is clicked first.
void RunWindowStep(CRunningApp& run, CDocument* doc, const QString& step) {
    const QString word = step.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space, so typed text may itself hold spaces; empty for a step of
    // one word.
    const QString rest = step.section(QLatin1Char(' '), 1);
    // Closing a window can leave none active, and the steps below need one to receive commands and
    // keys.
    if (run.Main().MDIGetActive() == nullptr)
        run.App().GetFrames(doc).front()->ActivateFrame();
    QWidget* active = run.Main().MDIGetActive()->GetActiveView();
    if (word == QLatin1String("new")) {
        run.Main().ExecuteCommand(cmd::kWindowNew);
    } else if (word == QLatin1String("stack")) {
        run.Main().ExecuteCommand(cmd::kStackWindow);
    } else if (word == QLatin1String("close")) {
        // Numbers are counted afresh at each step, so "close 1" twice closes two different
        // editors. A number with no editor makes at() throw instead of closing the wrong window.
        Editors(run, doc).at(size_t(rest.toInt() - 1))->GetParentFrame()->close();
        // Lets the event loop finish the closing before the next step looks at the windows.
        Idle();
    } else if (word == QLatin1String("activate")) {
        Editors(run, doc).at(size_t(rest.toInt() - 1))->GetParentFrame()->ActivateFrame();
    } else if (word == QLatin1String("type")) {
        Type(active, rest);
    } else if (word == QLatin1String("undo")) {
        Key(active, Qt::Key_Z, Qt::ControlModifier);
    } else if (word == QLatin1String("save")) {
        Key(active, Qt::Key_S, Qt::ControlModifier);
    }
}

// UTF-8 text; "%1" takes the document's title, which is a file name such as close.kvr, or Kavro1
// for a program never saved.
const char* const kAskToSave = "Сохранить изменения в %1?";
} // namespace

class FilesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Qt Test pairs a test with its table by the "_data" ending and runs the test once per row.
    // The names and types given to addColumn must match those in QFETCH.
    void openReadsTheSourceFormat_data();
    void openReadsTheSourceFormat();
    void saveWritesTheSourceFormat_data();
    void saveWritesTheSourceFormat();
    void saveOfANewDocumentAsksForAName();
    void saveAsGoesToTheNewFile();
    void failedSaveIsReportedAndKeepsTheFile();
    void openingAMissingFileKeepsNothing();
    void openingAnOpenFileActivatesIt();
    void closeOffersToSave_data();
    void closeOffersToSave();
    void closingTheLastWindowOffersToSave();
    void exitOffersToSaveEachDocument();
    void closingTheEditorWhileAStackWindowStays();
    void windowsOfOneTextSaveOnlyItsText_data();
    void windowsOfOneTextSaveOnlyItsText();
    void recentFilesAreKeptAndReopen();
    void commandLineFilesOpen();
    void droppedFilesOpen();
    void firstRunAfterOpeningCompiles();
    void anExampleOpensAsANewUntitledDocument();

private:
    // One folder for the whole run, removed with the test object. Rows of one test write the same
    // file name again.
    QTemporaryDir dir;
};

void FilesTest::init() {
    // Runs before each test and row. Removing the group drops the entries under it, so files
    // opened by earlier tests cannot fill the list that the recent files test counts.
    QSettings().remove(QStringLiteral("Recent File List"));
}

void FilesTest::openReadsTheSourceFormat_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF between lines") << QByteArray("a\r\nb") << QStringList({"a", "b"});
    // A line end closes its line and does not start another, so two CR LF give two lines, not
    // three.
    QTest::newRow("a final line end disappears")
        << QByteArray("a\r\nb\r\n") << QStringList({"a", "b"});
    // Here the second CR LF closes an empty line, which therefore counts: "a" and "".
    QTest::newRow("an empty last line") << QByteArray("a\r\n\r\n") << QStringList({"a", ""});
    QTest::newRow("LF alone") << QByteArray("a\nb") << QStringList({"a", "b"});
    // Even an empty file gives the editor one line, so the caret has somewhere to stand.
    QTest::newRow("empty file") << QByteArray() << QStringList({""});
    QTest::newRow("windows-1251 bytes")
        << QByteArray("\xef\xf0\xee") << QStringList({QString::fromUtf8("про")});
}

void FilesTest::openReadsTheSourceFormat() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QString path = dir.filePath(QStringLiteral("open.kvr"));
    QVERIFY(WriteBytes(path, bytes));
    CRunningApp run;
    CDocument* doc = run.App().OpenDocumentFile(P(path));
    QVERIFY(doc != nullptr);
    // The opened document has to become the active one, ahead of the untitled program made at the
    // start.
    QCOMPARE(run.ActiveDoc(), doc);
    QCOMPARE(LinesOf(run.ActiveEditor()), lines);
    QCOMPARE(Utf8(doc->GetTitle()), std::string("open.kvr"));
    QCOMPARE(QString::fromStdString(doc->GetPathName()), QFileInfo(path).absoluteFilePath());
    QVERIFY(!doc->IsModified());
    // Typing right after opening therefore goes in front of the text, which the expected bytes of
    // the save tests depend on.
    QCOMPARE(run.ActiveEditor()->GetCaret(), TextPos{});
    QCOMPARE(run.Main().windowTitle(), QStringLiteral("Kavro - open.kvr"));
}

void FilesTest::saveWritesTheSourceFormat_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("after");
    // The file's final CR LF is not written back: it was dropped on reading, and saving puts CR LF
    // only between lines.
    QTest::newRow("lines joined by CR LF, none at the end")
        << QByteArray("a\r\nb\r\n") << QStringLiteral("x") << QByteArray("xa\r\nb");
    // Typing "y" and erasing it marks the document modified while its text stays one empty line.
    // Joining a single empty line gives no bytes, so the original CR LF goes as well.
    QTest::newRow("one empty line saves an empty file")
        << QByteArray("\r\n") << QStringLiteral("y\b") << QByteArray();
    // "ё" is 0xB8 and "Я" is 0xDF, with Enter saved as CR LF: four bytes in all.
    QTest::newRow("cyrillic as windows-1251")
        << QByteArray() << QString::fromUtf8("ё\nЯ") << QByteArray("\xb8\r\n\xdf");
}

void FilesTest::saveWritesTheSourceFormat() {
    QFETCH(QByteArray, before);
    QFETCH(QString, typed);
    QFETCH(QByteArray, after);
    const QString path = dir.filePath(QStringLiteral("save.kvr"));
    QVERIFY(WriteBytes(path, before));
    CRunningApp run;
    QVERIFY(run.App().OpenDocumentFile(P(path)) != nullptr);
    Type(run.ActiveEditor(), typed);
    QVERIFY(run.ActiveDoc()->IsModified());
    Key(run.ActiveEditor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(ReadBytes(path), after);
    QVERIFY(!run.ActiveDoc()->IsModified());
    QVERIFY(run.dialogSuggestions.empty()); // a document with a file is saved without asking
    // No file with this ending may stay beside the saved one.
    QVERIFY(!QFile::exists(path + QStringLiteral(".kavro-save")));
}

void FilesTest::saveOfANewDocumentAsksForAName() {
    CRunningApp run;
    Type(run.ActiveEditor(), QStringLiteral("abc"));
    const QString chosen = dir.filePath(QStringLiteral("named"));
    // Chosen without an extension on purpose, to see it added.
    run.fileAnswers.push_back(P(chosen));
    Key(run.ActiveEditor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(int(run.dialogSuggestions.size()), 1);
    // Only the end is compared, as the suggestion may carry a folder in front of the name.
    QVERIFY(
        QString::fromStdString(run.dialogSuggestions[0]).endsWith(QStringLiteral("Kavro1.kvr")));
    // The extension of the document string is added.
    QCOMPARE(ReadBytes(chosen + QStringLiteral(".kvr")), QByteArray("abc"));
    QCOMPARE(Utf8(run.ActiveDoc()->GetTitle()), std::string("named.kvr"));
    // The window's title has to follow the new name too, not just the document's.
    QCOMPARE(run.App().GetFrames(run.ActiveDoc()).front()->windowTitle(),
             QStringLiteral("named.kvr"));
}

void FilesTest::saveAsGoesToTheNewFile() {
    const QString first = dir.filePath(QStringLiteral("first.kvr"));
    const QString second = dir.filePath(QStringLiteral("second.kvr"));
    QVERIFY(WriteBytes(first, "old"));
    CRunningApp run;
    run.App().OpenDocumentFile(P(first));
    Type(run.ActiveEditor(), QStringLiteral("new "));
    run.fileAnswers.push_back(P(second));
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileSaveAs));
    QCOMPARE(ReadBytes(second), QByteArray("new old"));
    // The first file keeps its old text: the typed change goes only to the new one, which from
    // then on is the document's file.
    QCOMPARE(ReadBytes(first), QByteArray("old"));
    QCOMPARE(QString::fromStdString(run.ActiveDoc()->GetPathName()),
             QFileInfo(second).absoluteFilePath());
    // Cancelling the dialog saves nothing.
    Type(run.ActiveEditor(), QStringLiteral("x"));
    // The one queued answer was used by the save before, so the hook returns no name and the
    // dialog counts as cancelled. The command still reports that it was carried out.
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileSaveAs));
    QCOMPARE(ReadBytes(second), QByteArray("new old"));
    QVERIFY(run.ActiveDoc()->IsModified());
}

void FilesTest::failedSaveIsReportedAndKeepsTheFile() {
    CRunningApp run;
    Type(run.ActiveEditor(), QStringLiteral("abc"));
    // The folder does not exist, so the file cannot be created there.
    run.fileAnswers.push_back(P(dir.filePath(QStringLiteral("no/such/folder/x.kvr"))));
    Key(run.ActiveEditor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(int(run.boxes.shown.size()), 1);
    QVERIFY(Utf8(run.boxes.shown[0].text).starts_with("Не удалось сохранить файл"));
    QVERIFY(run.ActiveDoc()->IsModified());
    // The failed name is not kept, so the document stays untitled and modified, with its text
    // still waiting to be saved.
    QVERIFY(run.ActiveDoc()->GetPathName().empty());
}

void FilesTest::openingAMissingFileKeepsNothing() {
    CRunningApp run;
    QVERIFY(run.App().OpenDocumentFile(P(dir.filePath(QStringLiteral("missing.kvr")))) == nullptr);
    QCOMPARE(int(run.boxes.shown.size()), 1);
    QVERIFY(Utf8(run.boxes.shown[0].text).starts_with("Не удалось открыть файл"));
    // Only the untitled program from the start is left: the failed opening must leave neither a
    // document nor a window.
    QCOMPARE(int(run.ProgramDocs().size()), 1);
    QCOMPARE(int(run.Main().GetChildFrames().size()), 2); // Kavro1 and the terminal
}

void FilesTest::openingAnOpenFileActivatesIt() {
    const QString path = dir.filePath(QStringLiteral("twice.kvr"));
    QVERIFY(WriteBytes(path, "x"));
    CRunningApp run;
    CDocument* doc = run.App().OpenDocumentFile(P(path));
    // Makes another document active, so that the second opening has something to switch back from.
    run.Main().ExecuteCommand(cmd::kFileNew);
    QCOMPARE(run.App().OpenDocumentFile(P(path)), doc);
    QCOMPARE(run.ActiveDoc(), doc);
    // Kavro1, twice.kvr and the new program. A fourth would mean that the file had been loaded
    // twice.
    QCOMPARE(int(run.ProgramDocs().size()), 3);
}

void FilesTest::closeOffersToSave_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    // Answers travel through the table as int and are turned back into MsgResult by the test.
    QTest::newRow("yes saves and closes") << int(MsgResult::Yes) << true << true;
    QTest::newRow("no closes") << int(MsgResult::No) << true << false;
    QTest::newRow("cancel keeps it open") << int(MsgResult::Cancel) << false << false;
}

void FilesTest::closeOffersToSave() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    const QString path = dir.filePath(QStringLiteral("close.kvr"));
    QVERIFY(WriteBytes(path, "a"));
    CRunningApp run;
    run.App().OpenDocumentFile(P(path));
    Type(run.ActiveEditor(), QStringLiteral("b"));
    run.boxes.answers.push_back(MsgResult(answer));
    // True even when the answer is Cancel: it says that the command ran, not that the document
    // closed.
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileClose));
    QCOMPARE(int(run.boxes.shown.size()), 1);
    QCOMPARE(Utf8(run.boxes.shown[0].text),
             QString::fromUtf8(kAskToSave).arg("close.kvr").toStdString());
    QCOMPARE(run.boxes.shown[0].buttons, MsgButtons::YesNoCancel);
    // Kavro1 stays open throughout, so one document means that the file was closed and two that it
    // was kept.
    QCOMPARE(int(run.ProgramDocs().size()), closed ? 1 : 2);
    // The caret stood at the start, so "b" typed into "a" saves as "ba".
    QCOMPARE(ReadBytes(path), saved ? QByteArray("ba") : QByteArray("a"));
}

void FilesTest::closingTheLastWindowOffersToSave() {
    CRunningApp run;
    Type(run.ActiveEditor(), QStringLiteral("b"));
    run.boxes.answers.push_back(MsgResult::Cancel);
    CMDIChildWnd* frame = run.Main().MDIGetActive();
    // close() returns false when the window refuses, and after Cancel the document must still be
    // there.
    QVERIFY(!frame->close());
    QCOMPARE(int(run.boxes.shown.size()), 1);
    QCOMPARE(Utf8(run.boxes.shown[0].text),
             QString::fromUtf8(kAskToSave).arg("Kavro1").toStdString());
    QCOMPARE(int(run.ProgramDocs().size()), 1);
    // An unmodified document closes without a question.
    run.ActiveDoc()->SetModifiedFlag(false);
    // With the flag cleared by hand, the same window closes and the count of boxes stays at one.
    QVERIFY(frame->close());
    Idle();
    QCOMPARE(int(run.ProgramDocs().size()), 0);
    QCOMPARE(int(run.boxes.shown.size()), 1);
}

void FilesTest::exitOffersToSaveEachDocument() {
    CRunningApp run;
    Type(run.ActiveEditor(), QStringLiteral("a"));
    run.Main().ExecuteCommand(cmd::kFileNew);
    Type(run.ActiveEditor(), QStringLiteral("b"));
    // The first document is given up and the second cancels. Cancel has to hold for the whole
    // exit, so both documents are still open afterwards, including the one answered with No.
    run.boxes.answers = {MsgResult::No, MsgResult::Cancel};
    QVERIFY(run.Main().ExecuteCommand(cmd::kAppExit));
    QCOMPARE(int(run.boxes.shown.size()), 2);
    QVERIFY(run.Main().isVisible()); // cancelled: the program goes on
    QCOMPARE(int(run.ProgramDocs().size()), 2);
    // The earlier No was not remembered as a decision, so the second exit gets an answer for both
    // documents again.
    run.boxes.answers = {MsgResult::No, MsgResult::No};
    run.Main().ExecuteCommand(cmd::kAppExit);
    QVERIFY(!run.Main().isVisible());
    QCOMPARE(int(run.ProgramDocs().size()), 0);
}

void FilesTest::closingTheEditorWhileAStackWindowStays() {
    const QString path = dir.filePath(QStringLiteral("kept.kvr"));
    QVERIFY(WriteBytes(path, "old"));
    CRunningApp run;
    CKavroDoc* doc = static_cast<CKavroDoc*>(run.App().OpenDocumentFile(P(path)));
    // Taken before the stack window opens, since that window then becomes the active one.
    CMDIChildWnd* editorFrame = run.Main().MDIGetActive();
    Type(run.ActiveEditor(), QStringLiteral("new "));
    QVERIFY(run.Main().ExecuteCommand(cmd::kStackWindow));
    // The editor and the stack window: two views on one document, so closing either leaves the
    // document alive.
    QCOMPARE(int(doc->GetViews().size()), 2);

    // The offer to save comes first; cancelling keeps the editor.
    run.boxes.answers = {MsgResult::Cancel};
    // The question comes although another window of the document stays, because the text goes with
    // its last editor.
    QVERIFY(!editorFrame->close());
    QCOMPARE(int(run.boxes.shown.size()), 1);
    QVERIFY(doc->GetEditorView() != nullptr);

    // Not saving: the editor goes, the stack window stays with a document that has no text.
    run.boxes.answers = {MsgResult::No};
    QVERIFY(editorFrame->close());
    Idle();
    QCOMPARE(int(run.boxes.shown.size()), 2);
    QVERIFY(run.App().IsDocumentAlive(doc));
    // From here the document lives without a text; the checks below make sure that nothing which
    // needs one can be started.
    QVERIFY(doc->GetEditorView() == nullptr);
    QCOMPARE(run.ActiveDoc(), doc);
    // The message carries the command's number, so a failure tells which of the eight was left
    // enabled.
    for (const int id : {cmd::kFileSave, cmd::kFileSaveAs, cmd::kCompile, cmd::kRun, cmd::kRestart,
                         cmd::kRunToCursor, cmd::kStepInto, cmd::kVmStep})
        QVERIFY2(!run.Main().QueryCommand(id).enabled, qPrintable(QString::number(id)));
    QVERIFY(run.Main().QueryCommand(cmd::kStackWindow).enabled);
    QVERIFY(!doc->IsModified());
    // Saving is refused outright, so the file keeps its text.
    QVERIFY(!doc->OnSaveDocument(P(path)));
    QCOMPARE(ReadBytes(path), QByteArray("old"));

    // The last window closes the document without a question.
    QVERIFY(run.Main().MDIGetActive()->close());
    Idle();
    QVERIFY(!run.App().IsDocumentAlive(doc));
    QCOMPARE(int(run.boxes.shown.size()), 2);
}

void FilesTest::windowsOfOneTextSaveOnlyItsText_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("file");
    // The remaining window shows the same text, so the save must write both lines although the
    // first window has gone.
    QTest::newRow("a second window, the first closed, saved")
        << QStringList{"new", "close 1", "save"} << QByteArray("old\r\ntext");
    QTest::newRow("typed in the second, the first closed")
        << QStringList{"new", "type x", "close 1", "save"} << QByteArray("xold\r\ntext");
    // The "x" typed before the second window existed must be part of the text that window saves.
    QTest::newRow("typed in the first, the first closed")
        << QStringList{"type x", "new", "close 1", "save"} << QByteArray("xold\r\ntext");
    QTest::newRow("typed in both, the second closed")
        << QStringList{"type a", "new", "type b", "close 2", "save"}
        << QByteArray("baold\r\ntext"); // the second's caret stood at the start
    // The undo key goes to the new window, yet it takes back the "x" typed in the first: the
    // history belongs to the text, not to the window.
    QTest::newRow("undone in the other window")
        << QStringList{"type x", "new", "undo", "save"} << QByteArray("old\r\ntext");
    // The third window is active and gets the "z". Closing 3 and then 1 leaves the second, which
    // never received a key but must save "zold".
    QTest::newRow("three windows, the middle one saves")
        << QStringList{"new", "new", "type z", "close 3", "close 1", "save"}
        << QByteArray("zold\r\ntext");
    // "activate 1" leaves the stack window, so that "new" adds an editor. Closing the last editor
    // brings the offer to save, answered No by default, so "q" is lost. The final "save" finds
    // only the stack window and leaves the file alone.
    QTest::newRow("every editor closed, a stack window left")
        << QStringList{"type q", "stack", "activate 1", "new", "close 1", "close 1", "save"}
        << QByteArray("old\r\ntext");
}

// No way of opening, editing and closing a document's windows makes a save write anything but
// the document's text: an empty second window once took the text's place.
void FilesTest::windowsOfOneTextSaveOnlyItsText() {
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, file);
    const QString path = dir.filePath(QStringLiteral("windows.kvr"));
    QVERIFY(WriteBytes(path, "old\r\ntext"));
    CRunningApp run;
    run.App().CloseDocument(run.ProgramDocs().front()); // only the file's windows are left
    CDocument* doc = run.App().OpenDocumentFile(P(path));
    QVERIFY(doc != nullptr);
    for (const QString& step : steps) {
        RunWindowStep(run, doc, step);
        // Checked after each step, since the next one uses the document's pointer; the message
        // names the step that closed it.
        QVERIFY2(run.App().IsDocumentAlive(doc), qPrintable(step));
    }
    QCOMPARE(ReadBytes(path), file);
}

void FilesTest::recentFilesAreKeptAndReopen() {
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        paths << dir.filePath(QStringLiteral("recent%1.kvr").arg(i));
        QVERIFY(WriteBytes(paths.back(), QByteArray::number(i)));
    }
    {
        CRunningApp run;
        for (const QString& path : paths)
            run.App().OpenDocumentFile(P(path));
        const CRecentFileList& list = run.App().GetRecentFileList();
        QCOMPARE(list.GetCount(), 4);
        QCOMPARE(list[0], QFileInfo(paths[4]).absoluteFilePath());
        QCOMPARE(list[3], QFileInfo(paths[1]).absoluteFilePath());
        QCOMPARE(list.GetMenuText(0).left(3), QStringLiteral("&1 "));
    }
    // Kept in the settings, kavro/kavro.conf in the XDG place, read at the next start.
    QSettings settings(QStringLiteral("kavro"), QStringLiteral("kavro"));
    QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(),
             QFileInfo(paths[4]).absoluteFilePath());
    CRunningApp run;
    QCOMPARE(run.App().GetRecentFileList().GetCount(), 4);
    QVERIFY(run.Main().QueryCommand(cmd::kFileMru1 + 3).enabled);
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileMru1 + 2));
    QCOMPARE(Utf8(run.ActiveDoc()->GetTitle()), std::string("recent2.kvr"));
    // An entry whose file is gone leaves the list when chosen.
    QFile::remove(paths[4]);
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileMru1 + 1));
    QCOMPARE(run.App().GetRecentFileList().GetCount(), 3);
}

void FilesTest::commandLineFilesOpen() {
    const QString a = dir.filePath(QStringLiteral("a.kvr"));
    const QString b = dir.filePath(QStringLiteral("b.kvr"));
    QVERIFY(WriteBytes(a, "1"));
    QVERIFY(WriteBytes(b, "2"));
    CRunningApp run({a, b});
    QVERIFY(run.started);
    QCOMPARE(int(run.ProgramDocs().size()), 2); // and no Kavro1
    // Files open in the order given, so the last one ends up active.
    QCOMPARE(Utf8(run.ActiveDoc()->GetTitle()), std::string("b.kvr"));
    // A file that cannot be opened ends the start-up, after its report.
    CRunningApp failing({dir.filePath(QStringLiteral("none.kvr"))});
    // This second application took over the box hook when it was made, so the report is in its own
    // list. Declared later, it is destroyed first and hands the hook back to the other.
    QVERIFY(!failing.started);
    QCOMPARE(int(failing.boxes.shown.size()), 1);
}

void FilesTest::droppedFilesOpen() {
    const QString path = dir.filePath(QStringLiteral("dropped.kvr"));
    QVERIFY(WriteBytes(path, "x"));
    CRunningApp run;
    // The events keep only a pointer to this object, so it must outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&run.Main(), &enter);
    // The window has to accept the drag when it enters; in a real drag, Qt delivers a drop only to
    // a target that did.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&run.Main(), &drop);
    QCOMPARE(int(run.ProgramDocs().size()), 2);
    QCOMPARE(Utf8(run.ActiveDoc()->GetTitle()), std::string("dropped.kvr"));
}

void FilesTest::firstRunAfterOpeningCompiles() {
    const QString path = dir.filePath(QStringLiteral("flag.kvr"));
    QVERIFY(WriteBytes(path, "x"));
    CRunningApp run;
    run.App().OpenDocumentFile(P(path));
    // Opening leaves the document unmodified but not yet compiled: these are two separate flags,
    // and the second one makes the first run compile.
    QVERIFY(run.ActiveEditor()->IsModifiedSinceCompile());
}

// Файл → Примеры lists the installed examples; one opens as a copy without a name, so saving
// asks for one and the installed file stays as it was.
void FilesTest::anExampleOpensAsANewUntitledDocument() {
    CRunningApp run;
    QMenu* file = run.Main().FindMenu(QString::fromUtf8("Файл"));
    QVERIFY(file != nullptr);
    QMenu* examples = nullptr;
    for (QAction* action : file->actions())
        if (action->menu() != nullptr && action->text() == QString::fromUtf8("Пр&имеры"))
            examples = action->menu();
    QVERIFY(examples != nullptr);
    emit examples->aboutToShow();
    QAction* hello = nullptr;
    for (QAction* action : examples->actions())
        if (action->text() == QStringLiteral("hello.kvr"))
            hello = action;
    QVERIFY(hello != nullptr);
    const QString installed =
        QCoreApplication::applicationDirPath() + QStringLiteral("/examples/hello.kvr");
    const QByteArray before = ReadBytes(installed);
    QVERIFY(!before.isEmpty());
    const size_t documents = run.ProgramDocs().size();
    hello->trigger();
    QCOMPARE(run.ProgramDocs().size(), documents + 1);
    CKavroDoc* doc = run.ActiveDoc();
    QVERIFY(doc->GetPathName().empty());
    QCOMPARE(Utf8(doc->GetTitle()), std::string("Kavro2"));
    QVERIFY(!doc->IsModified());
    QCOMPARE(QByteArray::fromStdString(run.ActiveEditor()->GetBuffer().GetText()),
             before + QByteArray("\r\n"));
    Type(run.ActiveEditor(), QStringLiteral("x"));
    const QString chosen = dir.filePath(QStringLiteral("mine.kvr"));
    run.fileAnswers.push_back(P(chosen));
    Key(run.ActiveEditor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(int(run.dialogSuggestions.size()), 1);
    QVERIFY(QFile::exists(chosen));
    QCOMPARE(ReadBytes(installed), before);
}

KAVRO_GUI_TEST_MAIN(FilesTest)
#include "FilesTest.moc"
