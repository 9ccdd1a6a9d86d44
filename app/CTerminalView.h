// The terminal's text: light grey in a fixed-pitch face on black, an underline caret after the
// last character, typed characters to the document; after a program stepped back, what it printed
// in the states it came back from dimmed behind a mark of where it stands. Output from a running
// program arrives on the worker thread and reaches the view merged, as one queued call at a time;
// the view follows it while it shows the end, and stays where the user scrolled otherwise. Text
// selected with the mouse can be copied; a paste types its text as input. The face is the editor's,
// at the terminal's zoom. A screen reader reads the text as a terminal's, is told each line of new
// output as it comes, and the window's name says when a program waits for a line.
#pragma once

#include <QFont>
#include <memory>

#include "document/CCommandTable.h"
#include "document/CTerminalHistory.h"
#include "platform/CDC.h"
#include "platform/CScrollView.h"
#include "platform/CTextAccess.h"

class CQueuedCall;
class CTerminalDoc;

class CTerminalView : public CScrollView, public CTextAccess {
public:
    static constexpr int kCaretHeight = 3; // at a zoom of 100 %

    CTerminalView();
    ~CTerminalView() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, long hint) override;
    void OnDraw(CDC& dc) override;

    void UpdateScrollExtent();
    void PlaceCaret();
    // On the user-interface thread, for the worker's output: the new extent and a repaint.
    void OnOutputUpdate();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

    CTerminalDoc* GetTerminalDoc() const;
    // The selected text, lines separated by CR LF.
    std::string GetSelectedText() const;
    bool HasSelection() const { return anchor != end; }
    // How many times the worker's output has been taken and shown so far.
    int GetOutputRefreshes() const { return outputRefreshes; }
    const TextMetrics& GetMetrics() const { return m_tm; }
    const QFont& GetTerminalFont() const { return m_font; }
    int GetCaretHeight() const { return Zoomed(kCaretHeight); }

    ZoomPane GetZoomPane() const override { return ZoomPane::Terminal; }
    void OnLookChanged() override;
    // A program began or ended its wait for a line: the window's name says so.
    void OnInputWaitChanged();

    // --- for a screen reader ---
    QAccessible::Role AccessibleRole() const override { return QAccessible::Terminal; }
    QString AccessibleName() const override;
    QString AccessibleDescription() const override;
    int AccessibleLineCount() const override;
    QString AccessibleLine(int line) const override;
    uint64_t AccessibleRevision() const override { return revision; }
    TextPos AccessibleCaret() const override;
    TextPos AccessibleAnchor() const override;
    QRect AccessibleCellOnScreen(TextPos pos) const override;
    TextPos AccessiblePlaceAt(QPoint screenPoint) const override;

protected:
    void OnChar(int code) override;
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnMouseMove(Qt::MouseButtons buttons, QPoint point) override;
    void OnSetFocus() override;
    void OnKillFocus() override;

private:
    // A place in the text that outlives the dropping of old lines: the line counts every line
    // the history ever held.
    struct CPlace {
        uint64_t line = 0;
        size_t column = 0;
        auto operator<=>(const CPlace&) const = default;
    };

    static const CCommandRow<CTerminalView> kCommands[];

    void OnEditCopy();
    void OnEditPaste();
    void OnUpdateCopy(CCmdUI& ui) const;
    CPlace PlaceAt(QPoint point) const;
    // Where a program stands after a step back: what it printed later dimmed, from a green bar
    // at its place; on one visible line (`line` counted as the mark's places are).
    void DrawProgramMark(CDC& dc, const CTerminalMark& mark, uint64_t line, std::string_view piece,
                         size_t length, int firstColumn, int y);
    // A run's separator line: its text dimmed at (x, y), then a thin rule from the text's end
    // (textEnd) to `right`.
    void DrawSeparator(CDC& dc, std::string_view piece, int x, int y, int textEnd, int right);
    // Scrolls so that the last line and the caret after it show.
    void ScrollToInput();
    // Whether the last line shows, for following the output.
    bool ShowsTheEnd() const;
    // The font's line height, at least 1.
    int64_t LineHeight() const;
    // The scroll position that puts the last line at the bottom (negative when all fit).
    int64_t EndTop() const;
    // The font at the terminal's zoom, and its metrics.
    void TakeFont();
    // The output since `before`, its last lines, for a screen reader.
    void TellOutput(const CTerminalHistory::CExtent& before);
    // A place of the selection in the lines as they now stand.
    TextPos PosOf(const CPlace& place) const;

    TextMetrics m_tm;
    QFont m_font;
    std::shared_ptr<CQueuedCall> poster;
    // The text's extent when it was last sized: output changes only the last line and adds lines
    // after it, unless the oldest text went meanwhile.
    CTerminalHistory::CExtent shown;
    int outputRefreshes = 0;
    uint64_t revision = 0;    // of the text as last sized
    bool toldWaiting = false; // what the name last said of a wait for input
    CPlace anchor;            // the selection, from anchor to end
    CPlace end;
};
