// The application, the entry point of the IDE: start-up, the templates registered from their
// table, the terminal that every program's machine prints into, the windows every program
// document is given (CProgramWindows), the keeping of texts for recovery, and the About box.
#pragma once

#include <QStringList>
#include <array>
#include <memory>

#include "CProgramWindows.h"
#include "document/CCommandTable.h"
#include "platform/CWinApp.h"

class CDocTemplate;
class CMainFrame;
class CQueuedCall;
class CRecoveryKeeper;
class CTaskDesk;
class CTerminalDoc;

class CKavroApp : public CWinApp, public CProgramWindows {
public:
    // `files` are the command line's file names.
    explicit CKavroApp(QStringList files = {});
    ~CKavroApp() override;

    bool InitInstance() override;
    void OnAppAbout() override;
    // Clearing the terminal reaches the terminal from every window, not only from its own.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;
    // Файл → Примеры: the installed examples by their file names.
    std::vector<std::string> GetMenuList(int firstId) const override;
    // The installed examples, in the order of their names: beside the program (a build) or in
    // the data folder of its installation.
    static std::vector<std::string> ExampleFiles();

    // The one terminal. It exists from the start, before its window: the first program's
    // machine is made before the terminal window is.
    CTerminalDoc& GetTerminal() const { return *terminal; }
    CMainFrame* GetMainFrame() const;
    // The template of a kind of window on a program document; null before start-up. The
    // editor's makes the program documents.
    CDocTemplate* GetTemplate(ProgramWindow kind) const;
    CDocTemplate* GetTerminalTemplate() const { return terminalTemplate; }
    // The tasks, their windows and their checks; null before start-up.
    CTaskDesk* GetTaskDesk() const { return desk.get(); }
    // Keeps the modified programs' texts against a crash; null before start-up and after the end.
    CRecoveryKeeper* GetRecoveryKeeper() const { return recovery.get(); }

    // --- what the program documents need of the windows ---
    QWidget* GetBoxOwner() const override;
    CView* GetActiveView() const override;
    void OpenWindow(CKavroDoc& doc, ProgramWindow kind) override;
    void RequestPoll() override;

private:
    static const CCommandRow<CKavroApp> kCommands[];

    void AddTemplates();
    void OnClearTerminal();
    // Opens example `index` as a new untitled document: the installed file is never written.
    void OpenExample(size_t index);
    // The terminal's window shown, the program's window staying the active one.
    void ShowTerminalBehind();
    // The texts that IDEs no longer running left, offered back; a new empty program that the
    // command line did not ask for gives way to those restored.
    void OfferRecoveredTexts();

    QStringList files;
    // Owned here until the terminal template takes it at start-up.
    std::unique_ptr<CTerminalDoc> pendingTerminal;
    CTerminalDoc* terminal;
    std::array<CDocTemplate*, 5> programTemplates{};
    CDocTemplate* terminalTemplate = nullptr;
    std::unique_ptr<CRecoveryKeeper> recovery;
    std::unique_ptr<CTaskDesk> desk;
    // The programs' workers ask for a poll through it, from their threads.
    std::shared_ptr<CQueuedCall> poll;
};
