// The application: start-up, the four templates, the terminal that every program's machine
// prints into, and the About box.
#pragma once

#include <QStringList>
#include <memory>

#include "document/CCommandTable.h"
#include "platform/CWinApp.h"

class CDocTemplate;
class CMainFrame;
class CRecoveryKeeper;
class CTerminalDoc;

class CKavroApp : public CWinApp {
public:
    // The templates, in the order they are registered.
    static constexpr size_t kSourceTemplate = 0;
    static constexpr size_t kCodeTemplate = 1;
    static constexpr size_t kStackTemplate = 2;
    static constexpr size_t kTerminalTemplate = 3;
    static constexpr size_t kVariablesTemplate = 4;
    static constexpr size_t kCallsTemplate = 5;

    // `files` are the command line's file names.
    explicit CKavroApp(QStringList files = {});
    ~CKavroApp() override;

    static CKavroApp* Get();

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
    CDocTemplate* GetTemplate(size_t index) const;
    // Keeps the modified programs' texts against a crash; null before start-up and after the end.
    CRecoveryKeeper* GetRecoveryKeeper() const { return recovery.get(); }

private:
    static const CCommandRow<CKavroApp> kCommands[];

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
    std::unique_ptr<CRecoveryKeeper> recovery;
};
