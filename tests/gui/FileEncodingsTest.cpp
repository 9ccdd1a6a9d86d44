// Program files from other editors: read as UTF-8 or Windows-1251 by the runner's rule, saved
// back byte for byte in the encoding they came in, refused when they hold what Windows-1251
// cannot, and the encoding shown in the status bar.
#include "GuiTestSupport.h"

#include <QFileInfo>

#include "document/CommandIds.h"

using namespace guitest;

namespace {
// Puts programs on disk as exact bytes, opens them in a running application, types, saves, and
// compares the bytes that come back. Data tables drive the round trip and the refusal tests, with
// a fresh application for each row; the other tests follow one case through. A file dialog's
// answer has to be queued before the command that asks, because the hook takes it at that moment.
// The pane's text is waited for instead of being read at once.
const QByteArray kMark("\xef\xbb\xbf");

QByteArray Utf8Bytes(const char* text) {
    return QByteArray(text);
}
// Gives one byte per character where UTF-8 takes two or more: "ё" becomes the single byte 0xB8.
QByteArray Cp1251Bytes(const char* utf8) {
    return QByteArray::fromStdString(Cp(utf8));
}
} // namespace

class FileEncodingsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each data row; if it fails, that test is not run.
    void init() { QVERIFY(dir.isValid()); }
    void filesSaveBackInTheirEncoding_data();
    void filesSaveBackInTheirEncoding();
    void saveAsKeepsTheEncoding();
    void aNewProgramIsWindows1251();
    void aUtf8ProgramCompiles();
    void aCharacterWindows1251LacksIsRefused_data();
    void aCharacterWindows1251LacksIsRefused();
    void thePaneFollowsTheActiveProgram();

private:
    // Returns the full path, or an empty string when the file could not be written.
    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        return WriteBytes(path, bytes) ? path : QString();
    }

    // Shared by the tests and their rows, and deleted with the test object. Rows may reuse a file
    // name, since writing truncates what the last row left.
    QTemporaryDir dir;
};

void FileEncodingsTest::filesSaveBackInTheirEncoding_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("pane");
    const QString cp = QStringLiteral("Windows-1251"), utf8 = QStringLiteral("UTF-8");
    QTest::newRow("Windows-1251") << Cp1251Bytes("про\r\nё") << QString::fromUtf8("Я")
                                  << Cp1251Bytes("Япро\r\nё") << cp;
    // ASCII bytes are the same in both encodings, so only the saved letter tells them apart: "ж"
    // has to come out as the one byte 0xE6, not as UTF-8's 0xD0 0xB6.
    QTest::newRow("ASCII alone is Windows-1251")
        << QByteArray("a := 1") << QString::fromUtf8("ж") << Cp1251Bytes("жa := 1") << cp;
    QTest::newRow("UTF-8") << Utf8Bytes("про\r\nё") << QString::fromUtf8("Я")
                           << Utf8Bytes("Япро\r\nё") << utf8;
    QTest::newRow("UTF-8 without a Cyrillic letter")
        << Utf8Bytes("% «a» №") << QString::fromUtf8("ы") << Utf8Bytes("ы% «a» №") << utf8;
    // The typed text goes in at the start of the program but after the mark, which must stay first
    // in the file. Enter is saved as CR LF, like the line end already there.
    QTest::newRow("UTF-8 with its mark")
        << kMark + Utf8Bytes("про\r\nx") << QString::fromUtf8("ё\n")
        << kMark + Utf8Bytes("ё\r\nпро\r\nx") << utf8;
    // The same ASCII text without a mark would count as Windows-1251; here the mark alone decides,
    // so "б" is saved as two bytes.
    QTest::newRow("the mark before ASCII alone")
        << kMark + "a" << QString::fromUtf8("б") << kMark + Utf8Bytes("бa") << utf8;
    QTest::newRow("the mark alone") << kMark << QStringLiteral("z") << kMark + "z" << utf8;
}

// Open, save unchanged, type, save: both saves are the file's bytes in the file's encoding.
void FileEncodingsTest::filesSaveBackInTheirEncoding() {
    QFETCH(QByteArray, before);
    QFETCH(QString, typed);
    QFETCH(QByteArray, after);
    QFETCH(QString, pane);
    const QString path = Write("file.kvr", before);
    CRunningApp run;
    CKavroDoc* doc = static_cast<CKavroDoc*>(run.App().OpenDocumentFile(path.toStdString()));
    QVERIFY(doc != nullptr);
    QVERIFY(!doc->IsModified());
    QVERIFY(WaitFor([&] { return run.Main().GetEncodingPaneText() == pane; }));
    // Sets the flag without touching the text, so this first save must rebuild the original bytes
    // from what was loaded.
    doc->SetModifiedFlag(true);
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileSave));
    QCOMPARE(ReadBytes(path), before);
    Type(run.ActiveEditor(), typed);
    QVERIFY(doc->IsModified());
    Key(run.ActiveEditor(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(run.boxes.shown.empty());
    QCOMPARE(ReadBytes(path), after);
    // And what was saved reads back as the same text.
    const QStringList lines = LinesOf(run.ActiveEditor());
    // The lines are copied first, since closing ends the document. It has to be closed, because
    // opening a path that is still open would only activate its window and read nothing.
    run.App().CloseDocument(doc);
    QVERIFY(run.App().OpenDocumentFile(path.toStdString()) != nullptr);
    QCOMPARE(LinesOf(run.ActiveEditor()), lines);
}

void FileEncodingsTest::saveAsKeepsTheEncoding() {
    const QString first = Write("first.kvr", kMark + Utf8Bytes("старый"));
    const QString second = dir.filePath(QStringLiteral("second.kvr"));
    CRunningApp run;
    QVERIFY(run.App().OpenDocumentFile(first.toStdString()) != nullptr);
    Type(run.ActiveEditor(), QString::fromUtf8("не "));
    // Taken by the file dialog hook; with an empty queue the dialog would count as cancelled.
    run.fileAnswers.push_back(second.toStdString());
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileSaveAs));
    QCOMPARE(ReadBytes(second), kMark + Utf8Bytes("не старый"));
    QCOMPARE(ReadBytes(first), kMark + Utf8Bytes("старый"));
    QCOMPARE(run.ActiveDoc()->GetSourceFormat(), (CSourceFormat{SourceEncoding::Utf8, true}));
}

void FileEncodingsTest::aNewProgramIsWindows1251() {
    CRunningApp run;
    QVERIFY(WaitFor([&] { return run.Main().GetEncodingPaneText() == "Windows-1251"; }));
    Type(run.ActiveEditor(), QString::fromUtf8("Я"));
    const QString chosen = dir.filePath(QStringLiteral("new.kvr"));
    run.fileAnswers.push_back(chosen.toStdString());
    Key(run.ActiveEditor(), Qt::Key_S, Qt::ControlModifier);
    // "Я" is the single byte 0xDF in Windows-1251; UTF-8 would give two.
    QCOMPARE(ReadBytes(chosen), QByteArray("\xdf"));
}

// The runner's UTF-8 programs compile in the IDE too.
void FileEncodingsTest::aUtf8ProgramCompiles() {
    const QString path =
        Write("sum.kvr", kMark + Utf8Bytes("программа\nф32 s := 0, i;\n"
                                           "для i от 1 до 3 цикл s := s + i повторить;\n"
                                           "печать(s)\nконец\n"));
    CRunningApp run;
    QVERIFY(run.App().OpenDocumentFile(path.toStdString()) != nullptr);
    QVERIFY(run.ActiveDoc()->Compile(true));
    QVERIFY(run.boxes.shown.empty());
    // Had the mark been left in the text, the first line would start with U+FEFF and differ.
    QCOMPARE(LinesOf(run.ActiveEditor()).front(), QString::fromUtf8("программа"));
}

void FileEncodingsTest::aCharacterWindows1251LacksIsRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Columns count characters, not bytes or tab stops: the tab is 1, "б" is 2 although it takes
    // two bytes, and the arrow is 3.
    QTest::newRow("an arrow on the second line, after a tab and a letter")
        << Utf8Bytes("программа\n\tб→\nконец")
        << QString::fromUtf8("Строка 2, столбец 3: символа U+2192 нет в кодировке Windows-1251, "
                             "в которой хранится текст программы.");
    // The mark takes no column: "%" is 1, the space 2, the emoji 3.
    QTest::newRow("an emoji after the mark")
        << kMark + Utf8Bytes("% 😀")
        << QString::fromUtf8("Строка 1, столбец 3: символа U+1F600 нет в кодировке "
                             "Windows-1251, в которой хранится текст программы.");
    // In Windows-1251 "про" is EF F0 EE. 0xEF opens a three-byte UTF-8 character, but 0xF0 cannot
    // continue one, and the mark rules out reading the file as Windows-1251.
    QTest::newRow("after the mark, bytes that are no UTF-8")
        << kMark + Cp1251Bytes("\r\nпро")
        << QString::fromUtf8("Строка 2, столбец 1: байт 0xEF не является частью символа UTF-8, "
                             "а файл начинается с метки UTF-8.");
}

// Nothing opens, the file stays as it was, and the message says where the character stands, as
// the editor counts lines and columns.
void FileEncodingsTest::aCharacterWindows1251LacksIsRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = Write("refused.kvr", bytes);
    // Taken before the program starts; comparing it later also catches a rewrite with identical
    // bytes.
    const QDateTime written = QFileInfo(path).lastModified();
    CRunningApp run;
    const size_t documents = run.ProgramDocs().size();
    QVERIFY(run.App().OpenDocumentFile(path.toStdString()) == nullptr);
    QCOMPARE(int(run.boxes.shown.size()), 1);
    // Box texts are in Windows-1251, hence the conversion. Both arguments go in with one call, so
    // a "%" in the path cannot be taken for a placeholder.
    QCOMPARE(QString::fromStdString(Utf8(run.boxes.shown[0].text)),
             QString::fromUtf8("Не удалось открыть файл %1.\n%2")
                 .arg(QFileInfo(path).absoluteFilePath(), reason));
    QCOMPARE(run.ProgramDocs().size(), documents);
    QCOMPARE(ReadBytes(path), bytes);
    QCOMPARE(QFileInfo(path).lastModified(), written);
}

// The pane shows the encoding of the active window's program, and nothing for the terminal.
void FileEncodingsTest::thePaneFollowsTheActiveProgram() {
    const QString utf8 = Write("utf8.kvr", Utf8Bytes("ё"));
    CRunningApp run;
    const auto pane = [&](const char* text) {
        return WaitFor([&] { return run.Main().GetEncodingPaneText() == QString::fromUtf8(text); });
    };
    // Kept now, because opening the file makes another document the active one.
    CDocument* untitled = run.ActiveDoc();
    QVERIFY(pane("Windows-1251"));
    CDocument* opened = run.App().OpenDocumentFile(utf8.toStdString());
    QVERIFY(pane("UTF-8"));
    run.App().GetFrames(untitled).front()->ActivateFrame();
    QVERIFY(pane("Windows-1251"));
    QVERIFY(run.Main().ExecuteCommand(cmd::kTerminal));
    // The terminal must be active first, or the empty pane would be checked against the wrong
    // window.
    QVERIFY(WaitFor([&] { return run.Main().MDIGetActive() == run.Main().GetTerminalFrame(); }));
    QVERIFY(pane(""));
    // A window of the machine shows its program's encoding.
    run.App().GetFrames(opened).front()->ActivateFrame();
    QVERIFY(run.Main().ExecuteCommand(cmd::kStackWindow));
    QVERIFY(pane("UTF-8"));
}

KAVRO_GUI_TEST_MAIN(FileEncodingsTest)
#include "FileEncodingsTest.moc"
