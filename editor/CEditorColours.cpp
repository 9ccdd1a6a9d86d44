#include "CEditorColours.h"

#include "platform/ReadableColour.h"
#include "platform/SysColor.h"

namespace {
// By TextLook.
constexpr std::array<QRgb, std::size_t(TextLook::Count)> kDesignedInks = {
    qRgb(255, 0, 0),     // text after a lexical error
    qRgb(0, 175, 0),     // comments
    qRgb(0, 0, 255),     // integer and real constants
    qRgb(128, 128, 128), // element-wise constants
    qRgb(207, 0, 207),   // keywords
    qRgb(0, 0, 0),       // identifiers, operators, delimiters
};
const QColor kExecLine(0, 160, 0);
const QColor kContinuation(128, 128, 128);
} // namespace

TextLook LookOf(TokenKind kind) {
    switch (kind) {
    case TokenKind::Comment: return TextLook::Comment;
    case TokenKind::IntegerConstant:
    case TokenKind::RealConstant: return TextLook::Number;
    case TokenKind::ElementwiseConstant: return TextLook::Representation;
    default: return kind >= kFirstKeyword ? TextLook::Keyword : TextLook::Other;
    }
}

CEditorColours CEditorColours::ForScreen() {
    CEditorColours colours;
    colours.window = GetSysColor(SysColor::Window);
    colours.highlight = GetReadableSysColor(SysColor::Highlight);
    colours.highlightText = GetReadableSysColor(SysColor::HighlightText);
    colours.execLineText = colours.window;
    // The marker's text is the window's colour: on a dark window the green lightens behind it.
    colours.execLine = OnSurface(kExecLine, colours.window);
    colours.continuation = OnSurface(kContinuation, colours.window);
    for (std::size_t i = 0; i < kDesignedInks.size(); ++i)
        colours.inks[i] = OnSurface(QColor(kDesignedInks[i]), colours.window);
    // Black has no hue to keep: on a dark window plain text takes the window's own text colour.
    if (IsDark(colours.window))
        colours.inks[std::size_t(TextLook::Other)] = GetReadableSysColor(SysColor::WindowText);
    return colours;
}

CEditorColours CEditorColours::ForPaper() {
    CEditorColours colours;
    colours.window = Qt::white;
    colours.highlight = Qt::white; // nothing is selected on paper
    colours.highlightText = Qt::black;
    colours.execLine = kExecLine;
    colours.execLineText = colours.window;
    colours.continuation = kContinuation;
    for (std::size_t i = 0; i < kDesignedInks.size(); ++i)
        colours.inks[i] = QColor(kDesignedInks[i]);
    return colours;
}
