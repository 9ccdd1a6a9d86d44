// A scrolling view: a Qt scroll area that is also a view of a document. Sizes and positions are
// pixels; OnDraw paints in logical coordinates (the scroll position already applied). Input is
// given the shape the shell's views expect: key down, then the characters the key types, as
// Windows-1251 codes; focus gained and lost; the left mouse button.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "CZoom.h"
#include "document/CView.h"

class CDC;
class CMDIChildWnd;
class QPrinter;

class CScrollView : public QAbstractScrollArea, public CView {
public:
    explicit CScrollView(QWidget* parent = nullptr);
    ~CScrollView() override;

    // Page and line sizes of 0 take the defaults: the client size and a tenth of it.
    void SetScrollSizes(QSize total, QSize page = {}, QSize line = {});
    QSize GetTotalSize() const { return total; }
    QPoint GetScrollPosition() const;
    void ScrollToPosition(QPoint position);
    QRect GetClientRect() const;

    // Repaints all of the view (erasing is the paint routine's business).
    void Invalidate() { viewport()->update(); }
    void InvalidateRect(const QRect& clientRect) { viewport()->update(clientRect); }
    // Whether the platform fills the background before OnDraw; a view that paints every pixel
    // turns it off.
    void SetEraseBackground(bool erase);

    CMDIChildWnd* GetParentFrame() const;

    // The first showing: the view is updated once, as its document would update it.
    void OnInitialUpdate() override { OnUpdate(nullptr, 0); }
    // The document's update hook: repaint all.
    void OnUpdate(CView* sender, long hint) override;
    virtual void OnDraw(CDC& dc) = 0;

    // The caret: created hidden; ShowCaret and HideCaret nest. Positions are client coordinates.
    void CreateSolidCaret(int width, int height);
    void DestroyCaret();
    void ShowCaret();
    void HideCaret();
    void SetCaretPos(QPoint position);
    QPoint GetCaretPos() const { return caretPos; }
    bool HasCaret() const { return caretCreated; }
    bool IsCaretShown() const { return caretCreated && caretHideLevel == 0; }
    QSize GetCaretSize() const { return caretSize; }

    // Mouse capture; Qt keeps sending the mouse to the widget while a button is held.
    void SetCapture() { captured = true; }
    void ReleaseCapture() { captured = false; }
    bool HasCapture() const { return captured; }

    // Printing: the dialog, then OnPrint for the chosen printer.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    virtual void OnPrint(QPrinter& printer) { (void)printer; }

    // Paints the view into `painter` as a paint request for `clientRect` would.
    void PaintClientArea(QPainter& painter, const QRect& clientRect);

    // The kind of pane the view is, for its zoom; Ctrl and the wheel zoom it.
    virtual ZoomPane GetZoomPane() const = 0;
    int GetZoomPercent() const { return CZoom::Percent(GetZoomPane()); }
    // A length of the view's designed geometry at its zoom.
    int Zoomed(int designed) const { return CZoom::Scale(designed, GetZoomPane()); }
    // The zoom, the fixed-pitch font or the theme changed: the view measures its text again.
    virtual void OnLookChanged() { Invalidate(); }

protected:
    // Key down with the key and the modifiers held; true when the view handled it.
    virtual bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
        (void)key, (void)modifiers;
        return false;
    }
    // One typed character: a Windows-1251 code, control characters included (Backspace 8, Tab
    // 9, Enter 13, Ctrl+Enter 10, Ctrl+letter 1-26).
    virtual void OnChar(int code) { (void)code; }
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) {
        (void)modifiers, (void)point;
    }
    virtual void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) {
        (void)modifiers, (void)point;
    }
    virtual void OnMouseMove(Qt::MouseButtons buttons, QPoint point) { (void)buttons, (void)point; }
    // The second press of a double click; by default a second press.
    virtual void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, QPoint point) {
        OnLButtonDown(modifiers, point);
    }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void UpdateBars();
    QRect CaretRect() const { return QRect(caretPos, caretSize); }
    void RepaintCaret();
    void RestartBlinking();

    QSize total{0, 0};
    QSize page{0, 0};
    QSize line{0, 0};

    bool caretCreated = false;
    int caretHideLevel = 0;
    bool caretBlinkOn = true;
    QPoint caretPos{0, 0};
    QSize caretSize{0, 0};
    QBasicTimer caretBlink;
    bool captured = false;
};

// The characters a key press types, as Windows-1251 codes, the way the shell's views expect
// them; characters without a Windows-1251 byte are dropped.
std::vector<int> TranslateKeyToChars(const QKeyEvent& event);
