#include "CTerminalView.h"

#include <QMetaObject>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>

#include "document/CTerminalDoc.h"
#include "platform/FixedFont.h"

namespace {
const QColor kText(196, 196, 196);
const QColor kBackground(0, 0, 0);

int ClampedCoordinate(int64_t value) {
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
}
} // namespace

// Carries the worker's update requests to the view; the view's end detaches it, so a request
// arriving afterwards goes nowhere.
class CTerminalView::CPoster {
public:
    explicit CPoster(CTerminalView* view) : view(view) {}
    void Post() {
        std::lock_guard guard(mutex);
        if (view != nullptr)
            QMetaObject::invokeMethod(
                view, [v = view] { v->OnOutputUpdate(); }, Qt::QueuedConnection);
    }
    void Detach() {
        std::lock_guard guard(mutex);
        view = nullptr;
    }

private:
    std::mutex mutex;
    CTerminalView* view;
};

CTerminalView::CTerminalView() : poster(std::make_shared<CPoster>(this)) {
    SetEraseBackground(false);
    m_font = CreateFixedPitchFont(QStringLiteral("fixedsys"), 0);
    m_tm = GetFontMetrics(m_font);
}

CTerminalView::~CTerminalView() {
    poster->Detach();
    if (CTerminalDoc* doc = GetTerminalDoc())
        doc->SetOutputHook(nullptr);
}

CTerminalDoc* CTerminalView::GetTerminalDoc() const {
    return dynamic_cast<CTerminalDoc*>(GetDocument());
}

void CTerminalView::OnInitialUpdate() {
    // The hook first: output arriving while the first update measures is sure to come after it.
    if (CTerminalDoc* doc = GetTerminalDoc())
        doc->SetOutputHook([p = poster] { p->Post(); });
    CScrollView::OnInitialUpdate();
}

void CTerminalView::UpdateScrollExtent() {
    CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr)
        return;
    shown = doc->GetExtent();
    SetScrollSizes(
        QSize(int(std::min<size_t>(shown.longest * size_t(m_tm.tmAveCharWidth), INT32_MAX)),
              int(std::min<size_t>(shown.lines * size_t(m_tm.tmHeight), INT32_MAX))));
}

void CTerminalView::PlaceCaret() {
    if (!hasFocus())
        return;
    CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr)
        return;
    const CTerminalHistory::CExtent extent = doc->GetExtent();
    const QPoint scroll = GetScrollPosition();
    // In 64 bits: a long last line or many lines times the font's size overflow an int.
    const int64_t x = int64_t(extent.lastLength) * m_tm.tmAveCharWidth - scroll.x();
    const int64_t y = int64_t(extent.lines) * m_tm.tmHeight - kCaretHeight - scroll.y();
    SetCaretPos(QPoint(ClampedCoordinate(x), ClampedCoordinate(y)));
}

void CTerminalView::OnUpdate(CView* sender, long hint) {
    (void)sender, (void)hint;
    UpdateScrollExtent();
    PlaceCaret();
    Invalidate();
}

void CTerminalView::OnOutputUpdate() {
    CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr || !doc->TakeOutputUpdate())
        return;
    ++outputRefreshes;
    const CTerminalHistory::CExtent before = shown;
    UpdateScrollExtent();
    // With the oldest text gone every line moved up. Otherwise output only lengthened the line
    // that was last and added lines after it; the row above that line is repainted too: its
    // glyphs may reach up into it.
    const bool moved =
        shown.droppedLines != before.droppedLines || shown.droppedBytes != before.droppedBytes;
    const int64_t top =
        (int64_t(before.lines) - 2) * std::max(1, m_tm.tmHeight) - GetScrollPosition().y();
    const QRect client = GetClientRect();
    if (moved || top <= client.top())
        Invalidate();
    else if (top <= client.bottom())
        InvalidateRect(
            QRect(client.left(), int(top), client.width(), client.bottom() + 1 - int(top)));
}

void CTerminalView::OnDraw(CDC& dc) {
    CTerminalDoc* doc = GetTerminalDoc();
    if (doc == nullptr)
        return;
    dc.SelectFont(m_font);
    dc.SelectBrush(CBrush(kBackground));
    dc.SetTextColor(kText);
    dc.SetBkColor(kBackground);
    const int lh = std::max(1, m_tm.tmHeight);
    const int cw = std::max(1, m_tm.tmAveCharWidth);
    const QRect area = dc.GetClipBox();

    // Only what the area shows is copied, under the document's lock, and drawn after it: a
    // neighbouring character on each side keeps the glyphs that reach into the area.
    struct CVisibleLine {
        int index;
        size_t length;
        std::string piece;
    };
    const int firstColumn = std::max(0, area.left() / cw - 1);
    const int lastColumn = std::max(firstColumn, (area.right() + 1) / cw + 2);
    std::vector<CVisibleLine> visible;
    const size_t count = doc->ReadLines([&](const CTerminalHistory& lines) {
        const int first = std::max(0, area.top() / lh);
        const int last = std::min<int64_t>(int64_t(lines.size()) - 1, area.bottom() / lh);
        for (int i = first; i <= last; ++i)
            visible.push_back(
                {i, lines.Length(size_t(i)),
                 lines.Piece(size_t(i), size_t(firstColumn), size_t(lastColumn - firstColumn))});
        return lines.size();
    });

    const QSize screen = dc.GetScreenSize();
    for (const CVisibleLine& line : visible) {
        const int y = line.index * lh;
        dc.TextOut(firstColumn * cw, y, line.piece);
        const int x = int(std::min<size_t>(line.length, INT32_MAX / cw)) * cw;
        dc.FillRect(QRect(x, y, std::max(screen.width(), area.right() + 1 - x), lh));
    }
    const int bottom = int(std::min<size_t>(count, INT32_MAX / lh)) * lh;
    dc.FillRect(QRect(std::min(0, area.left()), bottom, std::max(screen.width(), area.right() + 1),
                      std::max(screen.height(), area.bottom() + 1 - bottom)));
}

void CTerminalView::OnChar(int code) {
    if (CTerminalDoc* doc = GetTerminalDoc())
        doc->InputCharacter(code);
}

void CTerminalView::OnSetFocus() {
    CreateSolidCaret(m_tm.tmAveCharWidth, kCaretHeight);
    PlaceCaret();
    ShowCaret();
}

void CTerminalView::OnKillFocus() {
    DestroyCaret();
}
