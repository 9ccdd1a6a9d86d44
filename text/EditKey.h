// The keys of the editor as its edit model takes them, apart from the characters they type.
#pragma once

enum class EditKey {
    Left,
    Right,
    Up,
    Down,
    WordLeft,  // Ctrl+Left: to the start of the word before the caret
    WordRight, // Ctrl+Right: past the word at the caret and the blanks after it
    LineStart, // Home
    LineEnd,   // End
    TextStart, // Ctrl+Home
    TextEnd,   // Ctrl+End
    PageUp,
    PageDown,
    Delete,
    Backspace,
    Tab,
    Enter,
};
