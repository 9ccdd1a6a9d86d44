#include "CFittingPane.h"

#include <algorithm>

namespace {
// The narrowest the pane gets: a word and the "…" after it.
constexpr int kNarrowest = 60;
// The frame and a little room either side of the text.
constexpr int kMargin = 8;
} // namespace

void CFittingPane::SetWholeText(const QString& text) {
    if (text == whole)
        return;
    whole = text;
    updateGeometry();
    Fit();
}

QSize CFittingPane::sizeHint() const {
    return {fontMetrics().horizontalAdvance(whole) + kMargin, QLabel::sizeHint().height()};
}

QSize CFittingPane::minimumSizeHint() const {
    return {std::min(sizeHint().width(), kNarrowest), QLabel::minimumSizeHint().height()};
}

void CFittingPane::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Fit();
}

void CFittingPane::Fit() {
    const int room = std::max(0, contentsRect().width() - kMargin / 2);
    const QString fitted = fontMetrics().elidedText(whole, Qt::ElideRight, room);
    if (text() != fitted)
        setText(fitted);
    setToolTip(fitted != whole ? whole : QString());
}
