// A document: data shown by one or more views. This side holds no Qt; the platform's templates
// and frames create documents and their views and close them.
#pragma once

#include <string>
#include <vector>

#include "CCmdTarget.h"

class CArchive;
class CDocument;
class CView;

// Told of what happens to a document it listens to: the shell's frame and the recovery keeper
// learn that a program was changed or goes, without the document knowing them.
class CDocumentListener {
public:
    // The modified flag went on.
    virtual void OnDocumentModified(CDocument& doc) { (void)doc; }
    // The modified flag changed, either way.
    virtual void OnModifiedChanged(CDocument& doc) { (void)doc; }
    // The document closes: it is still whole, and goes right after.
    virtual void OnDocumentClosing(CDocument& doc) = 0;

protected:
    ~CDocumentListener() = default;
};

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override;

    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // Overridables, called by the platform.
    virtual bool OnNewDocument();
    // Reads the file through Serialize; false (with GetLastFileError) when it cannot be read, is
    // no regular file, holds more than kSourceFileLimit bytes (FileBytes.h) or is refused by
    // Serialize (CArchive::Refuse).
    virtual bool OnOpenDocument(const std::string& path);
    // Writes beside the file and renames over it, so a failed save leaves the old file whole; the
    // file keeps its mode, and a symbolic link stays one (FileSave.h).
    virtual bool OnSaveDocument(const std::string& path);
    virtual void OnCloseDocument() {}
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& archive);
    // Whether the document's data lives in `view`, so that closing it while other views stay
    // open offers to save first.
    virtual bool HoldsDataIn(const CView* view) const {
        (void)view;
        return false;
    }
    // A view left the document; it may be being destroyed and is not to be reached.
    virtual void OnViewRemoved() {}

    void AddView(CView* view);
    // Calls OnViewRemoved after, while the view may be going: it is no longer among the views.
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return views; }
    // Tells every view but `sender` through its OnUpdate; returns after all were told.
    void UpdateAllViews(CView* sender, long hint = 0);

    // A change tells the listeners.
    void SetModifiedFlag(bool modified = true);
    bool IsModified() const { return modified; }
    // The title is Windows-1251 text; the path is a file-system path.
    void SetTitle(const std::string& title) { this->title = title; }
    const std::string& GetTitle() const { return title; }
    void SetPathName(const std::string& path) { pathName = path; }
    const std::string& GetPathName() const { return pathName; }
    // A listener is told until it is removed or the document closes; it must outlive neither.
    void AddListener(CDocumentListener* listener);
    void RemoveListener(CDocumentListener* listener);
    // Tells the listeners that the document closes; the platform calls it once, just before it
    // destroys the document.
    void NotifyClosing();

    // Why the last open or save failed, in Windows-1251, for the message the platform shows.
    const std::string& GetLastFileError() const { return lastFileError; }

protected:
    std::string lastFileError;

private:
    std::vector<CView*> views;
    std::vector<CDocumentListener*> listeners;
    std::string title;
    std::string pathName;
    bool modified = false;
};
