#include "CDocument.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "CArchive.h"
#include "CView.h"
#include "FileBytes.h"
#include "FileErrorText.h"
#include "FileSave.h"

CView::~CView() {
    if (document != nullptr)
        document->RemoveView(this);
}

// Views are detached, not deleted; with a null pointer their own destructors no longer call back
// into this document.
CDocument::~CDocument() {
    for (CView* view : views)
        view->document = nullptr;
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

void CDocument::Serialize(CArchive& archive) {
    (void)archive;
}

bool CDocument::OnOpenDocument(const std::string& path) {
    // The whole file first: a file that cannot be read (a folder, a pipe, an error halfway, a
    // size beyond any program) changes nothing of the document.
    CFileBytes file = ReadFileBytes(path, kSourceFileLimit);
    if (file.error != 0) {
        lastFileError = FileErrorText(file.error);
        return false;
    }
    std::istringstream in(std::move(file.bytes));
    DeleteContents();
    CArchive archive(in);
    Serialize(archive);
    // Unlike a failed read, a refusal comes after DeleteContents, so the caller cannot count on
    // the earlier contents.
    if (archive.IsRefused()) {
        lastFileError = archive.GetRefusal();
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path) {
    std::ostringstream bytes;
    CArchive archive(bytes);
    Serialize(archive);
    const CSaveOutcome outcome = SaveFileBytes(path, std::move(bytes).str());
    if (outcome.way == SaveWay::None) {
        lastFileError = outcome.error;
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void CDocument::AddView(CView* view) {
    if (view->document == this)
        return;
    // A view belongs to one document at a time, so the former one drops it first and gets its
    // OnViewRemoved.
    if (view->document != nullptr)
        view->document->RemoveView(view);
    views.push_back(view);
    view->document = this;
}

void CDocument::RemoveView(CView* view) {
    const bool had = std::erase(views, view) > 0;
    if (view->document == this)
        view->document = nullptr;
    if (had)
        OnViewRemoved();
}

void CDocument::SetModifiedFlag(bool on) {
    if (on == modified)
        return;
    modified = on;
    for (CDocumentListener* listener : std::vector(listeners)) {
        if (on)
            listener->OnDocumentModified(*this);
        listener->OnModifiedChanged(*this);
    }
}

void CDocument::AddListener(CDocumentListener* listener) {
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void CDocument::RemoveListener(CDocumentListener* listener) {
    std::erase(listeners, listener);
}

void CDocument::NotifyClosing() {
    // Once: a listener told is no longer one.
    for (CDocumentListener* listener : std::exchange(listeners, {}))
        listener->OnDocumentClosing(*this);
}

void CDocument::UpdateAllViews(CView* sender, long hint) {
    // A copy: a view may close itself or open another while it updates.
    const std::vector<CView*> current = views;
    // The search in the live list compares pointers only, so a view destroyed by an earlier update
    // is skipped without being touched. One added meanwhile is not told in this round.
    for (CView* view : current)
        if (view != sender && std::find(views.begin(), views.end(), view) != views.end())
            view->OnUpdate(sender, hint);
}
