// The terminal's text: light grey in a fixed-pitch face on black, an underline caret after the
// last character, typed characters to the document. Output from a running program arrives on
// the worker thread and reaches the view merged, as one queued call at a time.
#pragma once

#include <QFont>
#include <memory>

#include "document/CTerminalHistory.h"
#include "platform/CDC.h"
#include "platform/CScrollView.h"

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

    CTerminalDoc* GetTerminalDoc() const;
    // How many times the worker's output has been taken and shown so far.
    int GetOutputRefreshes() const { return outputRefreshes; }
    const TextMetrics& GetMetrics() const { return m_tm; }
    const QFont& GetTerminalFont() const { return m_font; }

protected:
    void OnChar(int code) override;
    void OnSetFocus() override;
    void OnKillFocus() override;

private:
    class CPoster;

    TextMetrics m_tm;
    QFont m_font;
    std::shared_ptr<CPoster> poster;
    // The text's extent when it was last sized: output changes only the last line and adds lines
    // after it, unless the oldest text went meanwhile.
    CTerminalHistory::CExtent shown;
    int outputRefreshes = 0;
};
