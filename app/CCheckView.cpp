#include "CCheckView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "CKavroDoc.h"
#include "CTaskDoc.h"
#include "TaskStatement.h"
#include "editor/CKavroView.h"
#include "platform/CMDIChildWnd.h"
#include "platform/QtText.h"
#include "platform/ReadableColour.h"

namespace {
enum Column { kTestColumn, kResultColumn, kTimeColumn };

// The colours as designed for a light window.
const QColor kPassed(0, 128, 0);
const QColor kFailed(200, 0, 0);
const QColor kDifferingText(255, 170, 170);
const QColor kDifferingLine(255, 236, 170);

// A verdict with its place, as the user reads it.
QString ResultText(const CTestOutcome& outcome) {
    QString text = ToQt(VerdictText(outcome));
    if (outcome.verdict == Verdict::RunTimeError)
        text += ToQt(" (строка "_cp) + QString::number(outcome.line) + QStringLiteral(")");
    else if (outcome.verdict == Verdict::CompileError)
        text += ToQt(" (строка "_cp) + QString::number(outcome.line) + ToQt(", столбец "_cp) +
                QString::number(outcome.column) + QStringLiteral(")");
    return text;
}

QString Seconds(double seconds) {
    return QString::number(seconds, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString Quoted(const std::string& utf8) {
    return QStringLiteral("«") + QString::fromUtf8(utf8) + QStringLiteral("»");
}

QString Summary(const CShownCheck& check, const std::string& taskName) {
    const std::size_t total = check.report.tests.size();
    QString text = ToQt("Программа «"_cp) + ToQt(check.programTitle) + ToQt("», задание "_cp) +
                   Quoted(taskName) + QStringLiteral(": ");
    if (check.running)
        return text + ToQt("идёт проверка, проверено "_cp) + QString::number(check.heard) +
               ToQt(" из "_cp) + QString::number(total) + ToQt(", пройдено "_cp) +
               QString::number(check.report.Passed());
    if (!check.report.compiled)
        text += ToQt("ошибка компиляции; "_cp);
    else if (check.report.stopped)
        text += ToQt("проверка остановлена; "_cp);
    return text + ToQt("пройдено "_cp) + QString::number(check.report.Passed()) + ToQt(" из "_cp) +
           QString::number(total);
}

QPlainTextEdit* NewPane(const char* title, QLayout* into, const QString& name) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(ToQt(title));
    auto* text = new QPlainTextEdit;
    text->setObjectName(name);
    text->setAccessibleName(ToQt(title));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = text->font();
    font.setFamily(TestTextFamily());
    font.setFixedPitch(true);
    text->setFont(font);
    label->setBuddy(text);
    layout->addWidget(label);
    layout->addWidget(text);
    into->addWidget(box);
    return text;
}

// The difference marked in a pane: the line it is on, and the text that differs (none for what
// is missing there); the pane scrolls to it.
void MarkDifference(QPlainTextEdit& pane, int position, int length) {
    const QColor ink = pane.palette().color(QPalette::Text);
    QList<QTextEdit::ExtraSelection> marks;
    QTextCursor at(pane.document());
    at.setPosition(std::clamp(position, 0, pane.document()->characterCount() - 1));
    QTextEdit::ExtraSelection line;
    line.cursor = at;
    line.format.setBackground(Separated(kDifferingLine, ink));
    line.format.setForeground(ink);
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    marks.append(line);
    if (length > 0) {
        QTextEdit::ExtraSelection text;
        text.cursor = at;
        text.cursor.setPosition(
            std::min(at.position() + length, pane.document()->characterCount() - 1),
            QTextCursor::KeepAnchor);
        text.format.setBackground(Separated(kDifferingText, ink));
        text.format.setForeground(ink);
        marks.append(text);
    }
    pane.setExtraSelections(marks);
    pane.setTextCursor(at);
    pane.ensureCursorVisible();
}

void ShowText(QPlainTextEdit& pane, std::string_view utf8) {
    pane.setExtraSelections({});
    pane.setPlainText(ShownText(utf8));
}

// The sentence below the list for a test.
QString DetailText(const CPackageTest& test, const CTestOutcome& outcome,
                   const CProblemPackage& package) {
    switch (outcome.verdict) {
    case Verdict::CompileError:
        return ResultText(outcome) + ToQt(". Двойной щелчок по тесту — к месту ошибки."_cp);
    case Verdict::NotChecked: return ToQt("Тест не проверен."_cp);
    default: break;
    }
    if (!test.sample)
        return ResultText(outcome) +
               ToQt(". Это скрытый тест: его ввод и ответ не показываются."_cp);
    switch (outcome.verdict) {
    case Verdict::Accepted: return ToQt("Верно: ответ совпал с ожидаемым."_cp);
    case Verdict::WrongAnswer:
        return ToQt("Неверный ответ. "_cp) +
               (outcome.difference ? ToQt(DifferenceText(*outcome.difference)) : QString());
    case Verdict::RunTimeError:
        return ResultText(outcome) + ToQt(". Двойной щелчок по тесту — к этой строке."_cp);
    case Verdict::TimeLimit:
        return ToQt("Превышено время: программа не закончилась за "_cp) +
               Seconds(package.timeLimitSeconds) + ToQt(" с."_cp);
    case Verdict::OutputLimit:
        return ToQt("Превышен объём вывода: программа вывела больше "_cp) +
               QString::number(double(package.outputLimitBytes) / (1024 * 1024)) + ToQt(" МиБ."_cp);
    case Verdict::MemoryLimit:
        return ToQt("Превышен объём памяти: массивы программы заняли бы больше "_cp) +
               QString::number(double(LimitsOf(package).memoryBytes) / (1024 * 1024)) +
               ToQt(" МиБ."_cp);
    default: return ResultText(outcome);
    }
}
} // namespace

CCheckView::CCheckView()
    : summary(new QLabel), stop(new QPushButton(ToQt("Остановить проверку"_cp))),
      splitter(new QSplitter(Qt::Vertical)), tests(new QTreeWidget), detail(new QLabel),
      panes(new QWidget) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    summary->setObjectName(QStringLiteral("CheckSummary"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stop->setObjectName(QStringLiteral("StopCheck"));
    stop->setEnabled(false);
    top->addWidget(summary, 1);
    top->addWidget(stop);
    layout->addLayout(top);

    tests->setObjectName(QStringLiteral("CheckTests"));
    tests->setAccessibleName(ToQt("Результаты тестов"_cp));
    tests->setColumnCount(3);
    tests->setHeaderLabels({ToQt("Тест"_cp), ToQt("Результат"_cp), ToQt("Время, с"_cp)});
    tests->setRootIsDecorated(false);
    tests->setUniformRowHeights(true);
    tests->header()->setStretchLastSection(false);
    tests->header()->setSectionResizeMode(kTestColumn, QHeaderView::ResizeToContents);
    tests->header()->setSectionResizeMode(kResultColumn, QHeaderView::Stretch);
    tests->header()->setSectionResizeMode(kTimeColumn, QHeaderView::ResizeToContents);

    auto* below = new QWidget;
    auto* belowLayout = new QVBoxLayout(below);
    belowLayout->setContentsMargins(0, 0, 0, 0);
    detail->setObjectName(QStringLiteral("CheckDetail"));
    detail->setWordWrap(true);
    detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    belowLayout->addWidget(detail);
    auto* side = new QHBoxLayout(panes);
    side->setContentsMargins(0, 0, 0, 0);
    input = NewPane("Ввод"_cp, side, QStringLiteral("CheckInput"));
    expected = NewPane("Ожидалось"_cp, side, QStringLiteral("CheckExpected"));
    output = NewPane("Вывод программы"_cp, side, QStringLiteral("CheckOutput"));
    belowLayout->addWidget(panes, 1);

    splitter->addWidget(tests);
    splitter->addWidget(below);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    SetContent(content, tests);

    connect(stop, &QPushButton::clicked, this, [this] {
        if (CTaskDoc* doc = GetTaskDoc())
            doc->StopCheck();
    });
    connect(tests, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { ShowTest(item); });
    connect(tests, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { GoToError(item); });
}

CTaskDoc* CCheckView::GetTaskDoc() const {
    return dynamic_cast<CTaskDoc*>(GetDocument());
}

void CCheckView::OnInitialUpdate() {
    ShowCheck();
}

void CCheckView::OnUpdate(CView* sender, long hint) {
    (void)sender;
    if (hint == 0 || hint == CTaskDoc::kCheckHint)
        ShowCheck();
}

void CCheckView::ShowCheck() {
    CTaskDoc* doc = GetTaskDoc();
    const CShownCheck* check = doc != nullptr ? doc->GetCheck() : nullptr;
    stop->setEnabled(check != nullptr && check->running);
    if (check == nullptr) {
        summary->setText(ToQt("Проверок ещё не было: команда «Проверить» меню «Программа» "
                              "проверяет программу на всех тестах задания."_cp));
        tests->clear();
        ShowTest(nullptr);
        return;
    }
    summary->setText(Summary(*check, doc->GetTasks()[check->task].name));
    const std::size_t count = check->report.tests.size();
    // A new check: its rows afresh.
    const bool fresh = shownPackage != check->package.get() ||
                       tests->topLevelItemCount() != int(count) || (check->running && !wasRunning);
    if (fresh) {
        tests->clear();
        for (std::size_t i = 0; i < count; ++i)
            new QTreeWidgetItem(tests);
        shownPackage = check->package.get();
        FitList();
    }
    for (std::size_t i = 0; i < count; ++i)
        ShowRow(i, *check);
    if (wasRunning && !check->running)
        ChooseFirstFailed(*check);
    else
        ShowTest(tests->currentItem());
    wasRunning = check->running;
}

void CCheckView::resizeEvent(QResizeEvent* event) {
    CWidgetView::resizeEvent(event);
    FitList();
}

void CCheckView::FitList() {
    const int room = splitter->height();
    if (room < 100 || tests->topLevelItemCount() == 0 || tests->topLevelItemCount() == fittedRows)
        return; // too early, or fitted already: the user's own division stays
    fittedRows = tests->topLevelItemCount();
    const int rows = tests->header()->sizeHint().height() + 2 * tests->frameWidth() +
                     tests->topLevelItemCount() * tests->sizeHintForRow(0);
    const int shown = std::min(rows, room * 2 / 5);
    splitter->setSizes({shown, room - shown});
}

void CCheckView::ShowRow(std::size_t index, const CShownCheck& check) {
    QTreeWidgetItem* item = tests->topLevelItem(int(index));
    const CTestOutcome& outcome = check.report.tests[index];
    const CPackageTest& test = check.package->tests[index];
    item->setText(kTestColumn, QString::fromUtf8(test.name));
    const bool waiting = check.running && outcome.verdict == Verdict::NotChecked;
    item->setText(kResultColumn, waiting ? QStringLiteral("…") : ResultText(outcome));
    item->setToolTip(kResultColumn, item->text(kResultColumn));
    const bool timed =
        outcome.verdict != Verdict::NotChecked && outcome.verdict != Verdict::CompileError;
    item->setText(kTimeColumn, timed ? Seconds(outcome.seconds) : QString());
    const QColor surface = tests->palette().color(QPalette::Base);
    if (outcome.verdict == Verdict::NotChecked)
        item->setData(kResultColumn, Qt::ForegroundRole, QVariant());
    else
        item->setForeground(kResultColumn,
                            OnSurface(outcome.Passed() ? kPassed : kFailed, surface));
}

void CCheckView::ChooseFirstFailed(const CShownCheck& check) {
    int first = -1;
    for (std::size_t i = 0; i < check.report.tests.size(); ++i) {
        const bool failed = check.report.tests[i].verdict != Verdict::Accepted;
        if (failed && check.package->tests[i].sample) {
            first = int(i);
            break;
        }
        if (failed && first < 0)
            first = int(i);
    }
    QTreeWidgetItem* item = tests->topLevelItem(std::max(first, 0));
    if (item == tests->currentItem())
        ShowTest(item);
    else
        tests->setCurrentItem(item);
}

void CCheckView::ShowTest(QTreeWidgetItem* item) {
    CTaskDoc* doc = GetTaskDoc();
    const CShownCheck* check = doc != nullptr ? doc->GetCheck() : nullptr;
    const int index = item != nullptr ? tests->indexOfTopLevelItem(item) : -1;
    if (check == nullptr || index < 0 || index >= int(check->report.tests.size())) {
        detail->clear();
        panes->hide();
        return;
    }
    const CPackageTest& test = check->package->tests[std::size_t(index)];
    const CTestOutcome& outcome = check->report.tests[std::size_t(index)];
    if (check->running && outcome.verdict == Verdict::NotChecked) {
        detail->setText(ToQt("Тест ещё проверяется."_cp));
        panes->hide();
        return;
    }
    detail->setText(DetailText(test, outcome, *check->package));
    const bool sampleRun = test.sample && outcome.verdict != Verdict::CompileError &&
                           outcome.verdict != Verdict::NotChecked;
    panes->setVisible(sampleRun);
    if (!sampleRun)
        return;
    ShowText(*input, test.input);
    ShowText(*expected, test.answer);
    ShowText(*output, outcome.output);
    if (!outcome.difference)
        return;
    const CAnswerDifference& difference = *outcome.difference;
    const auto length = [](const std::string& utf8) { return int(QString::fromUtf8(utf8).size()); };
    if (const int at = ShownPosition(test.answer, difference.inAnswer.offset); at >= 0)
        MarkDifference(*expected, at, length(difference.expected));
    if (const int at = ShownPosition(outcome.output, difference.inOutput.offset); at >= 0)
        MarkDifference(*output, at, length(difference.actual));
}

void CCheckView::GoToError(QTreeWidgetItem* item) {
    CTaskDoc* doc = GetTaskDoc();
    const CShownCheck* check = doc != nullptr ? doc->GetCheck() : nullptr;
    const int index = item != nullptr ? tests->indexOfTopLevelItem(item) : -1;
    if (check == nullptr || index < 0 || index >= int(check->report.tests.size()))
        return;
    const CTestOutcome& outcome = check->report.tests[std::size_t(index)];
    CKavroDoc* program = doc->GetCheckedProgram();
    CKavroView* editor = program != nullptr ? program->GetEditorView() : nullptr;
    if (editor == nullptr ||
        (outcome.verdict != Verdict::RunTimeError && outcome.verdict != Verdict::CompileError))
        return;
    const int column = outcome.verdict == Verdict::CompileError ? outcome.column - 1 : 0;
    if (CMDIChildWnd* frame = editor->GetParentFrame())
        frame->ActivateFrame();
    editor->MoveCaret(std::max(outcome.line - 1, 0), std::max(column, 0), false);
}
