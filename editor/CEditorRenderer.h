// How the editor's text looks: its font, the syntax colouring by the compiler's scanner, the
// selection and the marker of the line a paused program executes next. One walk through the text
// gives the runs of characters in their colours; the screen paints them in place, the printer
// lays them out on pages (CPrintedPages). The font is fixed-pitch: column c starts at c times the
// character's width, so the screen walks only the columns it shows, whatever a line's length.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <climits>
#include <string>
#include <string_view>

#include "CColouringScan.h"
#include "CEditorColours.h"
#include "platform/CDC.h"
#include "text/TextPos.h"

class CEditModel;
class QPrinter;

// Columns first..last of every line of a walk, each cut to its line.
struct CColumnRange {
    int first = 0;
    int last = INT_MAX - 1;
};

class CEditorRenderer {
public:
    // What is marked on the text: the line of a paused program (-1 for none) and the selection
    // between the anchor and the caret.
    struct CTextMarks {
        int execLine = -1;
        TextPos anchor;
        TextPos caret;
    };

    // Where the walk's runs go, in the order of the text.
    class CRunSink {
    public:
        virtual ~CRunSink() = default;
        // `text` of `line` from `column` on, in `ink` on `paper`.
        virtual void Run(int line, int column, std::string_view text, QColor ink, QColor paper) = 0;
        // A painted line's row after its `length` characters, in `paper`.
        virtual void LineEnd(int line, int length, QColor paper) = 0;
    };

    // The editor's font: the chosen fixed-pitch face at `zoomPercent` of its size on the screen,
    // at its own size on paper; until then the metrics are zero.
    void SetUp(int zoomPercent = 100);
    const TextMetrics& GetMetrics() const { return metrics; }
    const QFont& GetFont() const { return font; }
    const QFont& GetPaperFont() const { return paperFont; }

    // Paints the lines that `area` (logical) meets, and the background below the text.
    void DrawArea(CDC& dc, const QRect& area, const CEditModel& model, int execLine);
    // Paints lines first..last (cut to the text), in the columns the clip box meets. `execLine`
    // is the marked line, -1 for none.
    void DrawLines(CDC& dc, const CEditModel& model, int execLine, int first, int last);
    // Paints one line in the marker's colours, across the whole width.
    void DrawExecLine(CDC& dc, std::string_view lineText, int line, QColor textColour,
                      QColor backgroundColour) const;
    // The text in its font and token colours on pages headed by `title` (Windows-1251) and the
    // page's number; long lines wrap. Neither the selection nor the marker is printed.
    void Print(QPrinter& printer, const CEditModel& model, const std::string& title);

    // Gives `sink` the runs of lines first..last (cut to the text), in the given columns; a
    // line's end is given where it falls among them.
    void WalkRuns(const CEditModel& model, const CEditorColours& colours, const CTextMarks& marks,
                  int first, int last, CRunSink& sink, CColumnRange columns = {});

private:
    // The columns a logical area meets, a column more on either side.
    CColumnRange ColumnsOf(const QRect& area) const;

    // The colouring's walk through the text, resumed where edits have not reached.
    CColouringScan colouring;
    TextMetrics metrics;
    QFont font;
    TextMetrics paperMetrics;
    QFont paperFont;
};
