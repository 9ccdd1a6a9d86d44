#include "ZoomedWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <vector>

#include "LookWatch.h"

namespace {
// The zoom's keys: Ctrl++ (also Ctrl+= and Ctrl+Shift++, the one key of both), Ctrl+-, Ctrl+0.
int ZoomStepOf(const QKeyEvent& key, bool* reset) {
    *reset = false;
    if (!(key.modifiers() & Qt::ControlModifier) || (key.modifiers() & Qt::AltModifier))
        return 0;
    switch (key.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: return 1;
    case Qt::Key_Minus: return -1;
    case Qt::Key_0: *reset = true; return 0;
    default: return 0;
    }
}

// Wheel events anywhere in the widget, and in a window of its own the keys, before its children
// take them.
class CZoomFilter : public QObject {
public:
    CZoomFilter(QWidget& widget, ZoomPane pane) : QObject(&widget), widget(widget), pane(pane) {
        qApp->installEventFilter(this);
    }
    ~CZoomFilter() override { qApp->removeEventFilter(this); }

    ZoomPane Pane() const { return pane; }
    QWidget& Widget() const { return widget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel && event->type() != QEvent::KeyPress)
            return false;
        auto* target = qobject_cast<QWidget*>(watched);
        if (target == nullptr || (target != &widget && !widget.isAncestorOf(target)))
            return false;
        if (event->type() == QEvent::Wheel)
            return CZoom::TakeWheel(*static_cast<QWheelEvent*>(event), pane);
        if (!widget.isWindow())
            return false; // inside the main window its menu's keys act
        bool reset = false;
        const int step = ZoomStepOf(*static_cast<QKeyEvent*>(event), &reset);
        if (reset)
            CZoom::Reset(pane);
        else if (step != 0)
            CZoom::Step(pane, step);
        return reset || step != 0;
    }

private:
    QWidget& widget;
    ZoomPane pane;
};

std::vector<QPointer<CZoomFilter>>& Zoomed() {
    static std::vector<QPointer<CZoomFilter>> zoomed;
    return zoomed;
}
} // namespace

void ZoomWithIde(QWidget& widget, ZoomPane pane) {
    const QFont designed = widget.font();
    const auto follow = [&widget, designed, pane] {
        widget.setFont(CZoom::Scaled(designed, pane));
    };
    follow();
    WatchLook(&widget, follow);
    Zoomed().push_back(new CZoomFilter(widget, pane));
}

std::optional<ZoomPane> FocusedZoomPane() {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return std::nullopt;
    std::erase_if(Zoomed(), [](const QPointer<CZoomFilter>& z) { return z.isNull(); });
    for (const QPointer<CZoomFilter>& zoomed : Zoomed())
        if (&zoomed->Widget() == focus || zoomed->Widget().isAncestorOf(focus))
            return zoomed->Pane();
    return std::nullopt;
}
