// A command target's commands as a table: one row per command with the member that carries it
// out and the member that decides its enabling. A target's OnCommand and OnUpdateCommand look
// the command up in its rows instead of switching over it twice.
#pragma once

#include <cstddef>

#include "CCmdTarget.h"

template <typename Target>
struct CCommandRow {
    int id;
    // Null: the target does not carry the command out; its enabler can only disable it, and
    // while it leaves the command enabled the targets further along the route decide.
    void (Target::*handler)();
    // Null: enabled whenever the target is on the route.
    void (Target::*enabler)(CCmdUI& ui) const;
};

template <typename Target, std::size_t N>
const CCommandRow<Target>* FindCommandRow(const CCommandRow<Target> (&rows)[N], int id) {
    for (const CCommandRow<Target>& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Carries the command out when a row has a handler for it; returns whether one did.
template <typename Target, std::size_t N>
bool OnCommandFrom(const CCommandRow<Target> (&rows)[N], Target& target, int id) {
    const CCommandRow<Target>* row = FindCommandRow(rows, id);
    if (row == nullptr || row->handler == nullptr)
        return false;
    (target.*row->handler)();
    return true;
}

// Fills `ui` from the command's row; returns whether this target decided (CCmdTarget's rule).
template <typename Target, std::size_t N>
bool OnUpdateCommandFrom(const CCommandRow<Target> (&rows)[N], const Target& target, CCmdUI& ui) {
    const CCommandRow<Target>* row = FindCommandRow(rows, ui.id);
    if (row == nullptr)
        return false;
    if (row->enabler == nullptr)
        return row->handler != nullptr;
    if (row->handler != nullptr) {
        (target.*row->enabler)(ui);
        return true;
    }
    CCmdUI veto = ui;
    (target.*row->enabler)(veto);
    if (veto.enabled)
        return false;
    ui = veto;
    return true;
}
