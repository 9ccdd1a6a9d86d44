// The program's own text editor: a scrolling view over a line buffer with a caret, a selection
// between anchor and caret, the keys, the mouse and the clipboard. It paints every pixel itself,
// colouring the text with the compiler's scanner.
#pragma once

#include <QColor>
#include <QFont>
#include <string>

#include "CColouringScan.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"
#include "platform/CScrollView.h"
#include "text/CLineBuffer.h"
#include "text/TextPos.h"

class CArchive;

class CShlView : public CScrollView {
public:
    CShlView();
    ~CShlView() override;

    virtual void Serialize(CArchive& archive);
    void OnInitialUpdate() override;
    void OnDraw(CDC& dc) override;

    // Paints lines first..last (cut to the text), scanning the text from its start.
    void DrawLines(CDC& dc, int first, int last);
    // Paints one line in the marker's colours, across the whole width.
    void DrawExecLine(CDC& dc, int line, QColor textColour, QColor backgroundColour);

    // The one way the caret moves: clamped into the text; `extend` keeps the anchor.
    void MoveCaret(int line, int column, bool extend);
    int GetCaretLine() const { return caret.line; }
    TextPos GetCaret() const { return caret; }
    TextPos GetAnchor() const { return anchor; }
    // The selected text, lines separated by CR LF.
    std::string GetSelectedText() const;
    // Takes the selection out of the text; the caret and the anchor meet at its start.
    void DeleteSelection();
    bool HasSelection() const { return anchor != caret; }
    void UpdateCaretPos();
    void UpdateScrollSizes();

    bool IsModifiedSinceCompile() const { return modifiedSinceCompile; }
    void SetModifiedSinceCompile(bool on) { modifiedSinceCompile = on; }
    CLineBuffer& GetBuffer() { return buffer; }
    const CLineBuffer& GetBuffer() const { return buffer; }
    int GetLineHeight() const { return textMetrics.tmHeight; }
    int GetCharWidth() const { return textMetrics.tmAveCharWidth; }

    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditSelectAll();
    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

    // The editor's text printed in its font and colours, a page of lines at a time.
    void OnPrint(QPrinter& printer) override;

protected:
    // The 0-based line of the command a paused program executes next, -1 for none.
    virtual int GetExecLine() const { return -1; }

    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void OnChar(int code) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnMouseMove(Qt::MouseButtons buttons, QPoint point) override;

private:
    // After an edit: the new scroll sizes, the caret kept in sight, the document told.
    void AfterEdit();
    void MarkModified();
    void ScrollToCaret();
    TextPos PointToPos(QPoint point) const;

    CBrush backgroundBrush;
    bool modifiedSinceCompile = false;
    // The colouring's walk through the text, resumed where edits have not reached.
    CColouringScan colouring;
    CLineBuffer buffer;
    TextMetrics textMetrics;
    TextPos anchor;
    QFont font;
    TextPos caret;
};
