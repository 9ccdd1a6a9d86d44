// A status bar pane as wide as its text when the bar has the room, narrower when it has not: the
// text is then cut short with "…" and shows whole in the pane's tooltip, and the panes beside it
// keep their places.
#pragma once

#include <QLabel>

class CFittingPane : public QLabel {
public:
    explicit CFittingPane(QWidget* parent) : QLabel(parent) {}

    void SetWholeText(const QString& text);
    const QString& GetWholeText() const { return whole; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The whole text, or as much of it as the pane's width takes.
    void Fit();

    QString whole;
};
