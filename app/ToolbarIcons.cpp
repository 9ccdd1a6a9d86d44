#include "ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

#include "CommandIds.h"
#include "Resources.h"
#include "document/StandardCommands.h"

namespace {
constexpr int kWidth = 16;
constexpr int kHeight = 15;

const QColor kInk(0, 0, 0);
const QColor kPaper(255, 255, 255);
const QColor kGo(0, 160, 0);
const QColor kHalt(200, 0, 0);
const QColor kArrow(0, 0, 160);

void Page(QPainter& p, int x, int y, int w, int h) {
    const int fold = 3;
    const QPolygon outline({QPoint(x, y), QPoint(x + w - fold, y), QPoint(x + w, y + fold),
                            QPoint(x + w, y + h), QPoint(x, y + h)});
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawPolygon(outline);
    p.drawLine(x + w - fold, y, x + w - fold, y + fold);
    p.drawLine(x + w - fold, y + fold, x + w, y + fold);
}

void Lines(QPainter& p, int x, int y, int w, int count) {
    p.setPen(QColor(90, 90, 90));
    for (int i = 0; i < count; ++i)
        p.drawLine(x, y + 2 * i, x + w, y + 2 * i);
}

void Triangle(QPainter& p, int x, int y, int h, QColor colour) {
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    p.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + h / 2 + 1, y + h / 2), QPoint(x, y + h)}));
}

void ArrowDown(QPainter& p, int x, int top, int bottom) {
    p.setPen(QPen(kArrow, 2));
    p.drawLine(x, top, x, bottom - 2);
    p.setPen(kArrow);
    p.setBrush(kArrow);
    p.drawPolygon(
        QPolygon({QPoint(x - 3, bottom - 3), QPoint(x + 3, bottom - 3), QPoint(x, bottom)}));
}

void Draw(QPainter& p, int id) {
    switch (id) {
    case cmd::kFileNew: Page(p, 3, 1, 10, 13); break;
    case cmd::kFileOpen:
        p.setPen(QColor(120, 90, 0));
        p.setBrush(QColor(230, 190, 60));
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        p.setBrush(QColor(250, 220, 110));
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
        break;
    case cmd::kFileSave:
        p.setPen(kInk);
        p.setBrush(QColor(40, 70, 170));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(kPaper);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(4, 9, 7, 5);
        break;
    case cmd::kEditCut:
        p.setPen(kInk);
        p.drawLine(4, 1, 10, 9);
        p.drawLine(11, 1, 5, 9);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kHalt, 1.5));
        p.drawEllipse(2, 9, 4, 4);
        p.drawEllipse(9, 9, 4, 4);
        break;
    case cmd::kEditCopy:
        Page(p, 1, 1, 8, 9);
        Page(p, 6, 4, 8, 10);
        Lines(p, 8, 8, 4, 3);
        break;
    case cmd::kEditPaste:
        p.setPen(QColor(90, 60, 0));
        p.setBrush(QColor(170, 120, 50));
        p.drawRect(1, 2, 10, 12);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(4, 1, 4, 2);
        Page(p, 6, 5, 8, 9);
        break;
    case cmd::kTerminal:
        p.setPen(kInk);
        p.setBrush(kInk);
        p.drawRect(0, 1, 15, 11);
        p.setPen(QColor(196, 196, 196));
        p.drawLine(3, 4, 5, 6);
        p.drawLine(5, 6, 3, 8);
        p.drawLine(7, 9, 11, 9);
        p.setPen(QColor(90, 90, 90));
        p.drawLine(5, 14, 10, 14);
        break;
    case cmd::kRestart:
        p.setPen(kGo.darker(140));
        p.setBrush(kGo);
        p.drawRect(2, 2, 2, 11);
        Triangle(p, 6, 2, 11, kGo);
        break;
    case cmd::kRun: Triangle(p, 4, 1, 13, kGo); break;
    case cmd::kCompile:
        Page(p, 1, 1, 10, 13);
        Lines(p, 3, 5, 5, 4);
        p.setPen(QPen(kGo, 2));
        p.drawLine(8, 10, 10, 13);
        p.drawLine(10, 13, 15, 6);
        break;
    case cmd::kStepOver: {
        p.setPen(QPen(kArrow, 1.5));
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        arc.moveTo(2, 10);
        arc.cubicTo(3, 1, 12, 1, 13, 8);
        p.drawPath(arc);
        p.setBrush(kArrow);
        p.drawPolygon(QPolygon({QPoint(10, 8), QPoint(15, 8), QPoint(13, 11)}));
        p.setPen(kInk);
        p.setBrush(kInk);
        p.drawRect(6, 11, 3, 3);
        break;
    }
    case cmd::kStepInto:
        ArrowDown(p, 7, 0, 10);
        p.setPen(kInk);
        p.setBrush(kInk);
        p.drawRect(3, 12, 9, 2);
        break;
    case cmd::kRunToCursor:
        Triangle(p, 1, 3, 9, kGo);
        p.setPen(QPen(kInk, 1));
        p.drawLine(11, 1, 11, 13);
        p.drawLine(9, 1, 13, 1);
        p.drawLine(9, 13, 13, 13);
        break;
    case cmd::kPause:
        p.setPen(kArrow.darker(140));
        p.setBrush(kArrow);
        p.drawRect(3, 2, 3, 11);
        p.drawRect(9, 2, 3, 11);
        break;
    case cmd::kStop:
        p.setPen(kHalt.darker(140));
        p.setBrush(kHalt);
        p.drawRect(3, 2, 10, 10);
        break;
    case cmd::kVmStep:
        p.setPen(kInk);
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(4, 1, 8, 12);
        for (int y = 3; y <= 11; y += 2) {
            p.drawLine(1, y, 3, y);
            p.drawLine(13, y, 15, y);
        }
        ArrowDown(p, 8, 3, 11);
        break;
    case cmd::kCodeWindow:
        Page(p, 1, 1, 13, 13);
        p.setPen(kGo);
        p.drawLine(3, 4, 4, 4);
        p.drawLine(3, 7, 4, 7);
        p.drawLine(3, 10, 4, 10);
        Lines(p, 6, 4, 6, 1);
        Lines(p, 6, 7, 5, 1);
        Lines(p, 6, 10, 6, 1);
        break;
    case cmd::kStackWindow:
        p.setPen(kInk);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(QColor(100 + 50 * i, 150, 230 - 40 * i));
            p.drawRect(2, 2 + 4 * i, 11, 3);
        }
        break;
    default:
        p.setPen(kInk);
        p.drawRect(1, 1, 13, 12);
        break;
    }
}

QPixmap Canvas(int w, int h) {
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}
} // namespace

QIcon ToolbarIcon(int commandId) {
    QPixmap pixmap = Canvas(kWidth, kHeight);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, false);
        Draw(painter, commandId);
    }
    return QIcon(pixmap);
}

QIcon WindowIcon(int resourceId) {
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap = Canvas(size, size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        if (resourceId == res::kTerminal) {
            p.setPen(QPen(QColor(60, 60, 60), 2));
            p.setBrush(kInk);
            p.drawRoundedRect(2, 4, 28, 20, 2, 2);
            p.setPen(QPen(QColor(196, 196, 196), 2));
            p.drawLine(7, 10, 11, 14);
            p.drawLine(11, 14, 7, 18);
            p.drawLine(14, 19, 22, 19);
            p.setPen(QPen(QColor(60, 60, 60), 3));
            p.drawLine(10, 28, 22, 28);
        } else {
            if (resourceId == res::kProgram) {
                p.setPen(QPen(kInk, 1.5));
                p.setBrush(kPaper);
                p.drawPolygon(QPolygon(
                    {QPoint(5, 1), QPoint(22, 1), QPoint(28, 7), QPoint(28, 31), QPoint(5, 31)}));
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(40, 70, 170));
                p.drawRoundedRect(1, 1, 30, 30, 6, 6);
            }
            QFont font = p.font();
            font.setPixelSize(22);
            font.setBold(true);
            p.setFont(font);
            p.setPen(resourceId == res::kProgram ? QColor(207, 0, 207) : kPaper);
            p.drawText(QRect(0, 2, 32, 30), Qt::AlignCenter, QStringLiteral("K"));
        }
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
