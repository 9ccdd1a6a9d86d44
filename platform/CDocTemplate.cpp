#include "CDocTemplate.h"

#include <QFileInfo>
#include <QMdiArea>
#include <algorithm>

#include "CMDIChildWnd.h"
#include "CMDIFrameWnd.h"
#include "CScrollView.h"
#include "CWinApp.h"
#include "MessageBox.h"
#include "QtText.h"
#include "document/CDocument.h"

CDocTemplate::CDocTemplate(int resourceId, std::string docString, Factories factories)
    : resourceId(resourceId), factories(std::move(factories)) {
    size_t start = 0;
    for (;;) {
        // Empty parts are kept, since a part is found by its position: a line feed followed by
        // `Text` gives an empty part 0 and `Text` as part 1. For the last part `end` is npos, and
        // substr stops at the end of the string.
        const size_t end = docString.find('\n', start);
        docStrings.push_back(docString.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

// Every document it still has goes with it, its listeners told.
CDocTemplate::~CDocTemplate() {
    while (!documents.empty())
        RemoveDocument(documents.back().get());
}

std::string CDocTemplate::GetDocString(DocStringIndex index) const {
    // A string with too few parts reads as if the missing ones were empty.
    return static_cast<size_t>(index) < docStrings.size() ? docStrings[index] : std::string();
}

void CDocTemplate::SetDefaultTitle(CDocument* doc) {
    std::string name = GetDocString(docName);
    if (name.empty())
        name = "Untitled";
    // A title that a document has already (one restored after a crash keeps its own) is passed.
    std::string title;
    // The counter does not go back, so the number of a closed document is not used again. With
    // `Text1` restored and the counter at 0, `Text1` is tried and passed, and the title becomes
    // `Text2`.
    do
        title = name + std::to_string(++untitledCount);
    while (std::any_of(documents.begin(), documents.end(),
                       [&](const auto& other) { return other->GetTitle() == title; }));
    doc->SetTitle(title);
}

CDocument* CDocTemplate::OpenCopyOf(const std::string& path) {
    return OpenDocumentFile(&path, true, true);
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string* path, bool makeVisible) {
    return OpenDocumentFile(path, makeVisible, false);
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string* path, bool makeVisible,
                                          bool untitledCopy) {
    std::unique_ptr<CDocument> made = factories.document ? factories.document() : nullptr;
    if (made == nullptr)
        return nullptr;
    documents.push_back(std::move(made));
    CDocument* doc = documents.back().get();
    if (app != nullptr)
        app->WatchDocument(doc);
    CMDIChildWnd* frame = CreateNewFrame(doc);
    if (frame == nullptr) {
        RemoveDocument(doc);
        return nullptr;
    }
    bool ok;
    if (path == nullptr) {
        SetDefaultTitle(doc);
        ok = doc->OnNewDocument();
    } else {
        ok = doc->OnOpenDocument(*path);
        if (!ok)
            ShowMessageBox(
                app != nullptr ? app->GetMainWnd() : nullptr,
                CWinApp::FormatFileError(CWinApp::FileError::Open, *path, doc->GetLastFileError()),
                "", MsgIcon::Warning);
        else if (untitledCopy)
            SetDefaultTitle(doc);
        else
            app->SetDocumentPath(doc, *path);
    }
    if (!ok) {
        doc->RemoveView(frame->GetActiveView());
        delete frame;
        RemoveDocument(doc);
        return nullptr;
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

CMDIChildWnd* CDocTemplate::CreateNewFrame(CDocument* doc) {
    if (app == nullptr || app->GetMainWnd() == nullptr || !factories.frame || !factories.view)
        return nullptr;
    CMDIChildWnd* frame = factories.frame();
    frame->SetTemplate(this);
    if (!icon.isNull())
        frame->setWindowIcon(icon);
    CScrollView* view = factories.view();
    frame->SetView(view);
    doc->AddView(view);
    app->GetMainWnd()->AddChildFrame(frame);
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CMDIChildWnd* frame, CDocument* doc, bool makeVisible) {
    if (CScrollView* view = frame->GetActiveView())
        view->OnInitialUpdate();
    if (app != nullptr)
        app->UpdateFrameTitles(doc);
    if (makeVisible)
        frame->ActivateFrame();
    else
        frame->hide();
}

std::vector<CDocument*> CDocTemplate::GetDocuments() const {
    std::vector<CDocument*> list;
    for (const auto& doc : documents)
        list.push_back(doc.get());
    return list;
}

bool CDocTemplate::OwnsDocument(const CDocument* doc) const {
    for (const auto& owned : documents)
        if (owned.get() == doc)
            return true;
    return false;
}

void CDocTemplate::RemoveDocument(CDocument* doc) {
    for (auto it = documents.begin(); it != documents.end(); ++it)
        if (it->get() == doc) {
            // Out of the list first: a document being destroyed is no longer polled or listed.
            std::unique_ptr<CDocument> dying = std::move(*it);
            documents.erase(it);
            dying->NotifyClosing();
            dying.reset();
            return;
        }
}
