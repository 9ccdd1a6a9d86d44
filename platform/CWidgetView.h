// A view made of Qt's own widgets (a list, a text browser), held in its client area as a form
// holds its controls: they paint themselves and take the keys and the mouse, and reach the
// accessibility interfaces as they are; their text zooms with the view's pane (ZoomWithIde). The
// view carries the edit commands they understand:
// Copy and Select All go to the text the user is in, since the accelerator table keeps their
// keys from the widgets.
#pragma once

#include "CScrollView.h"

class QWidget;

class CWidgetView : public CScrollView {
public:
    // A pane of the tasks' unless told.
    explicit CWidgetView(ZoomPane pane = ZoomPane::Tasks);

    ZoomPane GetZoomPane() const override { return pane; }

    // The widget that fills the client area; the view's focus goes to `focus` (the content
    // itself when null).
    void SetContent(QWidget* content, QWidget* focus = nullptr);
    QWidget* GetContent() const { return content; }

    void OnDraw(CDC& dc) override { (void)dc; }
    // A view of widgets is repainted by them.
    void OnUpdate(CView* sender, long hint) override { (void)sender, (void)hint; }

    bool OnCommand(int id) override;
    bool OnUpdateCommand(CCmdUI& ui) override;

protected:
    // Tab goes from widget to widget, as in a dialog.
    bool focusNextPrevChild(bool next) override;

private:
    // The text widget the user is in, if any: a text edit, plain or rich, or an item view.
    QWidget* FocusedPart() const;

    ZoomPane pane;
    QWidget* content = nullptr;
};
