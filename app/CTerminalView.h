// The terminal's text: light grey in a fixed-pitch face on black, an underline caret after the
// last character, typed characters to the document; after a program stepped back, what it printed
// in the states it came back from dimmed behind a mark of where it stands. Output from a running program arrives on
// the worker thread and reaches the view merged, as one queued call at a time; the view follows
// it while it shows the end, and stays where the user scrolled otherwise. Text selected with the
// mouse can be copied; a paste types its text as input.
#pragma once

#include <QFont>
#include <memory>

#include "document/CCommandTable.h"
#include "document/CTerminalHistory.h"
#include "platform/CDC.h"
#include "platform/CScrollView.h"

class CQueuedCall;
class CTerminalDoc;

class CTerminalView : public CScrollView {
public:
    static constexpr int kCaretHeight = 3;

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

    TextMetrics m_tm;
    QFont m_font;
    std::shared_ptr<CQueuedCall> poster;
    // The text's extent when it was last sized: output changes only the last line and adds lines
    // after it, unless the oldest text went meanwhile.
    CTerminalHistory::CExtent shown;
    int outputRefreshes = 0;
    CPlace anchor; // the selection, from anchor to end
    CPlace end;
};
