// How the editor's text looks: its font, the syntax colouring by the compiler's scanner, the
// selection and the marker of the line a paused program executes next. The same drawing serves
// the screen and the printer.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <string>

#include "CColouringScan.h"
#include "platform/CBrush.h"
#include "platform/CDC.h"

class CEditModel;
class QPrinter;

class CEditorRenderer {
public:
    // The editor's font and the window's background; until then the metrics are zero.
    void SetUp();
    const TextMetrics& GetMetrics() const { return metrics; }
    const QFont& GetFont() const { return font; }

    // Paints the lines that `area` (logical) meets, and the background below the text.
    void DrawArea(CDC& dc, const QRect& area, const CEditModel& model, int execLine);
    // Paints lines first..last (cut to the text), scanning the text from its start. `execLine`
    // is the marked line, -1 for none.
    void DrawLines(CDC& dc, const CEditModel& model, int execLine, int first, int last);
    // Paints one line in the marker's colours, across the whole width.
    void DrawExecLine(CDC& dc, const std::string& lineText, int line, QColor textColour,
                      QColor backgroundColour) const;
    // The text in its font and colours, a page of lines at a time.
    void Print(QPrinter& printer, const CEditModel& model, int execLine);

private:
    CBrush backgroundBrush;
    // The colouring's walk through the text, resumed where edits have not reached.
    CColouringScan colouring;
    TextMetrics metrics;
    QFont font;
};
