// A document template: binds a document class, a frame class and a view class to a resource
// number (menu, icon, document string) and keeps the documents it made.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QIcon>

class CDocument;
class CMDIChildWnd;
class CScrollView;
class CWinApp;

class CDocTemplate {
public:
    struct Factories {
        std::function<std::unique_ptr<CDocument>()> document;
        std::function<CMDIChildWnd*()> frame;
        std::function<CScrollView*()> view;
    };

    // The parts of the document string, separated by line feeds.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    CDocTemplate(int resourceId, std::string docString, Factories factories);
    ~CDocTemplate();

    int GetResourceId() const { return resourceId; }
    // The application that keeps the template (CWinApp::AddDocTemplate), null before.
    CWinApp* GetApp() const { return app; }
    void SetApp(CWinApp* owner) { app = owner; }
    std::string GetDocString(DocStringIndex index) const;
    void SetIcon(const QIcon& i) { icon = i; }
    const QIcon& GetIcon() const { return icon; }
    // What the template's view shows, for its windows' titles after the document's title
    // (Windows-1251); empty for the document's own view.
    void SetViewCaption(std::string caption) { viewCaption = std::move(caption); }
    const std::string& GetViewCaption() const { return viewCaption; }

    // A new document (no path) or the file at `path`, with its first frame and view; null when
    // it could not be made or read (the reason has been shown).
    CDocument* OpenDocumentFile(const std::string* path, bool makeVisible = true);
    // A new untitled document with the text of the file at `path`, which stays as it is: saving
    // asks for a name.
    CDocument* OpenCopyOf(const std::string& path);
    // One more frame and view on `doc`, not yet shown.
    CMDIChildWnd* CreateNewFrame(CDocument* doc);
    // The views' initial update, then the frame shown and activated when `makeVisible`.
    void InitialUpdateFrame(CMDIChildWnd* frame, CDocument* doc, bool makeVisible = true);
    // The next default title: the document name and a running number.
    void SetDefaultTitle(CDocument* doc);

    std::vector<CDocument*> GetDocuments() const;
    bool OwnsDocument(const CDocument* doc) const;
    // Deletes the document, after its listeners are told (CDocument::NotifyClosing); its frames
    // must be gone or detached.
    void RemoveDocument(CDocument* doc);

private:
    CDocument* OpenDocumentFile(const std::string* path, bool makeVisible, bool untitledCopy);

    int resourceId;
    CWinApp* app = nullptr;
    std::vector<std::string> docStrings;
    Factories factories;
    QIcon icon;
    std::string viewCaption;
    std::vector<std::unique_ptr<CDocument>> documents;
    int untitledCount = 0;
};
