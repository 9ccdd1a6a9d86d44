// The program's own text editor: a scrolling view that turns keys, the mouse and the clipboard
// into operations of its edit model, and shows what they changed. The model holds the caret and
// the selection, the renderer paints; the view owns scrolling, the caret's display and focus.
//
// The text is a text document the view shares: its document's when the document owns one (every
// editor of that document shows the one text, each with a caret and selection of its own),
// else one of its own. What another view changes there is shown here as it happens.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <memory>
#include <string>

#include "CEditorRenderer.h"
#include "platform/CDC.h"
#include "platform/CScrollView.h"
#include "platform/CTextAccess.h"
#include "text/CEditModel.h"
#include "text/CLineBuffer.h"
#include "text/CTextDocument.h"
#include "text/TextPos.h"

class CArchive;
class CLineNumberMargin;

class CShlView : public CScrollView, public CTextAccess {
public:
    // What the margin shows beside a line's number.
    enum class LineMark { None, Breakpoint, HollowBreakpoint };

    CShlView();
    ~CShlView() override;

    virtual void Serialize(CArchive& archive);
    // Takes up the document's text when it owns one.
    void OnInitialUpdate() override;
    // Repaints the text and the margin.
    void OnUpdate(CView* sender, long hint) override;
    void OnDraw(CDC& dc) override;

    // Paints lines first..last (cut to the text), scanning the text from its start.
    void DrawLines(CDC& dc, int first, int last);
    // Paints one line in the marker's colours, across the whole width.
    void DrawExecLine(CDC& dc, int line, QColor textColour, QColor backgroundColour);

    // The one way the caret moves: clamped into the text; `extend` keeps the anchor.
    void MoveCaret(int line, int column, bool extend);
    int GetCaretLine() const { return model->GetCaret().line; }
    TextPos GetCaret() const { return model->GetCaret(); }
    TextPos GetAnchor() const { return model->GetAnchor(); }
    // The selected text, lines separated by CR LF.
    std::string GetSelectedText() const { return model->GetSelectedText(); }
    // Takes the selection out of the text; the caret and the anchor meet at its start. The
    // document is not marked: that is for the edits that call it.
    void DeleteSelection();
    bool HasSelection() const { return model->HasSelection(); }
    void UpdateCaretPos();
    void UpdateScrollSizes();
    // Scrolls the least that puts a 0-based line in sight (a window made smaller keeps the line
    // the user works on).
    void ScrollLineIntoView(int line);
    // The line the user's eyes are on: the paused line, else the caret's.
    int GetLineInSight() const { return GetExecLine() >= 0 ? GetExecLine() : GetCaretLine(); }

    // The modified-since-compile mark is the text's, shared by its views.
    bool IsModifiedSinceCompile() const { return text->IsModifiedSinceCompile(); }
    void SetModifiedSinceCompile(bool on) { text->SetModifiedSinceCompile(on); }
    CTextDocument& GetTextDocument() { return *text; }
    const CLineBuffer& GetBuffer() const { return text->GetBuffer(); }
    CEditModel& GetModel() { return *model; }
    int GetLineHeight() const { return renderer.GetMetrics().tmHeight; }
    int GetCharWidth() const { return renderer.GetMetrics().tmAveCharWidth; }
    const QFont& GetFont() const { return renderer.GetFont(); }
    // The font of the printed pages: the chosen face at its own size, whatever the zoom.
    const QFont& GetPaperFont() const { return renderer.GetPaperFont(); }

    // The line-number margin, shown in every editor or in none; the choice is kept in the
    // settings.
    static bool AreLineNumbersShown();
    static void ShowLineNumbers(bool shown);
    CLineNumberMargin* GetMargin() const { return margin; }
    // The 0-based line of the command a paused program executes next, -1 for none.
    virtual int GetExecLine() const { return -1; }
    virtual LineMark GetLineMark(int line) const {
        (void)line;
        return LineMark::None;
    }
    // A click in the margin beside a line.
    virtual void OnMarginClick(int line) { (void)line; }
    // Paints over the text, once the lines that `area` (logical) meets are painted.
    virtual void DrawOverText(CDC& dc, const QRect& area) { (void)dc, (void)area; }

    // Finding and replacing, shown as the other edits are: a match found is selected and
    // scrolled into sight.
    CEditModel::CFound Find(const CSearchQuery& query, bool forward);
    CEditModel::CFound Replace(const CSearchQuery& query, const std::string& replacement);
    CEditModel::CReplacedAll ReplaceAll(const CSearchQuery& query, const std::string& replacement);
    // The caret to the start of a 0-based line, cut to the text.
    void GoToLine(int line);
    // Scrolls a 0-based line into sight, to the middle of the window when it was out of it; the
    // caret stays where it is.
    void ShowLine(int line);

    void OnEditUndo();
    void OnEditRedo();
    void OnEditFind();
    void OnEditReplace();
    void OnEditFindNext();
    void OnEditFindPrevious();
    void OnEditGoToLine();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditSelectAll();
    // Enabled while the text's history has a step that way.
    void OnUpdateEditUndo(CCmdUI& ui) const;
    void OnUpdateEditRedo(CCmdUI& ui) const;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

    // The editor's text printed in its font and colours, long lines wrapped, each page headed
    // by the document's title and its number.
    void OnPrint(QPrinter& printer) override;

    void OnViewLineNumbers();
    void OnUpdateViewLineNumbers(CCmdUI& ui) const;

    ZoomPane GetZoomPane() const override { return ZoomPane::Editor; }
    // The font, its zoom or the theme changed: the text measured again, the caret kept in sight.
    void OnLookChanged() override;

    // --- for a screen reader: the text, the caret, the selection and the characters' places ---
    QAccessible::Role AccessibleRole() const override { return QAccessible::EditableText; }
    QString AccessibleName() const override;
    QString AccessibleDescription() const override;
    bool IsAccessibleReadOnly() const override { return false; }
    int AccessibleLineCount() const override;
    QString AccessibleLine(int line) const override;
    int AccessibleLineLength(int line) const override;
    uint64_t AccessibleRevision() const override;
    TextPos AccessibleCaret() const override { return GetCaret(); }
    TextPos AccessibleAnchor() const override { return GetAnchor(); }
    void AccessibleSelect(TextPos anchor, TextPos caret) override;
    void AccessibleScrollTo(TextPos pos) override;
    QRect AccessibleCellOnScreen(TextPos pos) const override;
    TextPos AccessiblePlaceAt(QPoint screenPoint) const override;

protected:
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void OnChar(int code) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnMouseMove(Qt::MouseButtons buttons, QPoint point) override;
    // A double click selects the word under the pointer; a third click soon after, the line.
    void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The margin's width for the text's lines, beside the text's area.
    void LayOutMargin();
    void UseText(std::shared_ptr<CTextDocument> shared);
    // Shows what an operation of the model changed.
    void ShowChange(const CEditChange& change);
    // And tells a screen reader that listens.
    void TellScreenReader(const CEditChange& change);
    // After an edit: the new scroll sizes, the caret kept in sight, the document told.
    void AfterEdit(const CEditChange& change);
    // What another view, or the history, changed in the text: shown where the view stands.
    void ShowOuterChange(const CEditChange& change);
    void MarkModified();
    void ScrollToCaret();
    void InvalidateLines(int first, int last);
    // The cell of a character in client coordinates.
    QRect CellRect(TextPos pos) const;
    // The boundary between characters nearest to a point, and the character under it.
    TextPos PointToPos(QPoint point) const;
    TextPos PointToCell(QPoint point) const;
    bool IsThirdClick(QPoint point) const;

    std::shared_ptr<CTextDocument> text;
    std::unique_ptr<CEditModel> model;
    CEditorRenderer renderer;
    CLineNumberMargin* margin;
    QElapsedTimer doubleClicked;
    QPoint doubleClickPoint;
};
