// What a program document needs of the windows around it, given to it when it is made (the
// application gives itself): the window its boxes belong to, the active view, one more window of
// a kind on it, and a look at the programs soon. The document tells what its program did in what
// its poll returns (CKavroDoc::Poll) and when it closes (CDocumentListener); it reaches no window
// of its own accord, as editor/CMachineOwner.h lets the editor reach its document.
#pragma once

class CKavroDoc;
class CView;
class QWidget;

// The kinds of window on a program document, one template each.
enum class ProgramWindow { Editor, Code, Stack, Variables, Calls };

class CProgramWindows {
public:
    // The main window, which the document's message boxes belong to; null before it exists.
    virtual QWidget* GetBoxOwner() const = 0;
    // The active window's view, whichever document it shows; null when none.
    virtual CView* GetActiveView() const = 0;
    // Opens one more window of `kind` on the document and activates it.
    virtual void OpenWindow(CKavroDoc& doc, ProgramWindow kind) = 0;
    // Any thread: the program's state, output or wait for input changed. The windows poll every
    // program soon, on the user-interface thread; requests before that poll merge into it.
    virtual void RequestPoll() = 0;

protected:
    ~CProgramWindows() = default;
};
