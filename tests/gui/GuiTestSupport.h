// What the GUI tests share: the offscreen platform and a private settings folder set before Qt
// starts, the application started as `kavro` would start it, message boxes, file dialogs and help
// intercepted and recorded, and ways to let the event loop run.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CKavroApp.h"
#include "app/CKavroDoc.h"
#include "app/CMainFrame.h"
#include "app/CTerminalView.h"
#include "editor/CKavroView.h"
#include "help/WinHelp.h"
#include "platform/CDC.h"
#include "platform/CDocTemplate.h"
#include "platform/CMDIChildWnd.h"
#include "platform/MessageBox.h"
#include "platform/QtText.h"
#include "text/Cp1251.h"

namespace guitest {

// The boxes the program showed, and the answers the test gives, in order (OK by default).
struct CBoxes {
    std::vector<CMessageBoxRequest> shown;
    std::deque<MsgResult> answers;

    MsgResult Answer(const CMessageBoxRequest& request) {
        shown.push_back(request);
        if (answers.empty())
            return request.buttons == MsgButtons::YesNoCancel ||
                           request.buttons == MsgButtons::YesNo
                       ? MsgResult::No
                       : MsgResult::Ok;
        const MsgResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Runs the event loop for `ms`: it blocks between events, so idle processing runs as in the
// program.
inline void Idle(int ms = 20) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets the event loop run until `done` holds, at most `ms`; returns whether it held.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        Idle(2);
    }
    return true;
}

// The application as the executable starts it, with every box, dialog and help call recorded.
// Its windows start as at a first start, unless `keptPlacement` lets them come back as an
// earlier run in the test left them; `answers` are given to the boxes of the start-up.
class CRunningApp {
public:
    explicit CRunningApp(QStringList files = {}, bool keptPlacement = false,
                         std::deque<MsgResult> answers = {}) {
        boxes.answers = std::move(answers);
        if (!keptPlacement)
            QSettings().remove(QStringLiteral("Settings"));
        previousBoxHook =
            SetMessageBoxHook([this](const CMessageBoxRequest& r) { return boxes.Answer(r); });
        previousHelpHook = SetHelpHook([this](const CHelpRequest& r) { help.push_back(r); });
        CWinApp::SetFileDialogHook([this](bool open, const std::string& suggestion) {
            dialogSuggestions.push_back(suggestion);
            (void)open;
            std::optional<std::string> answer;
            if (!fileAnswers.empty()) {
                answer = fileAnswers.front();
                fileAnswers.pop_front();
            }
            return answer;
        });
        app = std::make_unique<CKavroApp>(files);
        started = app->InitInstance();
        if (started)
            exposed = QTest::qWaitForWindowExposed(app->GetMainFrame());
    }
    ~CRunningApp() {
        app.reset();
        SetMessageBoxHook(std::move(previousBoxHook));
        SetHelpHook(std::move(previousHelpHook));
        CWinApp::SetFileDialogHook(nullptr);
    }

    CKavroApp& App() { return *app; }
    CMainFrame& Main() { return *app->GetMainFrame(); }

    CKavroDoc* ActiveDoc() { return dynamic_cast<CKavroDoc*>(Main().GetActiveDocument()); }
    CKavroView* ActiveEditor() { return dynamic_cast<CKavroView*>(Main().GetActiveView()); }
    std::vector<CDocument*> ProgramDocs() {
        return app->GetTemplate(ProgramWindow::Editor)->GetDocuments();
    }

    std::unique_ptr<CKavroApp> app;
    bool started = false;
    bool exposed = false;
    CBoxes boxes;
    std::vector<CHelpRequest> help;
    std::deque<std::string> fileAnswers;
    std::vector<std::string> dialogSuggestions;

private:
    MessageBoxHook previousBoxHook;
    HelpHook previousHelpHook;
};

// While it lives, the program's message boxes are Qt's real ones: each is seen by `inspect` once
// it shows, then closed with the button Esc would press.
class CRealBoxes {
public:
    explicit CRealBoxes(std::function<void(QMessageBox&)> inspect)
        : previous(SetMessageBoxHook(nullptr)), inspect(std::move(inspect)) {
        QObject::connect(&poll, &QTimer::timeout, [this] { CloseShownBox(); });
        poll.start(10);
    }
    ~CRealBoxes() { SetMessageBoxHook(std::move(previous)); }
    int Seen() const { return seen; }

private:
    void CloseShownBox() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window);
                box != nullptr && box->isVisible()) {
                ++seen;
                inspect(*box);
                EscapeButton(*box)->click();
                return;
            }
    }

    // The one Esc presses: the button that cancels, or the only one.
    static QAbstractButton* EscapeButton(const QMessageBox& box) {
        for (QAbstractButton* button : box.buttons())
            if (box.buttonRole(button) == QMessageBox::RejectRole)
                return button;
        return box.buttons().front();
    }

    MessageBoxHook previous;
    std::function<void(QMessageBox&)> inspect;
    QTimer poll;
    int seen = 0;
};

// A real box's buttons, their texts without the mnemonic, in the box's order.
inline QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

// Lets the event loop run until the document's machine is in `state`.
inline bool WaitState(CKavroDoc* doc, VMState state, int ms = 5000) {
    return WaitFor([&] { return doc->GetMachine().GetState() == state; }, ms);
}

// Opens a window of the document by its command; its view of kind View.
template <typename View>
View* OpenWindow(CRunningApp& run, CKavroDoc* doc, int command) {
    run.Main().ExecuteCommand(command);
    for (CView* view : doc->GetViews())
        if (auto* found = dynamic_cast<View*>(view))
            return found;
    return nullptr;
}

// The view's window as large as the area: a debugging window opens beside the text, smaller
// than what a test means to see of it at once.
inline void GiveTheWholeArea(CRunningApp& run, CScrollView* view) {
    view->GetParentFrame()->setGeometry(run.Main().GetClientArea());
    Idle();
}

// What the view draws for its whole client area, as its paint routine would.
inline std::vector<CTextOutRecord> Drawn(CScrollView* view) {
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(view->font());
    const QPoint scroll = view->GetScrollPosition();
    painter.translate(-scroll);
    CDC dc(painter, view->GetClientRect().translated(scroll), true);
    std::vector<CTextOutRecord> records;
    dc.SetTextRecorder(&records);
    view->OnDraw(dc);
    return records;
}

// The view of the terminal window.
inline CTerminalView* TerminalView(CRunningApp& run) {
    return dynamic_cast<CTerminalView*>(run.Main().GetTerminalFrame()->GetActiveView());
}

// Replaces an editor's text by `lines`, leaving its flags alone; the history starts afresh.
inline void SetLines(CKavroView* view, const QStringList& lines) {
    CLineBuffer buffer;
    buffer.Clear();
    for (const QString& line : lines)
        buffer.AddLine(FromQt(line));
    view->GetTextDocument().Load(std::move(buffer));
    view->UpdateScrollSizes();
}

// Texts written in UTF-8: an editor's lines, a menu's items.
inline QStringList Utf8Lines(std::initializer_list<const char*> lines) {
    QStringList list;
    for (const char* line : lines)
        list << QString::fromUtf8(line);
    return list;
}

// Puts a program (UTF-8, lines separated by "\n") into an editor as if it had been typed.
inline void SetProgram(CKavroView* view, const QString& text) {
    SetLines(view, text.split(QLatin1Char('\n')));
    view->SetModifiedSinceCompile(true);
}

// An editor's lines, as Unicode.
inline QStringList LinesOf(const CKavroView* view) {
    QStringList lines;
    for (int i = 0; i < view->GetBuffer().GetLineCount(); ++i)
        lines << ToQt(view->GetBuffer().GetLine(i));
    return lines;
}

// A whole file written; false when it could not be.
inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A whole file, or "<missing>" when it cannot be read.
inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The pixels of `rect` that are exactly `colour`.
inline int CountColour(const QImage& image, const QRect& rect, QColor colour) {
    int n = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

// Windows-1251 from UTF-8 source text, and back, for readable expectations.
inline std::string Cp(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}
inline std::string Utf8(const std::string& text) {
    return cp1251::ToUtf8(text);
}
// A box's first line: the message the system has always shown there.
inline std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A key as the user types it, to the focus widget of the view's window.
inline void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QSpontaneKeyEvent::setSpontaneous(&press);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Types text character by character; "\n" presses Enter and "\b" Backspace.
inline void Type(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            Key(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        else if (c == QLatin1Char('\b'))
            Key(target, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        else
            Key(target, Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
}

// Sets up the process for the offscreen platform with settings, a state folder (the texts kept
// for recovery) and a data folder (the workbook of tasks) of its own, before Qt starts.
inline void PrepareEnvironment() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QTemporaryDir* settings = nullptr;
    if (settings == nullptr) {
        settings = new QTemporaryDir;
        setenv("XDG_CONFIG_HOME", settings->path().toLocal8Bit().constData(), 1);
        setenv("XDG_STATE_HOME", settings->path().toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_HOME", settings->path().toLocal8Bit().constData(), 1);
        setenv("XDG_RUNTIME_DIR", settings->path().toLocal8Bit().constData(), 0);
    }
}

} // namespace guitest

// Like QTEST_MAIN, with the environment prepared first.
#define KAVRO_GUI_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char** argv) {                                                              \
        guitest::PrepareEnvironment();                                                             \
        QApplication qt(argc, argv);                                                               \
        QApplication::setCursorFlashTime(0);                                                       \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
