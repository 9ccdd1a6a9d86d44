#include "CWinApp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <algorithm>

#include "Accessibility.h"
#include "CDocTemplate.h"
#include "CFileDialog.h"
#include "CMDIChildWnd.h"
#include "CMDIFrameWnd.h"
#include "CScrollView.h"
#include "CShellStyle.h"
#include "MessageBox.h"
#include "QtText.h"
#include "document/CCommandTable.h"
#include "document/CDocument.h"
#include "document/CommandIds.h"

namespace {
constexpr CCommandRow<CWinApp> kCommands[] = {
    {cmd::kFileNew, &CWinApp::OnFileNew, nullptr},
    {cmd::kFileOpen, &CWinApp::OnFileOpen, nullptr},
    {cmd::kAppExit, &CWinApp::OnAppExit, nullptr},
    {cmd::kAppAbout, &CWinApp::OnAppAbout, nullptr},
};

// A static inside the function is built on first use, so the hook can be set at any time, even
// before a CWinApp exists.
CWinApp::FileDialogHook& DialogHook() {
    static CWinApp::FileDialogHook hook;
    return hook;
}

// Replaces the first occurrence only; text without the marker comes back unchanged.
std::string Replace(std::string text, std::string_view marker, const std::string& by) {
    const size_t at = text.find(marker);
    if (at != std::string::npos)
        text.replace(at, marker.size(), by);
    return text;
}
} // namespace

CWinApp::CWinApp() {
    CShellStyle::Install();
    InstallAccessibility();
    // Idle is when the event loop is about to wait for more events.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        idleConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp,
                                          [this] { OnIdle(); });
}

CWinApp::~CWinApp() {
    QObject::disconnect(idleConnection);
    CloseAllDocuments();
    // Program documents before the ones they may use (the terminal comes last).
    for (auto& t : templates)
        t.reset();
    templates.clear();
}

// ExitInstance runs even when InitInstance fails, so it must cope with a half-finished start.
// Otherwise the larger code wins: 0 from the event loop and 2 from ExitInstance give 2.
int CWinApp::Run() {
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    const int code = QApplication::exec();
    return std::max(code, ExitInstance());
}

void CWinApp::LoadQtTranslation(const char* name, std::span<const CQtWord> words) {
    static QPointer<QTranslator> loaded; // goes with the QApplication
    if (loaded)
        return;
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QString::fromLatin1(name),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    loaded = translator;
    // Installed last, asked first.
    QCoreApplication::installTranslator(new CWordsTranslator(words, qApp));
}

void CWinApp::SetLocale(const char* name) {
    QLocale::setDefault(QLocale(QString::fromLatin1(name)));
}

void CWinApp::SetRegistryKey(const CSettingsName& name, const CSettingsName& earlier) {
    UseSettingsPlace(name, earlier);
}

void CWinApp::SetAppTitle(std::string title) {
    appTitle = std::move(title);
}

void CWinApp::LoadStdProfileSettings(int count) {
    recentFiles = CRecentFileList(count);
    recentFiles.ReadList();
}

void CWinApp::AddToRecentFileList(const std::string& path) {
    recentFiles.Add(PathToQt(path));
}

void CWinApp::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate) {
    docTemplate->SetApp(this);
    templates.push_back(std::move(docTemplate));
}

// An empty extension marks a template whose documents are not files; such templates are passed
// over.
CDocTemplate* CWinApp::FirstFileTemplate() const {
    for (const auto& t : templates)
        if (!t->GetDocString(CDocTemplate::filterExt).empty())
            return t.get();
    return nullptr;
}

CDocTemplate* CWinApp::FindTemplate(const CDocument* doc) const {
    for (const auto& t : templates)
        if (t->OwnsDocument(doc))
            return t.get();
    return nullptr;
}

std::vector<CDocument*> CWinApp::GetAllDocuments() const {
    std::vector<CDocument*> all;
    for (const auto& t : templates)
        for (CDocument* doc : t->GetDocuments())
            all.push_back(doc);
    return all;
}

// --- documents and files -----------------------------------------------------------------

CDocument* CWinApp::OpenDocumentFile(const std::string& path) {
    // Both sides are compared as absolute paths, so a relative name finds a document that is
    // already open. That document's first window is then activated and no second copy is loaded.
    const QString absolute = QFileInfo(PathToQt(path)).absoluteFilePath();
    for (CDocument* doc : GetAllDocuments())
        if (!doc->GetPathName().empty() &&
            QFileInfo(PathToQt(doc->GetPathName())).absoluteFilePath() == absolute) {
            const auto frames = GetFrames(doc);
            if (!frames.empty())
                frames.front()->ActivateFrame();
            return doc;
        }
    // The template whose extension the file has, else the first that has files at all.
    CDocTemplate* chosen = nullptr;
    // Only the last part of the name counts: "notes.tar.gz" gives ".gz". The dot is added because
    // the templates' extensions are compared with it.
    const std::string suffix = PathFromQt(QLatin1Char('.') + QFileInfo(absolute).suffix());
    for (const auto& t : templates)
        if (t->GetDocString(CDocTemplate::filterExt) == suffix) {
            chosen = t.get();
            break;
        }
    if (chosen == nullptr)
        chosen = FirstFileTemplate();
    if (chosen == nullptr)
        return nullptr;
    const std::string file = PathFromQt(absolute);
    return chosen->OpenDocumentFile(&file);
}

// The path is set first, because the recent list takes it back from the document, already made
// absolute. The titles are refreshed last, when the new name is in place.
void CWinApp::SetDocumentPath(CDocument* doc, const std::string& path) {
    const QFileInfo info(PathToQt(path));
    doc->SetPathName(PathFromQt(info.absoluteFilePath()));
    doc->SetTitle(FromQt(info.fileName()));
    AddToRecentFileList(doc->GetPathName());
    UpdateFrameTitles(doc);
}

std::string CWinApp::FormatFileError(FileError error, const std::string& path,
                                     const std::string& reason) {
    const char* format = error == FileError::Open ? "Не удалось открыть файл %1.\n%2"_cp
                                                  : "Не удалось сохранить файл %1.\n%2"_cp;
    // The path is the file system's; the reason is the document's own Windows-1251 text.
    return Replace(Replace(format, "%1", FromQt(PathToQt(path))), "%2", reason);
}

// Returns the hook it replaces, so the caller can put it back. An empty hook brings back the Qt
// dialogs.
CWinApp::FileDialogHook CWinApp::SetFileDialogHook(FileDialogHook hook) {
    FileDialogHook old = std::move(DialogHook());
    DialogHook() = std::move(hook);
    return old;
}

std::optional<std::string> CWinApp::PromptFileName(bool open, const CDocTemplate* docTemplate,
                                                   const std::string& suggestion) {
    std::optional<std::string> chosen;
    const std::string ext =
        docTemplate != nullptr ? docTemplate->GetDocString(CDocTemplate::filterExt) : "";
    if (DialogHook()) {
        chosen = DialogHook()(open, suggestion);
    } else {
        const std::unique_ptr<CFileDialog> dialog =
            MakeFileDialog(open, docTemplate, PathToQt(suggestion));
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = PathFromQt(dialog->selectedFiles().front());
    }
    if (chosen && !open && !ext.empty() && QFileInfo(PathToQt(*chosen)).suffix().isEmpty())
        *chosen += ext;
    return chosen;
}

std::optional<std::string> CWinApp::PromptOpenFile(const std::string& title,
                                                   const std::string& filter) {
    if (DialogHook())
        return DialogHook()(true, "");
    const std::unique_ptr<CFileDialog> dialog = MakeFileDialog(true, ToQt(filter), QString());
    dialog->setWindowTitle(ToQt(title));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return PathFromQt(dialog->selectedFiles().front());
}

std::unique_ptr<CFileDialog> CWinApp::MakeFileDialog(bool open, const CDocTemplate* docTemplate,
                                                     const QString& start) const {
    return MakeFileDialog(open,
                          docTemplate != nullptr
                              ? ToQt(docTemplate->GetDocString(CDocTemplate::filterName))
                              : QString(),
                          start);
}

std::unique_ptr<CFileDialog> CWinApp::MakeFileDialog(bool open, const QString& filterFirst,
                                                     const QString& start) const {
    std::map<QString, QString> types;
    for (const auto& t : templates) {
        const std::string ext = t->GetDocString(CDocTemplate::filterExt);
        if (!ext.empty() && !t->GetDocString(CDocTemplate::regFileTypeName).empty())
            types.emplace(ToQt(ext), ToQt(t->GetDocString(CDocTemplate::regFileTypeName)));
    }
    QString filter = filterFirst.isEmpty() ? QString() : filterFirst + QStringLiteral(";;");
    filter += ToQt("Все файлы (*)"_cp);
    return std::make_unique<CFileDialog>(mainWnd, open, start, filter, std::move(types));
}

// With replace set and a path known, saves in place; otherwise it asks for a name. False means
// cancelled or failed, and callers that are about to close stop on either.
bool CWinApp::DoSave(CDocument* doc, bool replace) {
    std::string path = doc->GetPathName();
    if (!replace || path.empty()) {
        const CDocTemplate* docTemplate = FindTemplate(doc);
        std::string suggestion = path;
        if (suggestion.empty()) {
            suggestion = PathFromQt(QDir::current().filePath(ToQt(doc->GetTitle())));
            if (docTemplate != nullptr)
                suggestion += docTemplate->GetDocString(CDocTemplate::filterExt);
        }
        const auto chosen = PromptFileName(false, docTemplate, suggestion);
        if (!chosen)
            return false;
        path = *chosen;
    }
    // The new path is recorded only after the write succeeds, so a failed save leaves the document
    // with its old name.
    if (!doc->OnSaveDocument(path)) {
        ShowMessageBox(mainWnd, FormatFileError(FileError::Save, path, doc->GetLastFileError()), "",
                       MsgIcon::Warning);
        return false;
    }
    SetDocumentPath(doc, path);
    return true;
}

bool CWinApp::DoFileSave(CDocument* doc) {
    const std::string& path = doc->GetPathName();
    // A file that does not exist yet counts as writable. One that exists but is read-only makes
    // DoSave ask for another name.
    const bool writable = !path.empty() && (!QFileInfo::exists(PathToQt(path)) ||
                                            QFileInfo(PathToQt(path)).isWritable());
    return DoSave(doc, writable);
}

// True means that the caller may go on, not that anything was saved: it is also the answer for an
// unmodified document and for No. Cancel, and a save that failed or was cancelled, give false.
bool CWinApp::SaveModified(CDocument* doc) {
    if (!doc->IsModified())
        return true;
    const std::string text = Replace("Сохранить изменения в %1?"_cp, "%1", doc->GetTitle());
    switch (ShowMessageBox(mainWnd, text, appTitle, MsgIcon::Warning, MsgButtons::YesNoCancel)) {
    case MsgResult::Yes: return DoFileSave(doc);
    case MsgResult::No: return true;
    default: return false;
    }
}

bool CWinApp::SaveAllModified() {
    // The list is a copy made before the first question. A message box runs its own event loop, in
    // which documents may close, so each one is checked before it is used.
    for (CDocument* doc : GetAllDocuments())
        if (IsDocumentAlive(doc) && !SaveModified(doc))
            return false;
    return true;
}

// Goes through the document's views in their order; views that are not scroll views, or that stand
// in no child window, add nothing.
std::vector<CMDIChildWnd*> CWinApp::GetFrames(const CDocument* doc) const {
    std::vector<CMDIChildWnd*> frames;
    for (CView* view : doc->GetViews())
        if (auto* scrollView = dynamic_cast<CScrollView*>(view))
            if (CMDIChildWnd* frame = scrollView->GetParentFrame())
                frames.push_back(frame);
    return frames;
}

void CWinApp::UpdateFrameTitles(CDocument* doc) {
    const auto frames = GetFrames(doc);
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string title = doc->GetTitle();
        if (frames.size() > 1)
            title.append(1, ':').append(std::to_string(i + 1));
        if (const CDocTemplate* t = frames[i]->GetTemplate();
            t != nullptr && !t->GetViewCaption().empty())
            title.append(" — "_cp).append(t->GetViewCaption());
        if (doc->IsModified())
            title += kModifiedMark;
        frames[i]->setWindowTitle(ToQt(title));
    }
    if (mainWnd != nullptr)
        mainWnd->UpdateFrameTitle();
}

void CWinApp::OnFileClose(CDocument* doc) {
    if (SaveModified(doc))
        CloseDocument(doc);
}

// Changes are given up without a question. A document that no template owns is left alone.
void CWinApp::CloseDocument(CDocument* doc) {
    CDocTemplate* owner = FindTemplate(doc);
    if (owner == nullptr)
        return;
    // A counter instead of a flag, so that a nested close cannot switch it off before the outer
    // one has finished.
    ++closingWithoutAsking;
    for (CMDIChildWnd* frame : GetFrames(doc)) {
        // The view is detached before its window closes, so the document no longer lists it by
        // then. GetFrames returned a separate list, which the removal does not disturb.
        doc->RemoveView(frame->GetActiveView());
        frame->close();
    }
    --closingWithoutAsking;
    doc->OnCloseDocument();
    // This comes after the last use of doc, since the owner lets go of the document here.
    owner->RemoveDocument(doc);
    if (mainWnd != nullptr)
        mainWnd->UpdateMenuBar();
}

void CWinApp::CloseAllDocuments() {
    // Loops over a copy of the list, because each close removes a document from its template.
    for (CDocument* doc : GetAllDocuments())
        CloseDocument(doc);
}

// Asks only when closing this view would lose data. With two views open, one that does not hold
// the data closes without a question.
bool CWinApp::CanCloseView(CDocument* doc, CScrollView* view) {
    const auto& views = doc->GetViews();
    // The last view, or the one the data goes with: the offer to save comes before the others
    // stay.
    if ((views.size() == 1 && views.front() == view) || doc->HoldsDataIn(view))
        return SaveModified(doc);
    return true;
}

void CWinApp::OnViewClosed(CDocument* doc, CScrollView* view) {
    if (!IsDocumentAlive(doc))
        return;
    // Read before RemoveView, while the view still belongs to the document.
    const bool heldData = doc->HoldsDataIn(view);
    doc->RemoveView(view);
    if (doc->GetViews().empty()) {
        CloseDocument(doc);
        return;
    }
    if (heldData) {
        // Saved or given up: what stays open has nothing left to save.
        doc->SetModifiedFlag(false);
        doc->UpdateAllViews(nullptr);
    }
    UpdateFrameTitles(doc);
}

// --- commands and idle -------------------------------------------------------------------

bool CWinApp::IsRecentFileCommand(int id) const {
    return id >= cmd::kFileMru1 && id < cmd::kFileMru1 + recentFiles.GetSize();
}

bool CWinApp::OnCommand(int id) {
    if (OnCommandFrom(kCommands, *this, id))
        return true;
    if (!IsRecentFileCommand(id))
        return false;
    // The distance from the first number is the list index, so kFileMru1 + 2 opens the third file.
    OnFileMru(id - cmd::kFileMru1);
    return true;
}

bool CWinApp::OnUpdateCommand(CCmdUI& ui) {
    if (OnUpdateCommandFrom(kCommands, *this, ui))
        return true;
    if (!IsRecentFileCommand(ui.id))
        return false;
    // With three files listed, indices 0 to 2 are enabled and the rest are greyed.
    ui.Enable(ui.id - cmd::kFileMru1 < recentFiles.GetCount());
    return true;
}

void CWinApp::OnFileNew() {
    // A null path asks the template for a new, empty document; the first template registered
    // decides its kind.
    if (!templates.empty())
        templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    if (const auto path = PromptFileName(true, FirstFileTemplate(), ""))
        OpenDocumentFile(*path);
}

// Closes the main window instead of quitting the event loop, so the window's close handling can
// still refuse.
void CWinApp::OnAppExit() {
    if (mainWnd != nullptr)
        mainWnd->close();
}

void CWinApp::OnFileMru(int index) {
    if (index >= recentFiles.GetCount())
        return;
    // operator[] returns a copy, so the path stays valid whatever opening the file does to the
    // list.
    const QString path = recentFiles[index];
    // A file that cannot be opened any more leaves the list.
    if (OpenDocumentFile(PathFromQt(path)) == nullptr)
        recentFiles.Remove(index);
}

void CWinApp::OnIdle() {
    if (mainWnd != nullptr)
        mainWnd->OnIdleUpdate();
}

// Without files it starts a new document and reports whether there is one. With files it stops at
// the first that fails; those opened before it stay open.
bool CWinApp::ProcessShellCommand(const QStringList& files) {
    if (files.isEmpty()) {
        OnFileNew();
        return !GetAllDocuments().empty();
    }
    for (const QString& file : files)
        if (OpenDocumentFile(PathFromQt(file)) == nullptr)
            return false;
    return true;
}
