// The margin left of an editor's text: the line numbers in the editor's font, scrolled with the
// text; the line a paused program stands at, marked as the text marks it; and the breakpoints, a
// red disc each, a red ring where the last compile found no commands for one. A click in it
// toggles the breakpoint of its line. The text keeps its own area and origin beside it.
#pragma once

#include <QColor>
#include <QWidget>

class CShlView;

class CLineNumberMargin : public QWidget {
public:
    explicit CLineNumberMargin(CShlView& view);

    // The width that fits the numbers of a text of `lineCount` lines, and the marks.
    int WidthFor(int lineCount) const;
    // The line at a height of the margin, when the text has one there; else -1.
    int LineAt(int y) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Ctrl and the wheel zoom the editor; the wheel alone scrolls its text.
    void wheelEvent(QWheelEvent* event) override;

private:
    // The colours of one paint, worked out once for all its lines.
    struct CInks {
        QColor number;
        QColor breakpoint;
    };
    void PaintLine(QPainter& painter, int line, int top, const CInks& inks) const;

    CShlView& view;
};
