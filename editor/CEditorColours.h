// The colours the editor's text is drawn in: the designed ones on a light window and on paper;
// on a dark window, the same hues lifted until they stand out from it (platform/ReadableColour).
#pragma once

#include <QColor>
#include <array>

#include "compiler/TokenKind.h"

// How a piece of text looks by what the scanner made of it.
enum class TextLook { Error, Comment, Number, Representation, Keyword, Other, Count };

struct CEditorColours {
    QColor window; // behind unselected text and empty areas
    QColor highlight;
    QColor highlightText;
    QColor execLine; // the marker of the line a paused program executes next
    QColor execLineText;
    QColor continuation; // the mark of a printed line's continued row
    std::array<QColor, std::size_t(TextLook::Count)> inks;

    // From the palette, for the screen.
    static CEditorColours ForScreen();
    // On white paper.
    static CEditorColours ForPaper();

    QColor Ink(TextLook look) const { return inks[std::size_t(look)]; }
};

// The look of a token kind's text.
TextLook LookOf(TokenKind kind);
