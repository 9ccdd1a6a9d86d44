// The application: its document templates, its main window, the recent-file list, the file
// commands with their offers to save, and idle processing.
#pragma once

#include <QMetaObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CRecentFileList.h"
#include "CWordsTranslator.h"
#include "SettingsPlace.h"
#include "document/CCmdTarget.h"
#include "document/CDocument.h"

class CDocTemplate;
class CDocument;
class CFileDialog;
class CMDIChildWnd;
class CMDIFrameWnd;
class CScrollView;

// What a title carries while its document differs from its file.
inline constexpr const char* kModifiedMark = " *";

class CWinApp : public CCmdTarget, private CDocumentListener {
public:
    enum class FileError { Open, Save };

    // Asks for a file name: to open (`open`) or to save as, starting from `suggestion`; nothing
    // when the user cancels.
    using FileDialogHook =
        std::function<std::optional<std::string>(bool open, const std::string& suggestion)>;

    // Needs the QApplication. Whatever needs the application is given it: its templates, its
    // main window and their frames know it.
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Start-up; false ends the program.
    virtual bool InitInstance() = 0;
    virtual int ExitInstance() { return 0; }
    // InitInstance, the event loop, ExitInstance.
    int Run();

    // Qt's own texts (dialog buttons, the file and print dialogs, window and scroll bar menus)
    // from Qt's translation `name` ("qtbase_ru"), once per process, and over it `words`, which
    // that translation leaves in Latin letters; without the file they stay Qt's.
    static void LoadQtTranslation(const char* name, std::span<const CQtWord> words);
    // The program's locale ("ru_RU") for whatever Qt writes by a locale: the dates, sizes and file
    // types of the file dialogs among them.
    static void SetLocale(const char* name);
    // The settings live in the XDG place under `name`; those an earlier version kept under
    // `earlier` move there (SettingsPlace.h).
    void SetRegistryKey(const CSettingsName& name, const CSettingsName& earlier);
    // The recent-file list with room for `recentFiles` entries, read from the settings.
    void LoadStdProfileSettings(int recentFiles);
    CRecentFileList& GetRecentFileList() { return recentFiles; }
    void AddToRecentFileList(const std::string& path);
    // Windows-1251.
    const std::string& GetAppTitle() const { return appTitle; }
    void SetAppTitle(std::string title);

    void AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate);
    const std::vector<std::unique_ptr<CDocTemplate>>& GetTemplates() const { return templates; }
    CDocTemplate* FindTemplate(const CDocument* doc) const;
    // The first template whose documents are files (it has an extension), or null.
    CDocTemplate* FirstFileTemplate() const;
    std::vector<CDocument*> GetAllDocuments() const;
    bool IsDocumentAlive(const CDocument* doc) const { return FindTemplate(doc) != nullptr; }

    CMDIFrameWnd* GetMainWnd() const { return mainWnd; }
    void SetMainWnd(CMDIFrameWnd* frame) { mainWnd = frame; }

    // --- documents and files ---

    // Opens the file as a document, or activates the document that has it open already.
    CDocument* OpenDocumentFile(const std::string& path);
    // Save: to the document's file, or asking for a name when it has none.
    bool DoFileSave(CDocument* doc);
    // Save as (`replace` false) or save to the document's file.
    bool DoSave(CDocument* doc, bool replace);
    // The usual offer to save a modified document; false when the user cancels.
    bool SaveModified(CDocument* doc);
    bool SaveAllModified();
    // Close (57602): the offer to save, then every window of the document.
    void OnFileClose(CDocument* doc);
    // Closes the document's windows and destroys it, without asking.
    void CloseDocument(CDocument* doc);
    void CloseAllDocuments();
    bool IsClosingAll() const { return closingWithoutAsking > 0; }

    // A frame asks before its view closes, and reports when it has closed.
    bool CanCloseView(CDocument* doc, CScrollView* view);
    void OnViewClosed(CDocument* doc, CScrollView* view);

    void SetDocumentPath(CDocument* doc, const std::string& path);
    // Frame titles: the document's title, with ":n" when it has several windows, and what the
    // window shows when it is not the document's own view ("Kavro1:2 — Коды ВМ"), and the mark
    // at the end while the document is modified ("Kavro1 *").
    void UpdateFrameTitles(CDocument* doc);
    // A document the application made: its titles follow its modified flag.
    void WatchDocument(CDocument* doc) { doc->AddListener(this); }
    std::vector<CMDIChildWnd*> GetFrames(const CDocument* doc) const;

    static std::string FormatFileError(FileError error, const std::string& path,
                                       const std::string& reason);
    static FileDialogHook SetFileDialogHook(FileDialogHook hook);
    std::optional<std::string> PromptFileName(bool open, const CDocTemplate* docTemplate,
                                              const std::string& suggestion);
    // Asks for a file to open of the kinds `filter` names (Qt's form, Windows-1251), the dialog
    // titled `title`; the hook answers in its place as for PromptFileName.
    std::optional<std::string> PromptOpenFile(const std::string& title, const std::string& filter);
    // The file dialog: `filterFirst` (Qt's form), then every file, each file type by its name.
    std::unique_ptr<CFileDialog> MakeFileDialog(bool open, const QString& filterFirst,
                                                const QString& start) const;
    // The dialog PromptFileName shows: the template's filter first.
    std::unique_ptr<CFileDialog> MakeFileDialog(bool open, const CDocTemplate* docTemplate,
                                                const QString& start) const;

    // --- commands and idle ---

    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;
    // New (57600): a document of the first template.
    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual void OnAppAbout() {}
    // The entries of a menu filled as it opens (CMenuItemDef::ListPopup), Windows-1251; the
    // n-th entry runs command firstId + n.
    virtual std::vector<std::string> GetMenuList(int firstId) const {
        (void)firstId;
        return {};
    }
    void OnAppExit();
    void OnFileMru(int index);

    // When the event loop is about to wait: the main window's idle update of its toolbar and
    // status bar.
    virtual void OnIdle();
    // Opens each file named (none: a new document); false when one cannot be opened.
    bool ProcessShellCommand(const QStringList& files);

private:
    void OnModifiedChanged(CDocument& doc) override { UpdateFrameTitles(&doc); }
    void OnDocumentClosing(CDocument& doc) override { (void)doc; }

    // The recent files' commands: one number each, from cmd::kFileMru1 on.
    bool IsRecentFileCommand(int id) const;

    std::vector<std::unique_ptr<CDocTemplate>> templates;
    CMDIFrameWnd* mainWnd = nullptr;
    CRecentFileList recentFiles;
    std::string appTitle;
    int closingWithoutAsking = 0;
    QMetaObject::Connection idleConnection;
};
