#include "ZoomedWidget.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWheelEvent>
#include <QWidget>
#include <vector>

#include "LookWatch.h"

namespace {
// Wheel events anywhere in the widget, before its children take them.
class CWheelZoom : public QObject {
public:
    CWheelZoom(QWidget& widget, ZoomPane pane) : QObject(&widget), widget(widget), pane(pane) {
        qApp->installEventFilter(this);
    }
    ~CWheelZoom() override { qApp->removeEventFilter(this); }

    ZoomPane Pane() const { return pane; }
    QWidget& Widget() const { return widget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* target = qobject_cast<QWidget*>(watched);
        if (target == nullptr || (target != &widget && !widget.isAncestorOf(target)))
            return false;
        return CZoom::TakeWheel(*static_cast<QWheelEvent*>(event), pane);
    }

private:
    QWidget& widget;
    ZoomPane pane;
};

std::vector<QPointer<CWheelZoom>>& Zoomed() {
    static std::vector<QPointer<CWheelZoom>> zoomed;
    return zoomed;
}

void AddShortcut(QWidget& widget, const QKeySequence& keys, std::function<void()> act) {
    auto* shortcut = new QShortcut(keys, &widget);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &widget, std::move(act));
}
} // namespace

void ZoomWithIde(QWidget& widget, ZoomPane pane) {
    const QFont designed = widget.font();
    const auto follow = [&widget, designed, pane] {
        widget.setFont(CZoom::Scaled(designed, pane));
    };
    follow();
    WatchLook(&widget, follow);
    Zoomed().push_back(new CWheelZoom(widget, pane));
    if (!widget.isWindow())
        return;
    for (const char* keys : {"Ctrl++", "Ctrl+=", "Ctrl+Shift++"})
        AddShortcut(widget, QKeySequence(QString::fromLatin1(keys)),
                    [pane] { CZoom::Step(pane, 1); });
    AddShortcut(widget, QKeySequence(QStringLiteral("Ctrl+-")), [pane] { CZoom::Step(pane, -1); });
    AddShortcut(widget, QKeySequence(QStringLiteral("Ctrl+0")), [pane] { CZoom::Reset(pane); });
}

std::optional<ZoomPane> FocusedZoomPane() {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return std::nullopt;
    std::erase_if(Zoomed(), [](const QPointer<CWheelZoom>& z) { return z.isNull(); });
    for (const QPointer<CWheelZoom>& zoomed : Zoomed())
        if (&zoomed->Widget() == focus || zoomed->Widget().isAncestorOf(focus))
            return zoomed->Pane();
    return std::nullopt;
}
