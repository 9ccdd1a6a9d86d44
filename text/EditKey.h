// The keys of the editor as its edit model takes them, apart from the characters they type.
#pragma once

enum class EditKey {
    Left,
    Right,
    Up,
    Down,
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
