#include "CScrollView.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "CDC.h"
#include "CMDIChildWnd.h"
#include "LookWatch.h"
#include "QtText.h"

CScrollView::CScrollView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFrameShape(QFrame::NoFrame);
    WatchLook(this, [this] { OnLookChanged(); });
}

CScrollView::~CScrollView() = default;

void CScrollView::SetScrollSizes(QSize totalSize, QSize pageSize, QSize lineSize) {
    // Negative sizes become 0, so the scroll ranges worked out from them start from a valid size.
    total = totalSize.expandedTo(QSize(0, 0));
    page = pageSize;
    line = lineSize;
    UpdateBars();
}

QPoint CScrollView::GetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CScrollView::ScrollToPosition(QPoint position) {
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

QRect CScrollView::GetClientRect() const {
    return viewport()->rect();
}

void CScrollView::SetEraseBackground(bool erase) {
    viewport()->setAutoFillBackground(erase);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !erase);
}

// Walks up the parents to the nearest child window; the result is null for a view that stands
// outside one.
CMDIChildWnd* CScrollView::GetParentFrame() const {
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(w))
            return frame;
    return nullptr;
}

void CScrollView::OnUpdate(CView* sender, long hint) {
    (void)sender, (void)hint;
    Invalidate();
}

// Depends on the viewport size as well as the set sizes, so it runs after either changes. With a
// total height of 1000, a client height of 300 and no page or line size, the vertical bar gets the
// range 0 to 700, a page step of 300 and a line step of 30. A document smaller than the client
// area gets the range 0 to 0.
void CScrollView::UpdateBars() {
    const QSize client = viewport()->size();
    const QSize pageStep(page.width() > 0 ? page.width() : client.width(),
                         page.height() > 0 ? page.height() : client.height());
    const QSize lineStep(line.width() > 0 ? line.width() : std::max(1, pageStep.width() / 10),
                         line.height() > 0 ? line.height() : std::max(1, pageStep.height() / 10));
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, total.width() - client.width()));
    h->setPageStep(std::max(1, pageStep.width()));
    h->setSingleStep(lineStep.width());
    v->setRange(0, std::max(0, total.height() - client.height()));
    v->setPageStep(std::max(1, pageStep.height()));
    v->setSingleStep(lineStep.height());
}

void CScrollView::PaintClientArea(QPainter& painter, const QRect& clientRect) {
    const QPoint scroll = GetScrollPosition();
    painter.save();
    painter.setClipRect(clientRect);
    // Moved by the context, not the painter: far columns of a long line stay drawable.
    CDC dc(painter, clientRect.translated(scroll), true, false, scroll);
    OnDraw(dc);
    painter.restore();
}

void CScrollView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setFont(font());
    PaintClientArea(painter, event->rect());
    // PaintClientArea has restored the painter, so the caret is drawn here in client coordinates,
    // and last, because it inverts the pixels already there.
    if (IsCaretShown() && caretBlinkOn && event->rect().intersects(CaretRect())) {
        // A caret inverts what lies under it, like the system's.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(CaretRect(), Qt::white);
    }
}

void CScrollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
}

// Qt passes the movement of the contents, not of the bar: moving the bar from 0 to 30 gives dy =
// -30, and the caret goes up by 30.
void CScrollView::scrollContentsBy(int dx, int dy) {
    // The caret travels with the text it stands in.
    caretPos += QPoint(dx, dy);
    viewport()->update();
}

// --- caret ---------------------------------------------------------------------------------

void CScrollView::RepaintCaret() {
    if (caretCreated)
        viewport()->update(CaretRect());
}

// Starts a new blink with the caret visible. Half the flash time is one phase, so 1000 ms gives
// 500 on and 500 off; a flash time of 0 or less means a steady caret.
void CScrollView::RestartBlinking() {
    caretBlinkOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (IsCaretShown() && flash > 0)
        caretBlink.start(flash / 2, this);
    else
        caretBlink.stop();
}

void CScrollView::CreateSolidCaret(int width, int height) {
    // Requests a repaint of the old caret's rectangle while its size is still known. The position
    // is kept from before.
    RepaintCaret();
    caretCreated = true;
    caretHideLevel = 1; // a new caret is hidden until shown
    caretSize = QSize(width, height);
    RestartBlinking();
}

void CScrollView::DestroyCaret() {
    RepaintCaret();
    caretCreated = false;
    caretHideLevel = 0;
    caretBlink.stop();
}

// Takes back one HideCaret: after two of them it takes two calls to bring the caret back. Calls
// beyond that are ignored, so the level never drops below 0 here.
void CScrollView::ShowCaret() {
    if (!caretCreated || caretHideLevel == 0)
        return;
    if (--caretHideLevel == 0) {
        RestartBlinking();
        RepaintCaret();
    }
}

void CScrollView::HideCaret() {
    if (!caretCreated)
        return;
    if (caretHideLevel++ == 0) {
        // The update is only queued, so by the time it is painted the level is already raised and
        // the caret is left out.
        RepaintCaret();
        caretBlink.stop();
    }
}

void CScrollView::SetCaretPos(QPoint position) {
    if (position == caretPos)
        return;
    // Both rectangles need a repaint, the one left and the one entered. Restarting the blink
    // between them keeps the caret visible while it moves.
    RepaintCaret();
    caretPos = position;
    RestartBlinking();
    RepaintCaret();
}

void CScrollView::timerEvent(QTimerEvent* event) {
    // Timers other than the caret's belong to the base class.
    if (event->timerId() != caretBlink.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretBlinkOn = !caretBlinkOn;
    RepaintCaret();
}

// --- input ---------------------------------------------------------------------------------

std::vector<int> TranslateKeyToChars(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // Ctrl and Alt together go on to the text below, because that is how AltGr can arrive when it
    // types a character.
    if (alt && !ctrl)
        return {}; // Alt with a key is a menu key, not a character
    switch (event.key()) {
    case Qt::Key_Backspace: return {8};
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {9};
    case Qt::Key_Return:
    case Qt::Key_Enter: return {ctrl ? 10 : 13};
    case Qt::Key_Escape: return {27};
    case Qt::Key_Delete: return {};
    default: break;
    }
    if (ctrl && !alt) {
        // Ctrl+A gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26.
        if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
            return {event.key() - Qt::Key_A + 1};
        return {};
    }
    std::vector<int> codes;
    for (const char c : FromQt(event.text())) {
        // Through unsigned char, because bytes above 0x7F are negative where char is signed and
        // would fail the test below.
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code != 0x7F)
            codes.push_back(code);
    }
    return codes;
}

// The characters are sent even when OnKeyDown has handled the key, so a view must not act on the
// same key in both hooks. An event nobody handled is left unaccepted, and Qt offers it to the
// parent widget.
void CScrollView::keyPressEvent(QKeyEvent* event) {
    bool handled = OnKeyDown(event->key(), event->modifiers());
    for (const int code : TranslateKeyToChars(*event)) {
        OnChar(code);
        handled = true;
    }
    event->setAccepted(handled);
}

// Only committed text is passed on; text still being composed is not shown to the view.
void CScrollView::inputMethodEvent(QInputMethodEvent* event) {
    for (const char c : FromQt(event->commitString()))
        OnChar(static_cast<unsigned char>(c));
    event->accept();
}

bool CScrollView::focusNextPrevChild(bool next) {
    (void)next;
    return false; // Tab is a character here
}

void CScrollView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    OnSetFocus();
}

void CScrollView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    OnKillFocus();
}

void CScrollView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->modifiers(), event->position().toPoint());
}

void CScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(event->modifiers(), event->position().toPoint());
}

void CScrollView::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->buttons(), event->position().toPoint());
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so without this
// the view would miss it.
void CScrollView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(event->modifiers(), event->position().toPoint());
}

void CScrollView::wheelEvent(QWheelEvent* event) {
    if (!CZoom::TakeWheel(*event, GetZoomPane()))
        QAbstractScrollArea::wheelEvent(event);
}

// --- printing ------------------------------------------------------------------------------

void CScrollView::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        OnPrint(printer);
}

// Prints without a dialog, to the printer QPrinter picks by default.
void CScrollView::OnFilePrintDirect() {
    QPrinter printer(QPrinter::HighResolution);
    OnPrint(printer);
}

void CScrollView::OnFilePrintPreview() {
    QPrintPreviewDialog preview(this);
    // The preview asks for the pages whenever it needs them again, so OnPrint can run several
    // times for one preview.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { OnPrint(*printer); });
    preview.exec();
}
