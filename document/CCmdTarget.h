// Command routing, the part without Qt: each target on a command's route may carry it out and
// may decide its enabling and check mark.
#pragma once

// The state an update handler gives a command's menu item and toolbar button.
struct CCmdUI {
    int id = 0;
    bool enabled = true;
    bool checked = false;
    bool checkable = false; // set once a handler gives the item a check mark state
    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on = true) {
        checked = on;
        checkable = true;
    }
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // Carries out the command when this target handles it; returns whether it did.
    virtual bool OnCommand(int id) {
        (void)id;
        return false;
    }
    // For a command this target handles, fills `ui` (its update handler, or enabled when it has
    // none) and returns true; the first target that returns true decides.
    virtual bool OnUpdateCommand(CCmdUI& ui) {
        (void)ui;
        return false;
    }
};
