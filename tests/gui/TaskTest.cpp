// Tasks in the IDE: Файл → Открыть задание... and Файл → Курсы, the windows Задание and Проверка,
// Программа → Проверить with its stop, and the workbook behind them. The packages are the
// hand-written tests/cli/tasks/average (the layout's legacy form, a tolerance for reals), the
// starter course as the build installs it beside the program, and small ones made here.
#include "GuiTestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextTable>
#include <QTreeWidget>
#include <cmath>
#include <sys/stat.h>

#include "app/CCheckView.h"
#include "app/CTaskDesk.h"
#include "app/CTaskDoc.h"
#include "app/CTaskView.h"
#include "document/CommandIds.h"
#include "support/PackageFiles.h"

using namespace guitest;

namespace {

QString Source(const char* path) {
    return QStringLiteral(KAVRO_SOURCE_DIR "/") + QString::fromUtf8(path);
}

const QString kAverage = Source("tests/cli/tasks/average");

QString Submission(const char* path) {
    return QString::fromUtf8(ReadBytes(kAverage + QStringLiteral("/submissions/") + path));
}

QString WorkbookFolder() {
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/kavro/workbook");
}

CTaskDesk& Desk(CRunningApp& run) {
    return *run.App().GetTaskDesk();
}

// Opens a task as the user does: the command, then the file chosen in its dialog.
CTaskDoc* OpenTask(CRunningApp& run, const QString& path) {
    run.fileAnswers.push_back(PathFromQt(path));
    run.Main().ExecuteCommand(cmd::kOpenTask);
    for (CTaskDoc* doc : Desk(run).GetTaskDocs())
        if (doc->GetLocation() == CTaskDoc::LocationOf(PathFromQt(path)))
            return doc;
    return nullptr;
}

// Файл → Курсы → its first entry, as the menu lists it.
CTaskDoc* OpenFirstCourse(CRunningApp& run) {
    if (!run.Main().ExecuteCommand(cmd::kCourse1))
        return nullptr;
    const std::vector<CTaskDoc*> docs = Desk(run).GetTaskDocs();
    return docs.empty() ? nullptr : docs.back();
}

template <typename View>
View* ViewOf(CDocument* doc) {
    for (CView* view : doc->GetViews())
        if (auto* found = dynamic_cast<View*>(view))
            return found;
    return nullptr;
}

// The program written for the chosen task, with its editor.
CKavroDoc* ProgramOf(CTaskDoc* doc) {
    return doc->GetTasks()[doc->GetChosen()].program;
}

// The program typed in, then Ctrl+F7 in its editor; returns when the check has ended.
bool Check(CTaskDoc* doc, const QString& program, int ms = 15000) {
    CKavroView* editor = ProgramOf(doc)->GetEditorView();
    editor->GetParentFrame()->ActivateFrame();
    SetProgram(editor, program);
    Key(editor, Qt::Key_F7, Qt::ControlModifier);
    return WaitFor([doc] { return doc->GetCheck() != nullptr && !doc->GetCheck()->running; }, ms);
}

QStringList Column(QTreeWidget* tree, int column) {
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(column);
    return texts;
}

QString StatusMessage(CRunningApp& run) {
    return run.Main().statusBar()->currentMessage();
}

// A package written here: problem.yaml, a statement, and one test of each kind with the same
// input and answer.
void WritePackage(const QString& folder, const QByteArray& yaml, const QByteArray& input,
                  const QByteArray& answer) {
    QDir().mkpath(folder + QStringLiteral("/problem_statement"));
    QVERIFY(WriteBytes(folder + QStringLiteral("/problem.yaml"), yaml));
    QVERIFY(WriteBytes(folder + QStringLiteral("/problem_statement/problem.ru.md"),
                       "Текст условия.\n"));
    for (const QString& kind : {QStringLiteral("sample"), QStringLiteral("secret")}) {
        QDir().mkpath(folder + QStringLiteral("/data/") + kind);
        QVERIFY(WriteBytes(folder + QStringLiteral("/data/%1/1.in").arg(kind), input));
        QVERIFY(WriteBytes(folder + QStringLiteral("/data/%1/1.ans").arg(kind), answer));
    }
}

const char* const kGreeting = "программа\n"
                              "    ф32 кто;\n"
                              "    кто := вводмс();\n"
                              "    печатьмс(стр8 \"Привет,\");\n"
                              "    печатьмс(кто);\n"
                              "    печатькс()\n"
                              "конец";
const char* const kProduct = "программа\n"
                             "    ф32 a, b;\n"
                             "    a := ввод();\n"
                             "    b := ввод();\n"
                             "    печать(a * b);\n"
                             "    печатькс()\n"
                             "конец";

// Relative luminance and contrast as the Web Content Accessibility Guidelines define them.
double Luminance(QColor c) {
    const auto linear = [](int channel) {
        const double v = channel / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double Contrast(QColor a, QColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of the rectangle has, and how far its most distinct pixel stands out of it.
std::pair<QColor, double> InkContrast(const QImage& image, const QRect& rect) {
    QHash<QRgb, int> counts;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, Contrast(QColor(it.key()), QColor(background)));
    return {QColor(background), best};
}

QPalette DarkPalette() {
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, QColor(53, 53, 53));
        palette.setColor(group, QPalette::Base, QColor(42, 42, 42));
        palette.setColor(group, QPalette::WindowText, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::white);
        palette.setColor(group, QPalette::ButtonText, Qt::white);
        palette.setColor(group, QPalette::Button, QColor(53, 53, 53));
    }
    return palette;
}

} // namespace

class TaskTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void openPackageShowsStatementAndSamples();
    void openingItAgainBringsItsWindowUp();
    void refusedPackageSaysWhy();
    void packageAsAZipChecksAsItsFolder();
    void checkVerdicts_data();
    void checkVerdicts();
    void failedSampleShowsTheDifference();
    void compileErrorPutsTheCaretWhereF7Does();
    void errorRowLeadsToItsLine();
    void stopEndsTheCheck();
    void editorWorksWhileAnEndlessCheckRuns();
    void checkNeedsATask();
    void courseListsItsTasksWithStates();
    void workbookKeepsStatesAcrossARestart();
    void closedProgramIsKeptInTheWorkbook();
    void closingDuringACheck();
    void workbookThatCannotBeOpenedIsToldOnce();
    void windowsMenuBringsTheTaskWindows();
    void copyFromTheStatement();
    void readableUnderADarkPalette();
};

void TaskTest::init() {
    QDir(WorkbookFolder()).removeRecursively();
}

// The package's statement (Markdown), headed by its name, and its samples, input beside answer;
// the untouched new program of the start becomes the task's, titled with its name.
void TaskTest::openPackageShowsStatementAndSamples() {
    CRunningApp run;
    QVERIFY(run.started);
    CTaskDoc* doc = OpenTask(run, kAverage);
    QVERIFY(doc != nullptr);
    QVERIFY(run.boxes.shown.empty());
    QCOMPARE(Utf8(doc->GetTitle()), std::string("Среднее арифметическое"));
    CTaskView* view = ViewOf<CTaskView>(doc);
    QVERIFY(view != nullptr);
    QCOMPARE(view->GetParentFrame()->windowTitle(),
             QString::fromUtf8("Среднее арифметическое — Задание"));
    QVERIFY(!view->GetTaskList()->isVisibleTo(view)); // one package: no list
    const QString text = view->GetStatement()->toPlainText();
    QVERIFY2(text.startsWith(QString::fromUtf8("Среднее арифметическое\n")), qPrintable(text));
    QVERIFY(text.contains(QString::fromUtf8("Входные данные")));
    QVERIFY(text.contains(QString::fromUtf8("Примеры")));
    // The statement's own heading is a heading, not "##".
    QVERIFY(!text.contains(QStringLiteral("##")));
    // The samples: tables of input and answer.
    QTextDocument* statement = view->GetStatement()->document();
    QStringList cells;
    for (QTextBlock block = statement->begin(); block != statement->end(); block = block.next())
        if (QTextCursor(block).currentTable() != nullptr)
            cells << block.text();
    QVERIFY2(cells.join(QLatin1Char('|')).contains(QStringLiteral("2.75")),
             qPrintable(cells.join('|')));
    QVERIFY(cells.contains(QString::fromUtf8("Ввод")));
    QVERIFY(cells.contains(QString::fromUtf8("Ответ")));
    QVERIFY(cells.contains(QStringLiteral("10")));

    // One program: the one of the start, now the task's.
    QCOMPARE(run.ProgramDocs().size(), size_t(1));
    CKavroDoc* program = ProgramOf(doc);
    QVERIFY(program != nullptr);
    QCOMPARE(Utf8(program->GetTitle()), std::string("Среднее арифметическое"));
    QCOMPARE(run.ActiveDoc(), program);
    // Side by side: the statement on the left, the program on the right.
    QVERIFY(view->GetParentFrame()->geometry().right() <
            program->GetEditorView()->GetParentFrame()->geometry().left());
}

void TaskTest::openingItAgainBringsItsWindowUp() {
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, kAverage);
    QVERIFY(doc != nullptr);
    // Opened as its problem.yaml this time: the same task.
    QCOMPARE(OpenTask(run, kAverage + QStringLiteral("/problem.yaml")), doc);
    QCOMPARE(Desk(run).GetTaskDocs().size(), size_t(1));
    QCOMPARE(run.Main().GetActiveDocument(), doc);
    QCOMPARE(run.ProgramDocs().size(), size_t(1));
}

void TaskTest::refusedPackageSaysWhy() {
    QTemporaryDir folder;
    WritePackage(folder.path(), "name: [\n", "1\n", "1\n");
    CRunningApp run;
    QVERIFY(OpenTask(run, folder.path()) == nullptr);
    QCOMPARE(run.boxes.shown.size(), size_t(1));
    const std::string text = Utf8(run.boxes.shown.front().text);
    QVERIFY2(text.starts_with("Не удалось открыть задание.\n"), text.c_str());
    QVERIFY2(text.find("problem.yaml: Строка ") != std::string::npos, text.c_str());
    QVERIFY(Desk(run).GetTaskDocs().empty());
}

// The same package as a .zip: the same statement, the same verdicts.
void TaskTest::packageAsAZipChecksAsItsFolder() {
    packages::CFiles files;
    QDirIterator it(kAverage, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files[PathFromQt(QDir(kAverage).relativeFilePath(file))] = ReadBytes(file).toStdString();
    }
    QTemporaryDir folder;
    const QString zip = folder.filePath(QStringLiteral("average.zip"));
    QVERIFY(WriteBytes(zip, QByteArray::fromStdString(packages::ZipBytes(files))));
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, zip);
    QVERIFY(doc != nullptr);
    QVERIFY(ViewOf<CTaskView>(doc)->GetStatement()->toPlainText().contains(
        QString::fromUtf8("Входные данные")));
    QVERIFY(Check(doc, Submission("accepted/average.kvr")));
    QCOMPARE(StatusMessage(run), QString::fromUtf8("Пройдено 6 из 6"));
}

void TaskTest::checkVerdicts_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("status");
    const QString rte = QString::fromUtf8("Ошибка исполнения: Ввод исчерпан (строка 6)");
    const QString tle = QString::fromUtf8("Превышено время");
    const QString ok = QString::fromUtf8("Верно");
    const QString wrong = QString::fromUtf8("Неверный ответ");
    QTest::newRow("right") << Submission("accepted/average.kvr")
                           << QStringList{ok, ok, ok, ok, ok, ok}
                           << QString::fromUtf8("Пройдено 6 из 6");
    QTest::newRow("wrong") << Submission("wrong_answer/integer_division.kvr")
                           << QStringList{wrong, ok, ok, wrong, wrong, ok}
                           << QString::fromUtf8("Пройдено 3 из 6");
    QTest::newRow("crashing") << Submission("run_time_error/reads_too_much.kvr")
                              << QStringList{rte, rte, rte, rte, rte, rte}
                              << QString::fromUtf8("Пройдено 0 из 6");
    QTest::newRow("endless") << Submission("time_limit_exceeded/forever.kvr")
                             << QStringList{tle, tle, tle, tle, tle, tle}
                             << QString::fromUtf8("Пройдено 0 из 6");
    const QString compile = QString::fromUtf8("Ошибка компиляции: ");
    QTest::newRow("not compiling") << QString::fromUtf8("программа\n    печать(1\nконец")
                                   << QStringList(6, QStringLiteral("compile"))
                                   << QString::fromUtf8("Ошибка компиляции. Пройдено 0 из 6");
}

// Each test's verdict in the list as it comes, the summary, and the status bar's count.
void TaskTest::checkVerdicts() {
    QFETCH(QString, program);
    QFETCH(QStringList, results);
    QFETCH(QString, status);
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, kAverage);
    QVERIFY(doc != nullptr);
    QVERIFY(Check(doc, program));
    CCheckView* view = ViewOf<CCheckView>(doc);
    QVERIFY(view != nullptr);
    QCOMPARE(Column(view->GetTests(), 0),
             QStringList({"sample/1", "sample/2", "secret/01-one", "secret/02-thirds",
                          "secret/03-signs", "secret/04-large"}));
    const QStringList shown = Column(view->GetTests(), 1);
    for (int i = 0; i < results.size(); ++i)
        if (results[i] == QLatin1String("compile"))
            QVERIFY2(shown[i].startsWith(QString::fromUtf8("Ошибка компиляции: ")),
                     qPrintable(shown[i]));
        else
            QCOMPARE(shown[i], results[i]);
    QCOMPARE(StatusMessage(run), status);
    QVERIFY(
        view->GetSummary()->text().contains(status.section(QStringLiteral(". "), -1).toLower()));
    // The keys stayed in the editor, the check's window on top of it.
    QCOMPARE(run.ActiveDoc(), ProgramOf(doc));
    QCOMPARE(run.Main().GetVisibleFramesTopFirst().front(), view->GetParentFrame());
    // The workbook has the program and its result.
    const std::optional<CTaskRecord> record =
        Desk(run).GetWorkbook().Find(doc->GetTasks().front().key);
    QVERIFY(record.has_value());
    QCOMPARE(record->bestTotal, 6);
    QCOMPARE(ToQt(record->program).remove(QLatin1Char('\r')), program);
}

// A failed sample: its input, the answer and the output side by side, the first difference
// marked in both; a hidden test shows its verdict alone.
void TaskTest::failedSampleShowsTheDifference() {
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, kAverage);
    QVERIFY(Check(doc, Submission("wrong_answer/integer_division.kvr")));
    CCheckView* view = ViewOf<CCheckView>(doc);
    // The first failed test is chosen: sample/1.
    QCOMPARE(view->GetTests()->currentItem(), view->GetTests()->topLevelItem(0));
    QVERIFY(view->GetSamplePanes()->isVisibleTo(view));
    QCOMPARE(view->GetInput()->toPlainText(), QStringLiteral("4\n1\n2\n3\n5"));
    QCOMPARE(view->GetExpected()->toPlainText(), QStringLiteral("2.75"));
    QCOMPARE(view->GetOutput()->toPlainText().trimmed(), QStringLiteral("2"));
    QCOMPARE(view->GetDetail()->text(),
             QString::fromUtf8("Неверный ответ. Строка 1, столбец 1 вывода: ожидалось «2.75», "
                               "выведено «2»."));
    const auto marked = [](QPlainTextEdit* pane) {
        QStringList texts;
        for (const QTextEdit::ExtraSelection& mark : pane->extraSelections())
            if (mark.cursor.hasSelection())
                texts << mark.cursor.selectedText();
        return texts;
    };
    QCOMPARE(marked(view->GetExpected()), QStringList{QStringLiteral("2.75")});
    QCOMPARE(marked(view->GetOutput()), QStringList{QStringLiteral("2")});
    QVERIFY(view->GetInput()->extraSelections().isEmpty());

    // A hidden test that failed: its verdict, nothing of its data.
    view->GetTests()->setCurrentItem(view->GetTests()->topLevelItem(3));
    QVERIFY(!view->GetSamplePanes()->isVisibleTo(view));
    QVERIFY(view->GetDetail()->text().contains(QString::fromUtf8("скрытый тест")));
    // An accepted sample shows its texts, unmarked.
    view->GetTests()->setCurrentItem(view->GetTests()->topLevelItem(1));
    QVERIFY(view->GetSamplePanes()->isVisibleTo(view));
    QCOMPARE(view->GetExpected()->toPlainText(), QStringLiteral("15"));
    QVERIFY(marked(view->GetExpected()).isEmpty());
}

// The check's compile error puts the caret where Компилировать (F7) puts it.
void TaskTest::compileErrorPutsTheCaretWhereF7Does() {
    const QString broken = QString::fromUtf8("программа\n    ф32 n;\n    n := (1 +;\nконец");
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, kAverage);
    CKavroView* editor = ProgramOf(doc)->GetEditorView();
    SetProgram(editor, broken);
    run.Main().ExecuteCommand(cmd::kCompile);
    const TextPos expected = editor->GetCaret();
    QCOMPARE(expected.line, 2);
    editor->MoveCaret(0, 0, false);
    run.boxes.shown.clear();
    QVERIFY(Check(doc, broken));
    QCOMPARE(editor->GetCaret().line, expected.line);
    QCOMPARE(editor->GetCaret().column, expected.column);
    QVERIFY(run.boxes.shown.empty()); // the window says it, no box
    CCheckView* view = ViewOf<CCheckView>(doc);
    QVERIFY(!view->GetSamplePanes()->isVisibleTo(view));
    QVERIFY(view->GetDetail()->text().startsWith(QString::fromUtf8("Ошибка компиляции: ")));
    // An error at the end of the text is at the end of its last line, as the caret shows it.
    QVERIFY(Check(doc, QStringLiteral("")));
    QVERIFY2(
        Column(view->GetTests(), 1).front().endsWith(QString::fromUtf8("(строка 1, столбец 1)")),
        qPrintable(Column(view->GetTests(), 1).front()));
    QCOMPARE(editor->GetCaret().line, 0);
}

// A double click on a run-time error brings the program up with the caret on the failing line.
void TaskTest::errorRowLeadsToItsLine() {
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, kAverage);
    QVERIFY(Check(doc, Submission("run_time_error/reads_too_much.kvr")));
    CCheckView* view = ViewOf<CCheckView>(doc);
    CKavroView* editor = ProgramOf(doc)->GetEditorView();
    editor->MoveCaret(0, 0, false);
    view->GetParentFrame()->ActivateFrame();
    QTreeWidget* tests = view->GetTests();
    emit tests->itemActivated(tests->topLevelItem(2), 0);
    QCOMPARE(editor->GetCaret().line, 5);
    QCOMPARE(run.ActiveEditor(), editor);
}

// Остановить проверку: the tests not ended are not checked; the check ends within a moment,
// however long the time limit.
void TaskTest::stopEndsTheCheck() {
    QTemporaryDir folder;
    WritePackage(folder.path(), "name: Долго\nlimits:\n  time_limit: 30\n", "1\n", "1\n");
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, folder.path());
    QVERIFY(doc != nullptr);
    CKavroView* editor = ProgramOf(doc)->GetEditorView();
    SetProgram(editor, QString::fromUtf8(
                           "программа\n    ф32 i := 0;\n    цикл i := i + 1 повторить\nконец"));
    Key(editor, Qt::Key_F7, Qt::ControlModifier);
    QVERIFY(doc->IsChecking());
    QVERIFY(!run.Main().QueryCommand(cmd::kCheck).enabled); // one check of a task at a time
    QCOMPARE(StatusMessage(run), QString::fromUtf8("Идёт проверка: проверено 0 из 2, пройдено 0"));
    CCheckView* view = ViewOf<CCheckView>(doc);
    QVERIFY(view->GetStopButton()->isEnabled());
    Idle(100);
    QElapsedTimer stopping;
    stopping.start();
    QVERIFY(run.Main().ExecuteCommand(cmd::kStopCheck));
    QVERIFY(WaitFor([doc] { return !doc->IsChecking(); }, 5000));
    QVERIFY2(stopping.elapsed() < 2000, qPrintable(QString::number(stopping.elapsed())));
    QCOMPARE(Column(view->GetTests(), 1), QStringList(2, QString::fromUtf8("Не проверено")));
    QCOMPARE(StatusMessage(run), QString::fromUtf8("Проверка остановлена. Пройдено 0 из 2"));
    QVERIFY(!view->GetStopButton()->isEnabled());
    QVERIFY(run.Main().QueryCommand(cmd::kCheck).enabled);
    // A stopped check keeps the program, not a result.
    const auto record = Desk(run).GetWorkbook().Find(doc->GetTasks().front().key);
    QVERIFY(record.has_value());
    QCOMPARE(record->bestTotal, 0);
}

// While an endless program is checked on every test, the editor takes keys and the program runs.
void TaskTest::editorWorksWhileAnEndlessCheckRuns() {
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, kAverage);
    CKavroView* editor = ProgramOf(doc)->GetEditorView();
    SetProgram(editor, Submission("time_limit_exceeded/forever.kvr"));
    Key(editor, Qt::Key_F7, Qt::ControlModifier);
    QVERIFY(doc->IsChecking());
    editor->MoveCaret(0, 0, false);
    Type(editor, QStringLiteral("abc"));
    QCOMPARE(LinesOf(editor).front().left(3), QStringLiteral("abc"));
    QVERIFY(doc->IsChecking());
    QVERIFY(WaitFor([doc] { return !doc->IsChecking(); }, 15000));
    // What was checked is the text at the start of the check.
    QCOMPARE(Column(ViewOf<CCheckView>(doc)->GetTests(), 1).front(),
             QString::fromUtf8("Превышено время"));
}

// Without a task open there is nothing to check against.
void TaskTest::checkNeedsATask() {
    CRunningApp run;
    SetProgram(run.ActiveEditor(), QString::fromUtf8("программа\nконец"));
    QVERIFY(!run.Main().QueryCommand(cmd::kCheck).enabled);
    QVERIFY(!run.Main().QueryCommand(cmd::kStopCheck).enabled);
    QVERIFY(!run.Main().QueryCommand(cmd::kTaskWindow).enabled);
    // A program of its own, not opened for the task, is checked against the task on top.
    CKavroDoc* own = run.ActiveDoc();
    run.Main().ExecuteCommand(cmd::kFileNew); // the program of the start is no longer untouched
    CTaskDoc* doc = OpenTask(run, kAverage);
    QVERIFY(ProgramOf(doc) != own);
    own->GetEditorView()->GetParentFrame()->ActivateFrame();
    QVERIFY(run.Main().QueryCommand(cmd::kCheck).enabled);
    QVERIFY(run.Main().ExecuteCommand(cmd::kCheck));
    QVERIFY(WaitFor([doc] { return !doc->IsChecking(); }));
    QCOMPARE(doc->GetCheckedProgram(), own);
    QCOMPARE(doc->TaskOf(own), std::optional<size_t>(0));
}

// Файл → Курсы lists the installed starter course; it opens with its tasks in order, each with
// its state, the first unsolved chosen with its program. A click on another task opens that
// task's program.
void TaskTest::courseListsItsTasksWithStates() {
    CRunningApp run;
    QCOMPARE(run.App().GetMenuList(cmd::kCourse1), std::vector<std::string>{Cp("Первые шаги")});
    CTaskDoc* doc = OpenFirstCourse(run);
    QVERIFY(doc != nullptr);
    QVERIFY(doc->IsCourse());
    CTaskView* view = ViewOf<CTaskView>(doc);
    QTreeWidget* list = view->GetTaskList();
    QVERIFY(list->isVisibleTo(view));
    QCOMPARE(list->topLevelItemCount(), 15);
    QCOMPARE(list->topLevelItem(0)->text(0), QString::fromUtf8("1. Приветствие"));
    QCOMPARE(list->topLevelItem(1)->text(0), QString::fromUtf8("2. Сумма двух чисел"));
    QCOMPARE(Column(list, 1), QStringList(15, QString::fromUtf8("не начата")));
    QCOMPARE(view->GetParentFrame()->windowTitle(), QString::fromUtf8("Первые шаги — Задание"));
    QVERIFY(view->GetStatement()->toPlainText().startsWith(QString::fromUtf8("Приветствие\n")));
    QCOMPARE(Utf8(ProgramOf(doc)->GetTitle()), std::string("Приветствие"));

    QVERIFY(Check(doc, QString::fromUtf8(kGreeting)));
    QCOMPARE(list->topLevelItem(0)->text(1), QString::fromUtf8("решена"));

    // The arrow keys show a task; a click works on it.
    view->GetParentFrame()->ActivateFrame();
    list->setCurrentItem(list->topLevelItem(2));
    QCOMPARE(doc->GetChosen(), size_t(2));
    QVERIFY(doc->GetTasks()[2].program == nullptr);
    QVERIFY(view->GetStatement()->toPlainText().startsWith(
        QString::fromUtf8(doc->GetTasks()[2].name.c_str())));
    emit list->itemClicked(list->topLevelItem(1), 0);
    QCOMPARE(doc->GetChosen(), size_t(1));
    CKavroDoc* sum = ProgramOf(doc);
    QVERIFY(sum != nullptr);
    QCOMPARE(Utf8(sum->GetTitle()), std::string("Сумма двух чисел"));
    QCOMPARE(run.ActiveDoc(), sum);
    QCOMPARE(run.ProgramDocs().size(), size_t(2));
    QVERIFY(Check(doc, QString::fromUtf8(kProduct)));
    QCOMPARE(list->topLevelItem(1)->text(1), QString::fromUtf8("начата"));
    // Back to the first: its program comes up again, not a new one.
    emit list->itemClicked(list->topLevelItem(0), 0);
    QCOMPARE(run.ProgramDocs().size(), size_t(2));
    QCOMPARE(Utf8(run.ActiveDoc()->GetTitle()), std::string("Приветствие"));
}

// The states and the programs come back at the next start, from the workbook.
void TaskTest::workbookKeepsStatesAcrossARestart() {
    {
        CRunningApp run;
        CTaskDoc* doc = OpenFirstCourse(run);
        QVERIFY(Check(doc, QString::fromUtf8(kGreeting)));
        emit ViewOf<CTaskView>(doc)->GetTaskList()->itemClicked(
            ViewOf<CTaskView>(doc)->GetTaskList()->topLevelItem(1), 0);
        QVERIFY(Check(doc, QString::fromUtf8(kProduct)));
    }
    CRunningApp run;
    CTaskDoc* doc = OpenFirstCourse(run);
    QTreeWidget* list = ViewOf<CTaskView>(doc)->GetTaskList();
    QStringList states(15, QString::fromUtf8("не начата"));
    states[0] = QString::fromUtf8("решена");
    states[1] = QString::fromUtf8("начата");
    QCOMPARE(Column(list, 1), states);
    // The first task not solved is chosen, with its last program.
    QCOMPARE(doc->GetChosen(), size_t(1));
    CKavroDoc* program = ProgramOf(doc);
    QCOMPARE(LinesOf(program->GetEditorView()).join(QLatin1Char('\n')),
             QString::fromUtf8(kProduct));
    QVERIFY(!program->IsModified());
    // The solved one's program too.
    emit list->itemClicked(list->topLevelItem(0), 0);
    QCOMPARE(LinesOf(ProgramOf(doc)->GetEditorView()).join(QLatin1Char('\n')),
             QString::fromUtf8(kGreeting));
    // Its folder is private.
    struct stat folder {};
    QCOMPARE(stat(QFile::encodeName(WorkbookFolder()).constData(), &folder), 0);
    QCOMPARE(folder.st_mode & 0777, mode_t(0700));
}

// A task's program closed without a check still goes to the workbook, nothing typed lost; an
// untouched empty one does not start the task.
void TaskTest::closedProgramIsKeptInTheWorkbook() {
    const QString typed = QString::fromUtf8("программа\n    печать(1)\nконец");
    {
        CRunningApp run;
        CTaskDoc* doc = OpenTask(run, kAverage);
        CKavroDoc* program = ProgramOf(doc);
        SetProgram(program->GetEditorView(), typed);
        program->SetModifiedFlag(true);
        run.boxes.answers.push_back(MsgResult::No); // not saved to a file
        run.App().OnFileClose(program);
        QVERIFY(doc->GetTasks().front().program == nullptr);
        QCOMPARE(doc->GetTasks().front().state, TaskState::Started);
    }
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, kAverage);
    QCOMPARE(LinesOf(ProgramOf(doc)->GetEditorView()).join(QLatin1Char('\n')), typed);

    // An empty program of an untouched task leaves no trace.
    QDir(WorkbookFolder()).removeRecursively();
    QTemporaryDir folder;
    WritePackage(folder.path(), "name: Пустая\n", "1\n", "1\n");
    CTaskDoc* empty = OpenTask(run, folder.path());
    QVERIFY(empty != nullptr);
    run.App().OnFileClose(ProgramOf(empty));
    QCOMPARE(empty->GetTasks().front().state, TaskState::NotStarted);
    QVERIFY(!Desk(run).GetWorkbook().Find(empty->GetTasks().front().key).has_value());
}

// The checked program may close during its check, which goes on to its end; the task's windows
// closing stop it at once, and so does the end of the IDE.
void TaskTest::closingDuringACheck() {
    QTemporaryDir folder;
    WritePackage(folder.path(), "name: Долго\nlimits:\n  time_limit: 2\n", "1\n", "1\n");
    const QString endless =
        QString::fromUtf8("программа\n    ф32 i := 0;\n    цикл i := i + 1 повторить\nконец");
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, folder.path());
    CKavroView* editor = ProgramOf(doc)->GetEditorView();
    SetProgram(editor, endless);
    Key(editor, Qt::Key_F7, Qt::ControlModifier);
    QVERIFY(doc->IsChecking());
    run.App().CloseDocument(ProgramOf(doc));
    QVERIFY(doc->GetCheckedProgram() == nullptr);
    QVERIFY(WaitFor([doc] { return !doc->IsChecking(); }, 10000));
    QCOMPARE(Column(ViewOf<CCheckView>(doc)->GetTests(), 1),
             QStringList(2, QString::fromUtf8("Превышено время")));
    QCOMPARE(doc->GetTasks().front().state, TaskState::Started);

    // Again, from a program of its own, and the task goes during the check.
    run.Main().ExecuteCommand(cmd::kFileNew);
    SetProgram(run.ActiveEditor(), endless);
    QVERIFY(run.Main().ExecuteCommand(cmd::kCheck));
    QVERIFY(doc->IsChecking());
    QElapsedTimer closing;
    closing.start();
    run.App().CloseDocument(doc);
    QVERIFY2(closing.elapsed() < 1000, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(Desk(run).GetTaskDocs().empty());
    QVERIFY(!run.Main().QueryCommand(cmd::kCheck).enabled);
    Idle(50); // a request of the check still on its way comes to nothing

    // The IDE ends during a check.
    CTaskDoc* again = OpenTask(run, folder.path());
    SetProgram(ProgramOf(again)->GetEditorView(), endless);
    QVERIFY(run.Main().ExecuteCommand(cmd::kCheck));
    closing.restart();
    run.app.reset();
    QVERIFY2(closing.elapsed() < 1000, qPrintable(QString::number(closing.elapsed())));
}

// A workbook that cannot be kept is said once, with the reason; the states last the session.
void TaskTest::workbookThatCannotBeOpenedIsToldOnce() {
    QDir().mkpath(QFileInfo(WorkbookFolder()).path());
    QVERIFY(WriteBytes(WorkbookFolder(), "not a folder"));
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, kAverage);
    QVERIFY(doc != nullptr);
    QCOMPARE(run.boxes.shown.size(), size_t(1));
    const std::string text = Utf8(run.boxes.shown.front().text);
    QVERIFY2(text.starts_with("Рабочая тетрадь ") &&
                 text.find(" недоступна: ") != std::string::npos,
             text.c_str());
    QVERIFY(Check(doc, Submission("accepted/average.kvr")));
    QCOMPARE(run.boxes.shown.size(), size_t(1));
    QCOMPARE(doc->GetTasks().front().state, TaskState::Solved);
    QCOMPARE(StatusMessage(run), QString::fromUtf8("Пройдено 6 из 6"));
    QFile::remove(WorkbookFolder());
}

// Вид → Окна → Задание and Проверка bring the windows up, made again after they were closed.
void TaskTest::windowsMenuBringsTheTaskWindows() {
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, kAverage);
    QVERIFY(run.Main().QueryCommand(cmd::kTaskWindow).enabled);
    QVERIFY(run.Main().ExecuteCommand(cmd::kCheckWindow));
    CCheckView* check = ViewOf<CCheckView>(doc);
    QVERIFY(check != nullptr);
    QCOMPARE(run.Main().GetActiveView(), check);
    QVERIFY(check->GetSummary()->text().startsWith(QString::fromUtf8("Проверок ещё не было")));
    // Titled as the other windows of a document are: "Kavro1:2 — Коды ВМ".
    QCOMPARE(check->GetParentFrame()->windowTitle(),
             QString::fromUtf8("Среднее арифметическое:2 — Проверка"));
    // The task windows have a menu of their own: Программа → Проверить checks the task's program.
    QVERIFY(run.Main().GetMenuTitles().contains(QString::fromUtf8("П&рограмма")));
    QVERIFY(run.Main().QueryCommand(cmd::kCheck).enabled);
    ViewOf<CTaskView>(doc)->GetParentFrame()->close();
    Idle();
    QVERIFY(ViewOf<CTaskView>(doc) == nullptr);
    QCOMPARE(Desk(run).GetTaskDocs().size(), size_t(1)); // the check's window keeps it open
    QVERIFY(run.Main().ExecuteCommand(cmd::kTaskWindow));
    QVERIFY(ViewOf<CTaskView>(doc) != nullptr);
    QCOMPARE(run.Main().GetActiveView(), ViewOf<CTaskView>(doc));
}

// Ctrl+A and Ctrl+C in the statement copy its text.
void TaskTest::copyFromTheStatement() {
    CRunningApp run;
    CTaskDoc* doc = OpenTask(run, kAverage);
    CTaskView* view = ViewOf<CTaskView>(doc);
    view->GetParentFrame()->ActivateFrame();
    view->GetStatement()->setFocus();
    QGuiApplication::clipboard()->clear();
    Key(view->GetStatement(), Qt::Key_A, Qt::ControlModifier);
    Key(view->GetStatement(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QGuiApplication::clipboard()->text().contains(QString::fromUtf8("Входные данные")));
}

// Under a dark palette the verdicts and the marked difference stand out from what they stand on.
void TaskTest::readableUnderADarkPalette() {
    CRunningApp run;
    const QPalette previous = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    CTaskDoc* doc = OpenTask(run, kAverage);
    QVERIFY(Check(doc, Submission("wrong_answer/integer_division.kvr")));
    CCheckView* view = ViewOf<CCheckView>(doc);
    view->GetParentFrame()->ActivateFrame();
    QTreeWidget* tests = view->GetTests();
    tests->setCurrentItem(tests->topLevelItem(0));
    tests->clearSelection();
    Idle();
    const QImage rows = tests->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const int row : {0, 1}) { // failed, passed
        const QRect item = tests->visualItemRect(tests->topLevelItem(row));
        const QRect cell(tests->columnViewportPosition(1), item.top(), tests->columnWidth(1),
                         item.height());
        const auto [background, contrast] = InkContrast(rows, cell);
        QVERIFY2(
            contrast >= 4.5,
            qPrintable(
                QStringLiteral("row %1: %2 on %3").arg(row).arg(contrast).arg(background.name())));
    }
    // The differing "2.75" at the start of the expected answer.
    QPlainTextEdit* expected = view->GetExpected();
    const QImage pane =
        expected->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect mark = expected->cursorRect(QTextCursor(expected->document()));
    mark.setWidth(expected->fontMetrics().horizontalAdvance(QStringLiteral("2.75")));
    mark.setHeight(expected->fontMetrics().height());
    const auto [background, contrast] = InkContrast(pane, mark);
    QApplication::setPalette(previous);
    QVERIFY2(background != DarkPalette().color(QPalette::Base), qPrintable(background.name()));
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
}

KAVRO_GUI_TEST_MAIN(TaskTest)
#include "TaskTest.moc"
