// A device context for text output over a QPainter, with the state a paint routine sets: the
// selected font and brush, text and background colours, and whether text has an opaque background.
// Coordinates are logical: a scrolling view's context is already moved by its scroll position.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>
#include <string_view>
#include <vector>

#include "CBrush.h"

// One text drawn, as a test sees it.
struct CTextOutRecord {
    int x;
    int y;
    std::string text; // Windows-1251
    QColor textColor;
    QColor bkColor;
    bool opaque;
    QString unicode = {}; // text that Windows-1251 lacks, drawn as it is
};

struct TextMetrics {
    int tmHeight = 0; // ascent + descent: the height of a line
    int tmAscent = 0;
    int tmDescent = 0;
    int tmAveCharWidth = 0; // the advance of a fixed-pitch face
};

TextMetrics GetFontMetrics(const QFont& font);

class CDC {
public:
    enum class BkMode { Transparent, Opaque };

    // `clipBox` is the logical area to paint; `paintRequest` tells a paint request from other
    // drawing (a printer, or an image in a test). Text starts black on white, or on a dark
    // palette's screen in its readable text colour on its window. `origin` is the logical place
    // at the painter's (0, 0): a scrolled view's context is moved here, not by the painter,
    // whose text positions hold only up to 2^25 pixels.
    CDC(QPainter& painter, QRect clipBox, bool paintRequest, bool printing = false,
        QPoint origin = {});

    bool IsPaintRequest() const { return paintRequest; }
    QRect GetClipBox() const { return clipBox; }
    // The width and height of the display (of the page when printing): fills "as wide as the
    // screen" use it.
    QSize GetScreenSize() const;

    QFont SelectFont(const QFont& font);
    CBrush SelectBrush(const CBrush& brush);
    QColor SetTextColor(QColor colour);
    QColor SetBkColor(QColor colour);
    BkMode SetBkMode(BkMode mode);
    // A true-colour device shows every colour as it is.
    QColor GetNearestColor(QColor colour) const { return colour; }

    int SaveDC();
    void RestoreDC(int saved);

    // Windows-1251 text with its top-left corner at (x, y), on the background colour when opaque.
    void TextOut(int x, int y, std::string_view text);
    // Text in characters Windows-1251 lacks ("×"), drawn as TextOut draws.
    void UnicodeTextOut(int x, int y, const QString& text);
    // A wavy line from x1 to x2 with its middle at y, as spelling checkers underline.
    void WavyLine(int x1, int x2, int y, QColor colour);
    // Every text drawn from now on is also appended to `records` (null: no longer).
    void SetTextRecorder(std::vector<CTextOutRecord>* records) { recorder = records; }

    // Fills with `brush`, or with the selected brush.
    void FillRect(const QRect& rect, const CBrush& brush);
    void FillRect(const QRect& rect) { FillRect(rect, state.brush); }

private:
    struct State {
        QFont font;
        CBrush brush{Qt::white};
        QColor textColor = Qt::black;
        QColor bkColor = Qt::white;
        BkMode bkMode = BkMode::Opaque;
    };

    QPainter& painter;
    QRect clipBox;
    QPoint origin;
    bool paintRequest;
    bool printing;
    State state;
    std::vector<State> saved;
    std::vector<CTextOutRecord>* recorder = nullptr;
};

// How a byte of text is shown: control characters as visible symbols in one cell (a tab as a
// blank), so that every byte takes exactly one column of a fixed-pitch face.
QString DisplayText(std::string_view text);
