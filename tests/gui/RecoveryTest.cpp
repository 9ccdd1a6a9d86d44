// Nothing typed is lost when the IDE dies: the IDE runs in a child process (this program again,
// started with KAVRO_RECOVERY_CHILD), is typed into, killed with SIGKILL once its text is kept,
// and the next start, here, offers the text back, every left text in one dialog. A state folder
// that will not do turns the keeping off, and the user is told.
#include "GuiTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QTreeWidget>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/CRecoveryKeeper.h"
#include "app/CRecoveryOfferDlg.h"
#include "document/CRecoveryStore.h"
#include "document/CommandIds.h"

using namespace guitest;

namespace {

// The child's ways to fail, beside the test's own.
constexpr int kChildDidNotStart = 90;
constexpr int kChildMetABox = 91;

// While it lives, the offer dialog is answered by `answer` each time it shows, as the user would:
// by looking at it and clicking one of its buttons (Esc's, should the answer leave it open).
class COfferAnswers {
public:
    explicit COfferAnswers(std::function<void(CRecoveryOfferDlg&)> answer)
        : answer(std::move(answer)) {
        QObject::connect(&poll, &QTimer::timeout, [this] { AnswerShown(); });
        poll.start(10);
    }
    int Seen() const { return seen; }
    // How many texts the last dialog offered.
    int Offered() const { return offered; }

private:
    void AnswerShown() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<CRecoveryOfferDlg*>(window);
                dialog != nullptr && dialog->isVisible()) {
                ++seen;
                offered = dialog->GetList()->topLevelItemCount();
                answer(*dialog);
                if (dialog->isVisible())
                    dialog->reject();
                return;
            }
    }

    std::function<void(CRecoveryOfferDlg&)> answer;
    QTimer poll;
    int seen = 0;
    int offered = 0;
};

void RestoreAll(CRecoveryOfferDlg& dialog) {
    dialog.GetRestoreAllButton()->click();
}
void RestoreNone(CRecoveryOfferDlg& dialog) {
    dialog.GetRestoreNoneButton()->click();
}

// The IDE as `kavro` runs it, on the file KAVRO_RECOVERY_FILE (none: a new program), with the
// text KAVRO_RECOVERY_TYPED typed into it at the start, until it is killed. Settings and state
// are the folders the test gave.
int RunChildIde(int argc, char** argv) {
    QApplication qt(argc, argv);
    // A box or a dialog would wait for a user that nobody is.
    SetMessageBoxHook([](const CMessageBoxRequest&) -> MsgResult { std::_Exit(kChildMetABox); });
    const COfferAnswers offers([](CRecoveryOfferDlg&) { std::_Exit(kChildMetABox); });
    QStringList files;
    if (const QString file = qEnvironmentVariable("KAVRO_RECOVERY_FILE"); !file.isEmpty())
        files << file;
    CKavroApp app(files);
    if (!app.InitInstance())
        return kChildDidNotStart;
    QTimer::singleShot(0, [&] {
        Type(dynamic_cast<CKavroView*>(app.GetMainFrame()->GetActiveView()),
             qEnvironmentVariable("KAVRO_RECOVERY_TYPED"));
    });
    return QApplication::exec();
}

class CChildIde {
public:
    CChildIde(const QString& state, const QString& typed, const QString& file = QString()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KAVRO_RECOVERY_CHILD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("KAVRO_RECOVERY_TYPED"), typed);
        environment.insert(QStringLiteral("KAVRO_RECOVERY_FILE"), file);
        environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        process.waitForStarted();
    }
    ~CChildIde() { Kill(); }
    bool IsRunning() const { return process.state() == QProcess::Running; }
    // Dies as a crash or `kill -9` ends it: nothing of it runs any more.
    void Kill() {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished();
    }
    QProcess::ExitStatus ExitStatus() const { return process.exitStatus(); }

private:
    QTemporaryDir config;
    QProcess process;
};

QString RecoveryFolder(const QString& state) {
    return state + QStringLiteral("/kavro/recovery");
}

// Every text kept in the state folder, whichever session holds it.
std::vector<CRecoveredText> KeptTexts(const QString& state) {
    std::vector<CRecoveredText> texts;
    const QDir recovery(RecoveryFolder(state));
    for (const QString& session : recovery.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QFileInfo& file :
             QDir(recovery.filePath(session)).entryInfoList({QStringLiteral("*.recovery")}))
            if (auto text = ReadRecoveryFile(file.absoluteFilePath().toStdString()))
                texts.push_back(std::move(*text));
    return texts;
}

// Waits for the state folder to keep exactly the text of `bytes`; at most a quarter minute.
bool WaitForKept(const QString& state, const QByteArray& bytes) {
    return WaitFor(
        [&] {
            const auto texts = KeptTexts(state);
            return texts.size() == 1 && QByteArray::fromStdString(texts[0].bytes) == bytes;
        },
        15000);
}

QByteArray Utf8Bytes(const char* text) {
    return QByteArray(text);
}

// Texts as a session whose IDE is gone left them, written at `ages` seconds before now (the
// first, oldest, unless told).
void PlantLeftTexts(const QString& state, const std::vector<CRecoveredText>& texts) {
    const QString session = RecoveryFolder(state) + QStringLiteral("/session-left");
    QVERIFY(QDir().mkpath(session));
    QVERIFY(WriteBytes(session + QStringLiteral("/lock"), "12345\n"));
    const time_t now = time(nullptr);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString file = session + QStringLiteral("/%1.recovery").arg(i + 1);
        QVERIFY(WriteBytes(file, QByteArray::fromStdString(RecoveryFileBytes(texts[i]))));
        const struct timespec written[2] = {{0, UTIME_OMIT}, {now - 100 + time_t(i), 0}};
        QCOMPARE(utimensat(AT_FDCWD, file.toLocal8Bit().constData(), written, 0), 0);
    }
}

// A row of the offer: its title, file and whether it is checked.
struct COfferRow {
    QString title;
    QString file;
    bool checked;
    bool operator==(const COfferRow&) const = default;
};

QList<COfferRow> RowsOf(const CRecoveryOfferDlg& dialog) {
    QList<COfferRow> rows;
    for (int i = 0; i < dialog.GetList()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = dialog.GetList()->topLevelItem(i);
        rows.push_back({item->text(0), item->text(1), item->checkState(0) == Qt::Checked});
    }
    return rows;
}

char* toString(const COfferRow& row) {
    return QTest::toString(row.title + QStringLiteral(" | ") + row.file +
                           (row.checked ? QStringLiteral(" [x]") : QStringLiteral(" [ ]")));
}

QStringList ButtonTextsOf(const CRecoveryOfferDlg& dialog) {
    return {dialog.GetRestoreCheckedButton()->text(), dialog.GetRestoreAllButton()->text(),
            dialog.GetRestoreNoneButton()->text()};
}

// The titles and paths of the program documents open, in the order they opened.
QStringList OpenPrograms(CRunningApp& run) {
    QStringList programs;
    for (CDocument* doc : run.ProgramDocs())
        programs << QString::fromStdString(Utf8(doc->GetTitle())) + QStringLiteral(" ") +
                        QString::fromStdString(doc->GetPathName());
    return programs;
}

// The texts of the status bar's labels.
QStringList StatusTexts(CRunningApp& run) {
    QStringList texts;
    for (const QLabel* label : run.Main().statusBar()->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

const QByteArray kMark("\xef\xbb\xbf");

} // namespace

class RecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aKilledIdesTextIsOfferedAndRestored();
    void aRefusedTextGoes();
    void aRunningIdesTextIsNotTaken();
    void keptWhileModifiedAndGoneWhenSavedOrClosed();
    void everyLeftTextInOneOfferWithAChoiceEach();
    void twoHundredTextsAreOneOffer();
    void aPathThatIsALinkOrAnotherUsersFileOpensUntitled();
    void aTextGoesByItsFilesName();
    void aStateFolderThatWillNotDoIsSaidOnce();

private:
    QString State() const { return state->path(); }

    std::unique_ptr<QTemporaryDir> state;
    QByteArray previousState;
};

// Each test's IDEs keep their texts in a state folder of the test's own.
void RecoveryTest::init() {
    state = std::make_unique<QTemporaryDir>();
    QVERIFY(state->isValid());
    previousState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", State().toLocal8Bit());
}

void RecoveryTest::cleanup() {
    qputenv("XDG_STATE_HOME", previousState);
    state.reset();
}

// Killed while a UTF-8 file with its mark was changed: the next start offers the text, and the
// restored program has the file's path, title and encoding, and waits to be saved.
void RecoveryTest::aKilledIdesTextIsOfferedAndRestored() {
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("prog.kvr"));
    const QByteArray before = kMark + Utf8Bytes("программа\r\nконец");
    QVERIFY(WriteBytes(path, before));
    const QByteArray typed = kMark + Utf8Bytes("% новое\r\nпрограмма\r\nконец");
    {
        CChildIde child(State(), QString::fromUtf8("% новое\n"), path);
        QVERIFY(WaitForKept(State(), typed));
        const CRecoveredText kept = KeptTexts(State()).front();
        QCOMPARE(QString::fromStdString(kept.path), QFileInfo(path).absoluteFilePath());
        QCOMPARE(Utf8(kept.title), std::string("prog.kvr"));
        QCOMPARE(kept.format, (CSourceFormat{SourceEncoding::Utf8, true}));
        QVERIFY(child.IsRunning());
        child.Kill();
        QCOMPARE(child.ExitStatus(), QProcess::CrashExit);
    }
    QCOMPARE(ReadBytes(path), before); // never written over the file itself

    {
        QList<COfferRow> rows;
        const COfferAnswers offers([&](CRecoveryOfferDlg& dialog) {
            rows = RowsOf(dialog);
            RestoreAll(dialog);
        });
        CRunningApp run;
        QVERIFY(run.started);
        QVERIFY(run.boxes.shown.empty());
        QCOMPARE(offers.Seen(), 1);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].title, QStringLiteral("prog.kvr"));
        QCOMPARE(rows[0].file, QFileInfo(path).absoluteFilePath());
        // The new program nobody asked for gives way to the restored one.
        QCOMPARE(int(run.ProgramDocs().size()), 1);
        CKavroDoc* doc = run.ActiveDoc();
        QCOMPARE(QString::fromStdString(doc->GetPathName()), QFileInfo(path).absoluteFilePath());
        QCOMPARE(Utf8(doc->GetTitle()), std::string("prog.kvr"));
        QVERIFY(doc->IsModified());
        QCOMPARE(LinesOf(run.ActiveEditor()), Utf8Lines({"% новое", "программа", "конец"}));
        QVERIFY(WaitFor([&] { return run.Main().GetEncodingPaneText() == "UTF-8"; }));
        // Kept still, in the session of the IDE that restored it.
        QCOMPARE(int(KeptTexts(State()).size()), 1);
        Key(run.ActiveEditor(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadBytes(path), typed);
        QVERIFY(WaitFor([&] { return KeptTexts(State()).empty(); }));
    }
    // The end as it should be leaves no session behind.
    QVERIFY(QDir(RecoveryFolder(State()))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .isEmpty());
}

void RecoveryTest::aRefusedTextGoes() {
    {
        CChildIde child(State(), QStringLiteral("abc"));
        QVERIFY(WaitForKept(State(), "abc"));
    }
    {
        QList<COfferRow> rows;
        const COfferAnswers offers([&](CRecoveryOfferDlg& dialog) {
            rows = RowsOf(dialog);
            RestoreNone(dialog);
        });
        CRunningApp run;
        QCOMPARE(offers.Seen(), 1);
        QCOMPARE(rows, (QList<COfferRow>{{QStringLiteral("Kavro1"),
                                          QString::fromUtf8("(не сохранялся в файл)"), true}}));
        QVERIFY(KeptTexts(State()).empty());
        QCOMPARE(int(run.ProgramDocs().size()), 1);
        QVERIFY(!run.ActiveDoc()->IsModified());
        QCOMPARE(LinesOf(run.ActiveEditor()), QStringList({""}));
    }
    const COfferAnswers offers(RestoreAll);
    CRunningApp again;
    QCOMPARE(offers.Seen(), 0);
    QVERIFY(again.boxes.shown.empty());
}

// A second IDE leaves a running one's text alone, also when it ends; once the first is dead, the
// next start takes it, and a restored program without a file keeps its title.
void RecoveryTest::aRunningIdesTextIsNotTaken() {
    CChildIde child(State(), QStringLiteral("abc"));
    QVERIFY(WaitForKept(State(), "abc"));
    const COfferAnswers offers(RestoreAll);
    {
        CRunningApp second;
        QCOMPARE(offers.Seen(), 0);
    }
    QCOMPARE(int(KeptTexts(State()).size()), 1);
    child.Kill();
    CRunningApp run;
    QCOMPARE(offers.Seen(), 1);
    QCOMPARE(int(run.ProgramDocs().size()), 1);
    CKavroDoc* doc = run.ActiveDoc();
    QVERIFY(doc->GetPathName().empty());
    QCOMPARE(Utf8(doc->GetTitle()), std::string("Kavro1"));
    QVERIFY(doc->IsModified());
    QCOMPARE(LinesOf(run.ActiveEditor()), QStringList({"abc"}));
    // A new program does not take the restored one's title.
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileNew));
    QVERIFY(Utf8(run.ActiveDoc()->GetTitle()) != "Kavro1");
}

// In one IDE: a text is kept once it changed and goes when it is saved, undone back to the
// saved text or closed without saving.
void RecoveryTest::keptWhileModifiedAndGoneWhenSavedOrClosed() {
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("kept.kvr"));
    QVERIFY(WriteBytes(path, "old"));
    CRunningApp run;
    QVERIFY(run.App().GetRecoveryKeeper()->GetStore().IsOpen());
    QVERIFY(run.App().OpenDocumentFile(path.toStdString()) != nullptr);
    CKavroView* editor = run.ActiveEditor();
    Type(editor, QStringLiteral("x"));
    QVERIFY(WaitForKept(State(), "xold"));
    Key(editor, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(WaitFor([&] { return KeptTexts(State()).empty(); }));
    Type(editor, QStringLiteral("y"));
    QVERIFY(WaitForKept(State(), "xyold"));
    Key(editor, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(WaitFor([&] { return KeptTexts(State()).empty(); }));
    Type(editor, QStringLiteral("z"));
    QVERIFY(WaitForKept(State(), "xzold"));
    run.boxes.answers = {MsgResult::No};
    QVERIFY(run.Main().ExecuteCommand(cmd::kFileClose));
    QVERIFY(KeptTexts(State()).empty());
    QCOMPARE(ReadBytes(path), QByteArray("xold"));
}

// Three texts left, one dialog: each in a row with its title, its file (or that it had none) and
// a check box; the one unchecked goes, the two checked open, oldest first.
void RecoveryTest::everyLeftTextInOneOfferWithAChoiceEach() {
    QTemporaryDir files;
    const QString first = files.filePath(QStringLiteral("first.kvr"));
    const QString third = files.filePath(QStringLiteral("third.kvr"));
    QVERIFY(WriteBytes(first, "old"));
    PlantLeftTexts(State(), {{"one", first.toStdString(), "first.kvr", {}},
                             {"two", "", "Kavro7", {}},
                             {"three", third.toStdString(), "third.kvr", {}}});
    QList<COfferRow> rows;
    QStringList buttons;
    QString explanation;
    bool checkedOnly = false;
    const COfferAnswers offers([&](CRecoveryOfferDlg& dialog) {
        rows = RowsOf(dialog);
        buttons = ButtonTextsOf(dialog);
        explanation = dialog.GetTextLabel()->text();
        dialog.GetList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        checkedOnly = dialog.GetRestoreCheckedButton()->isEnabled();
        // With none checked, only "Восстановить все" and "Не восстанавливать" are left.
        dialog.GetList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        dialog.GetList()->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        if (dialog.GetRestoreCheckedButton()->isEnabled())
            return;
        dialog.GetList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        dialog.GetList()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        dialog.GetRestoreCheckedButton()->click();
    });
    CRunningApp run;
    QCOMPARE(offers.Seen(), 1);
    QVERIFY(run.boxes.shown.empty());
    QCOMPARE(buttons,
             Utf8Lines({"Восстановить отмеченные", "Восстановить все", "Не восстанавливать"}));
    QVERIFY(explanation.contains(QString::fromUtf8("несохранённые тексты")));
    QCOMPARE(rows,
             (QList<COfferRow>{
                 {QStringLiteral("first.kvr"), first, true},
                 {QStringLiteral("Kavro7"), QString::fromUtf8("(не сохранялся в файл)"), true},
                 {QStringLiteral("third.kvr"), third, true},
             }));
    QVERIFY(checkedOnly);
    QCOMPARE(OpenPrograms(run), QStringList({QStringLiteral("first.kvr ") + first,
                                             QStringLiteral("third.kvr ") + third}));
    QCOMPARE(LinesOf(run.ActiveEditor()), QStringList({"three"}));
    // The refused one is gone, the restored ones are kept in this session.
    const auto kept = KeptTexts(State());
    QCOMPARE(int(kept.size()), 2);
    for (const CRecoveredText& text : kept)
        QVERIFY(text.bytes != "two");
}

// However many texts are left, they are one offer, and one answer settles them all.
void RecoveryTest::twoHundredTextsAreOneOffer() {
    std::vector<CRecoveredText> texts;
    for (int i = 1; i <= 200; ++i)
        texts.push_back({"x", "", "Kavro" + std::to_string(i), {}});
    PlantLeftTexts(State(), texts);
    const COfferAnswers offers(RestoreNone);
    CRunningApp run;
    QCOMPARE(offers.Seen(), 1);
    QCOMPARE(offers.Offered(), 200);
    QVERIFY(run.boxes.shown.empty());
    QVERIFY(KeptTexts(State()).empty());
    QCOMPARE(int(run.ProgramDocs().size()), 1);
}

// A text that claims a path through a link, or a file of another user's, opens without a name:
// the offer says so beforehand, and no Ctrl+S writes there unasked.
void RecoveryTest::aPathThatIsALinkOrAnotherUsersFileOpensUntitled() {
    QTemporaryDir files;
    const QString target = files.filePath(QStringLiteral("target.kvr"));
    const QString link = files.filePath(QStringLiteral("link.kvr"));
    const QString theirs = files.filePath(QStringLiteral("theirs.kvr"));
    QVERIFY(WriteBytes(target, "the target"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(WriteBytes(theirs, "their text"));
    const bool root = geteuid() == 0;
    if (root)
        QCOMPARE(chown(theirs.toLocal8Bit().constData(), 65534, 65534), 0);
    std::vector<CRecoveredText> texts = {{"through the link", link.toStdString(), "link.kvr", {}}};
    if (root)
        texts.push_back({"over theirs", theirs.toStdString(), "theirs.kvr", {}});
    PlantLeftTexts(State(), texts);
    QList<COfferRow> rows;
    const COfferAnswers offers([&](CRecoveryOfferDlg& dialog) {
        rows = RowsOf(dialog);
        RestoreAll(dialog);
    });
    CRunningApp run;
    QCOMPARE(offers.Seen(), 1);
    const QString untitled = QString::fromUtf8(
        " (откроется без имени: это символическая ссылка или файл другого пользователя)");
    QCOMPARE(rows[0], (COfferRow{QStringLiteral("link.kvr"), link + untitled, true}));
    if (root)
        QCOMPARE(rows[1], (COfferRow{QStringLiteral("theirs.kvr"), theirs + untitled, true}));
    QCOMPARE(int(run.ProgramDocs().size()), int(texts.size()));
    for (CDocument* doc : run.ProgramDocs()) {
        QVERIFY(doc->GetPathName().empty());
        QVERIFY(Utf8(doc->GetTitle()).starts_with("Kavro"));
        QVERIFY(doc->IsModified());
    }
    run.fileAnswers = {}; // Ctrl+S asks for a name: none is given
    Key(run.ActiveEditor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(run.dialogSuggestions.size(), std::size_t(1));
    QCOMPARE(ReadBytes(target), QByteArray("the target"));
    QCOMPARE(ReadBytes(theirs), QByteArray("their text"));
}

// A recovery file that names one file and calls it another is offered, and opens, under the
// name of the file it would be saved to.
void RecoveryTest::aTextGoesByItsFilesName() {
    QTemporaryDir home;
    const QString bashrc = home.filePath(QStringLiteral(".bashrc"));
    QVERIFY(WriteBytes(bashrc, "the shell's settings"));
    PlantLeftTexts(State(), {{"rm -rf ~", bashrc.toStdString(), "prog.kvr", {}}});
    QList<COfferRow> rows;
    const COfferAnswers offers([&](CRecoveryOfferDlg& dialog) {
        rows = RowsOf(dialog);
        RestoreAll(dialog);
    });
    CRunningApp run;
    QCOMPARE(rows, (QList<COfferRow>{{QStringLiteral(".bashrc"), bashrc, true}}));
    QCOMPARE(Utf8(run.ActiveDoc()->GetTitle()), std::string(".bashrc"));
    QCOMPARE(QString::fromStdString(run.ActiveDoc()->GetPathName()), bashrc);
    QCOMPARE(ReadBytes(bashrc), QByteArray("the shell's settings"));
}

// A state folder that is a link, or no folder: the keeping is off, the user is told once in a
// box and by the status bar for as long as the IDE runs, and nothing is written there.
void RecoveryTest::aStateFolderThatWillNotDoIsSaidOnce() {
    QTemporaryDir elsewhere;
    QVERIFY(QDir().mkpath(State() + QStringLiteral("/kavro")));
    QVERIFY(QFile::link(elsewhere.path(), RecoveryFolder(State())));
    const COfferAnswers offers(RestoreAll);
    CRunningApp run;
    QVERIFY(run.started);
    QCOMPARE(int(run.boxes.shown.size()), 1);
    const CMessageBoxRequest& box = run.boxes.shown[0];
    QCOMPARE(
        QString::fromStdString(Utf8(box.text)),
        QString::fromUtf8("Несохранённые тексты программ не будут храниться для "
                          "восстановления после сбоя: папка ") +
            RecoveryFolder(State()) +
            QString::fromUtf8(" не годится для этого.\nЭто символическая ссылка, а не папка."));
    QCOMPARE(box.icon, MsgIcon::Warning);
    QVERIFY(!run.App().GetRecoveryKeeper()->GetStore().IsOpen());
    const QString off = QString::fromUtf8("Восстановление текстов выключено");
    QVERIFY(StatusTexts(run).contains(off));
    Type(run.ActiveEditor(), QStringLiteral("typed"));
    Idle(3000);
    QCOMPARE(int(run.boxes.shown.size()), 1);
    QVERIFY(StatusTexts(run).contains(off));
    QVERIFY(QDir(elsewhere.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .isEmpty());
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("KAVRO_RECOVERY_CHILD"))
        return RunChildIde(argc, argv);
    guitest::PrepareEnvironment();
    QApplication qt(argc, argv);
    QApplication::setCursorFlashTime(0);
    RecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RecoveryTest.moc"
