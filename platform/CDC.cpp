#include "CDC.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainterPath>
#include <QScreen>

#include "QtText.h"
#include "ReadableColour.h"

TextMetrics GetFontMetrics(const QFont& font) {
    const QFontMetrics metrics(font);
    TextMetrics tm;
    tm.tmAscent = metrics.ascent();
    tm.tmDescent = metrics.descent();
    tm.tmHeight = metrics.ascent() + metrics.descent();
    tm.tmAveCharWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    return tm;
}

QString DisplayText(std::string_view text) {
    QString shown = ToQt(text);
    // Each character is replaced in place by one other, so columns hold; byte 0x01 is shown as
    // U+2401.
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if (u == u'\t')
            c = QLatin1Char(' ');
        else if (u < 0x20)
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0x7F)
            c = QChar(char16_t(0x2421));
        else if (u == 0xAD) // a soft hyphen would take no room
            c = QLatin1Char('-');
    }
    return shown;
}

CDC::CDC(QPainter& painter, QRect clipBox, bool paintRequest, bool printing, QPoint origin)
    : painter(painter), clipBox(clipBox), origin(origin), paintRequest(paintRequest),
      printing(printing) {
    state.font = painter.font();
    // Paper is white whatever the palette.
    if (!printing) {
        state.textColor = DefaultTextColour();
        state.bkColor = DefaultBkColour();
    }
}

QSize CDC::GetScreenSize() const {
    if (printing && painter.device() != nullptr)
        return {painter.device()->width(), painter.device()->height()};
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return {4096, 4096};
}

QFont CDC::SelectFont(const QFont& font) {
    QFont old = state.font;
    state.font = font;
    return old;
}

CBrush CDC::SelectBrush(const CBrush& brush) {
    CBrush old = state.brush;
    state.brush = brush;
    return old;
}

QColor CDC::SetTextColor(QColor colour) {
    QColor old = state.textColor;
    state.textColor = colour;
    return old;
}

QColor CDC::SetBkColor(QColor colour) {
    QColor old = state.bkColor;
    state.bkColor = colour;
    return old;
}

CDC::BkMode CDC::SetBkMode(BkMode mode) {
    BkMode old = state.bkMode;
    state.bkMode = mode;
    return old;
}

int CDC::SaveDC() {
    saved.push_back(state);
    return static_cast<int>(saved.size());
}

void CDC::RestoreDC(int level) {
    if (level < 1 || level > static_cast<int>(saved.size()))
        return;
    // Returns to the copy made at that level and drops it with the later ones: after two saves,
    // RestoreDC(1) brings back the first and leaves none.
    state = saved[level - 1];
    saved.resize(level - 1);
}

void CDC::TextOut(int x, int y, std::string_view text) {
    if (recorder != nullptr)
        recorder->push_back({x, y, std::string(text), state.textColor, state.bkColor,
                             state.bkMode == BkMode::Opaque});
    if (text.empty())
        return;
    const QString shown = DisplayText(text);
    const QFontMetrics metrics(state.font);
    const QPoint at = QPoint(x, y) - origin;
    if (state.bkMode == BkMode::Opaque)
        painter.fillRect(QRect(at, QSize(metrics.horizontalAdvance(shown), metrics.height())),
                         state.bkColor);
    painter.setFont(state.font);
    painter.setPen(state.textColor);
    painter.drawText(at + QPoint(0, metrics.ascent()), shown);
}

void CDC::UnicodeTextOut(int x, int y, const QString& text) {
    if (recorder != nullptr)
        recorder->push_back(
            {x, y, {}, state.textColor, state.bkColor, state.bkMode == BkMode::Opaque, text});
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(state.font);
    const QPoint at = QPoint(x, y) - origin;
    if (state.bkMode == BkMode::Opaque)
        painter.fillRect(QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height())),
                         state.bkColor);
    painter.setFont(state.font);
    painter.setPen(state.textColor);
    painter.drawText(at + QPoint(0, metrics.ascent()), text);
}

void CDC::WavyLine(int x1, int x2, int y, QColor colour) {
    constexpr int kHalfWave = 2; // pixels up and across
    QPainterPath path;
    const QPoint from = QPoint(x1, y) - origin;
    path.moveTo(from);
    for (int x = 0, up = 1; from.x() + x < x2 - origin.x(); x += kHalfWave, up = -up)
        path.lineTo(from.x() + x + kHalfWave, from.y() - up * kHalfWave);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void CDC::FillRect(const QRect& rect, const CBrush& brush) {
    painter.fillRect(rect.translated(-origin), brush.GetColor());
}
