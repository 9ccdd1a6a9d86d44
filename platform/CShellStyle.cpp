#include "CShellStyle.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionMenuItem>
#include <QStyleOptionTitleBar>

#include "ReadableColour.h"
#include <algorithm>

namespace {
// The check box of a menu item: its outline, and the tick while it is checked.
void DrawMenuCheck(const QStyleOption& option, QPainter& painter) {
    const bool selected = option.state & QStyle::State_Selected;
    const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, std::max<qreal>(1, side / 10)));
    painter.drawRect(box);
    if (option.state & QStyle::State_On) {
        QPainterPath tick;
        tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.52);
        tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.75);
        tick.lineTo(box.left() + side * 0.82, box.top() + side * 0.25);
        painter.setPen(
            QPen(ink, std::max<qreal>(2, side / 5), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawPath(tick);
    }
    painter.restore();
}
} // namespace

// The style underneath by name: a proxy owns its base, and the application owns its style.
CShellStyle::CShellStyle() : QProxyStyle(QApplication::style()->name()) {}

int CShellStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    switch (hint) {
    case SH_DrawMenuBarSeparator:
    case SH_Workspace_FillSpaceOnMaximize: return 1;
    default: return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void CShellStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element == CE_MenuItem)
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            item != nullptr && item->checkType == QStyleOptionMenuItem::NonExclusive &&
            !item->icon.isNull()) {
            // The picture's column shows the box instead.
            QStyleOptionMenuItem checkable(*item);
            checkable.icon = QIcon();
            QProxyStyle::drawControl(element, &checkable, painter, widget);
            return;
        }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CShellStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    if ((element == PE_IndicatorCheckBox || element == PE_IndicatorMenuCheckMark) &&
        qobject_cast<const QMenu*>(widget) != nullptr && option != nullptr) {
        DrawMenuCheck(*option, *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CShellStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    const auto* bar =
        control == CC_TitleBar ? qstyleoption_cast<const QStyleOptionTitleBar*>(option) : nullptr;
    if (bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The style underneath writes an active bar's title and buttons in white on the highlight,
    // an inactive one's buttons in black: each bar gets a face the white stands out from.
    QStyleOptionTitleBar drawn(*bar);
    const QColor window = bar->palette.color(QPalette::Window);
    if (bar->titleBarState & State_Active) {
        drawn.palette.setColor(QPalette::Highlight,
                               Separated(bar->palette.color(QPalette::Highlight), Qt::white));
    } else if (IsDark(window)) {
        drawn.titleBarState |= State_Active;
        drawn.state |= State_Active;
        drawn.palette.setColor(QPalette::Highlight,
                               QColor((window.red() * 4 + 255) / 5, (window.green() * 4 + 255) / 5,
                                      (window.blue() * 4 + 255) / 5));
    }
    QProxyStyle::drawComplexControl(control, &drawn, painter, widget);
}

void CShellStyle::Install() {
    if (dynamic_cast<CShellStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new CShellStyle);
}
