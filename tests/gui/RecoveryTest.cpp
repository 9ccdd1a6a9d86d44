// Nothing typed is lost when the IDE dies: the IDE runs in a child process (this program again,
// started with KAVRO_RECOVERY_CHILD), is typed into, killed with SIGKILL once its text is kept,
// and the next start, here, offers the text back.
#include "GuiTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <csignal>

#include "app/CRecoveryKeeper.h"
#include "document/CRecoveryStore.h"
#include "document/CommandIds.h"

using namespace guitest;

namespace {

// The child's ways to fail, beside the test's own.
constexpr int kChildDidNotStart = 90;
constexpr int kChildMetABox = 91;

// The IDE as `kavro` runs it, on the file KAVRO_RECOVERY_FILE (none: a new program), with the
// text KAVRO_RECOVERY_TYPED typed into it at the start, until it is killed. Settings and state
// are the folders the test gave.
int RunChildIde(int argc, char** argv) {
    QApplication qt(argc, argv);
    // A box would wait for a user that nobody is.
    SetMessageBoxHook([](const CMessageBoxRequest&) -> MsgResult { std::_Exit(kChildMetABox); });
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
        CRunningApp run({}, false, {MsgResult::Yes});
        QVERIFY(run.started);
        QCOMPARE(int(run.boxes.shown.size()), 1);
        const CMessageBoxRequest& offer = run.boxes.shown[0];
        QCOMPARE(QString::fromStdString(Utf8(offer.text)),
                 QString::fromUtf8("Восстановить несохранённый текст «prog.kvr»?\n") +
                     QFileInfo(path).absoluteFilePath());
        QCOMPARE(offer.caption, std::string("Kavro"));
        QCOMPARE(offer.buttons, MsgButtons::YesNo);
        QCOMPARE(offer.icon, MsgIcon::Question);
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
        CRunningApp run({}, false, {MsgResult::No});
        QCOMPARE(int(run.boxes.shown.size()), 1);
        QCOMPARE(QString::fromStdString(Utf8(run.boxes.shown[0].text)),
                 QString::fromUtf8("Восстановить несохранённый текст «Kavro1»?"));
        QVERIFY(KeptTexts(State()).empty());
        QCOMPARE(int(run.ProgramDocs().size()), 1);
        QVERIFY(!run.ActiveDoc()->IsModified());
        QCOMPARE(LinesOf(run.ActiveEditor()), QStringList({""}));
    }
    CRunningApp again;
    QVERIFY(again.boxes.shown.empty());
}

// A second IDE leaves a running one's text alone, also when it ends; once the first is dead, the
// next start takes it, and a restored program without a file keeps its title.
void RecoveryTest::aRunningIdesTextIsNotTaken() {
    CChildIde child(State(), QStringLiteral("abc"));
    QVERIFY(WaitForKept(State(), "abc"));
    {
        CRunningApp second;
        QVERIFY(second.boxes.shown.empty());
    }
    QCOMPARE(int(KeptTexts(State()).size()), 1);
    child.Kill();
    CRunningApp run({}, false, {MsgResult::Yes});
    QCOMPARE(int(run.boxes.shown.size()), 1);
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
