#include "CLineNumberMargin.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "CEditorColours.h"
#include "CShlView.h"
#include "platform/ReadableColour.h"
#include "platform/SysColor.h"

namespace {
const QColor kBreakpointColour(255, 0, 0);
constexpr int kLeastDigits = 3;

int Digits(int number) {
    // Zero still counts as one digit; 1000 is divided three times and gives 4.
    int digits = 1;
    for (; number >= 10; number /= 10)
        ++digits;
    return digits;
}

// Halfway between two colours: numbers that stand back from the text.
QColor Between(QColor a, QColor b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}
} // namespace

CLineNumberMargin::CLineNumberMargin(CShlView& view) : QWidget(&view), view(view) {
    setObjectName(QStringLiteral("LineNumbers"));
    // Qt no longer clears the background, so paintEvent has to fill the whole exposed rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

int CLineNumberMargin::WidthFor(int lineCount) const {
    const int lh = std::max(1, view.GetLineHeight());
    const int cw = std::max(1, view.GetCharWidth());
    // The marks' column, the digits, and a character's room before the text.
    return lh + std::max(kLeastDigits, Digits(lineCount)) * cw + cw;
}

int CLineNumberMargin::LineAt(int y) const {
    const int line = (y + view.GetScrollPosition().y()) / std::max(1, view.GetLineHeight());
    return line >= 0 && line < view.GetBuffer().GetLineCount() ? line : -1;
}

void CLineNumberMargin::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor face = GetSysColor(SysColor::ButtonFace);
    painter.fillRect(event->rect(), face);
    const CInks inks{OnSurface(Between(GetSysColor(SysColor::WindowText), face), face),
                     OnSurface(kBreakpointColour, face)};
    const int lh = std::max(1, view.GetLineHeight());
    const int scroll = view.GetScrollPosition().y();
    const int first = (event->rect().top() + scroll) / lh;
    // Below the end of the text this is less than `first`, and the loop paints nothing.
    const int last =
        std::min((event->rect().bottom() + scroll) / lh, view.GetBuffer().GetLineCount() - 1);
    painter.setFont(view.GetFont());
    painter.setRenderHint(QPainter::Antialiasing);
    for (int line = first; line <= last; ++line)
        PaintLine(painter, line, line * lh - scroll, inks);
}

void CLineNumberMargin::PaintLine(QPainter& painter, int line, int top, const CInks& inks) const {
    const int lh = std::max(1, view.GetLineHeight());
    const int cw = std::max(1, view.GetCharWidth());
    const QRect number(lh, top, width() - lh - cw / 2, lh);
    QColor ink = inks.number;
    // A view with no paused line answers -1, which no row matches.
    if (line == view.GetExecLine()) {
        // Marked as the text marks the line.
        const CEditorColours colours = CEditorColours::ForScreen();
        painter.fillRect(QRect(lh, top, width() - lh, lh), colours.execLine);
        ink = colours.execLineText;
    }
    painter.setPen(ink);
    painter.drawText(number, Qt::AlignRight | Qt::AlignVCenter, QString::number(line + 1));
    const CShlView::LineMark mark = view.GetLineMark(line);
    if (mark == CShlView::LineMark::None)
        return;
    const int diameter = lh * 3 / 5;
    const QRectF disc((lh - diameter) / 2.0, top + (lh - diameter) / 2.0, diameter, diameter);
    painter.setPen(QPen(inks.breakpoint, 2));
    painter.setBrush(mark == CShlView::LineMark::Breakpoint ? QBrush(inks.breakpoint)
                                                            : QBrush(Qt::NoBrush));
    painter.drawEllipse(disc);
    // The same painter goes on to the next rows, so the fill is not left set.
    painter.setBrush(Qt::NoBrush);
}

void CLineNumberMargin::wheelEvent(QWheelEvent* event) {
    if (!CZoom::TakeWheel(*event, view.GetZoomPane()))
        QApplication::sendEvent(view.viewport(), event);
}

void CLineNumberMargin::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (const int line = LineAt(event->position().toPoint().y()); line >= 0)
        view.OnMarginClick(line);
}
