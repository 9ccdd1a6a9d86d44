#include "CAccessibleText.h"

#include <QAccessibleEvent>
#include <QWidget>
#include <algorithm>

CAccessibleText::CAccessibleText(QWidget* view, CTextAccess& source)
    : QAccessibleWidget(view, source.AccessibleRole()), source(source) {
    // A read-only text tells only what is added at its end (accessible::TextAppended).
    if (!source.IsAccessibleReadOnly())
        TakeLines();
}

void CAccessibleText::TakeLines() {
    told.clear();
    for (int i = 0; i < source.AccessibleLineCount(); ++i)
        told.push_back(source.AccessibleLine(i));
}

void* CAccessibleText::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString CAccessibleText::text(QAccessible::Text which) const {
    switch (which) {
    case QAccessible::Name: return source.AccessibleName();
    case QAccessible::Description: return source.AccessibleDescription();
    case QAccessible::Value: return {}; // the text is read through the text interface
    default: return QAccessibleWidget::text(which);
    }
}

QAccessible::State CAccessibleText::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = true;
    state.multiLine = true;
    state.selectableText = true;
    state.editable = !source.IsAccessibleReadOnly();
    state.readOnly = source.IsAccessibleReadOnly();
    return state;
}

void CAccessibleText::Index() const {
    const uint64_t revision = source.AccessibleRevision();
    const int lines = source.AccessibleLineCount();
    if (revision == indexed && int(starts.size()) == lines)
        return;
    starts.resize(size_t(std::max(0, lines)));
    int offset = 0;
    for (int i = 0; i < lines; ++i) {
        starts[size_t(i)] = offset;
        offset += source.AccessibleLineLength(i) + (i + 1 < lines ? 1 : 0);
    }
    count = offset;
    indexed = revision;
}

int CAccessibleText::OffsetOf(TextPos pos) const {
    Index();
    if (starts.empty())
        return 0;
    const int line = std::clamp(pos.line, 0, int(starts.size()) - 1);
    return starts[size_t(line)] + std::clamp(pos.column, 0, source.AccessibleLineLength(line));
}

TextPos CAccessibleText::PlaceOf(int offset) const {
    Index();
    if (starts.empty())
        return {};
    offset = std::clamp(offset, 0, count);
    const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    const int line = int(after - starts.begin()) - 1;
    return {line, std::min(offset - starts[size_t(line)], source.AccessibleLineLength(line))};
}

int CAccessibleText::characterCount() const {
    Index();
    return count;
}

QString CAccessibleText::text(int startOffset, int endOffset) const {
    Index();
    if (endOffset < 0 || endOffset > count)
        endOffset = count;
    startOffset = std::clamp(startOffset, 0, endOffset);
    const TextPos from = PlaceOf(startOffset);
    const TextPos to = PlaceOf(endOffset);
    QString out;
    for (int line = from.line; line <= to.line; ++line) {
        const QString text = source.AccessibleLine(line);
        const int begin = line == from.line ? from.column : 0;
        const int end = line == to.line ? to.column : int(text.size());
        out += text.mid(begin, end - begin);
        if (line < to.line)
            out += QLatin1Char('\n');
    }
    return out;
}

QString CAccessibleText::LineWithFeed(int line, int* startOffset, int* endOffset) const {
    Index();
    QString text = source.AccessibleLine(line);
    *startOffset = starts[size_t(line)];
    if (line + 1 < int(starts.size()))
        text += QLatin1Char('\n');
    *endOffset = *startOffset + int(text.size());
    return text;
}

QString CAccessibleText::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                      int* startOffset, int* endOffset) const {
    Index();
    *startOffset = *endOffset = -1;
    if (starts.empty())
        return {};
    switch (boundaryType) {
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
        return LineWithFeed(PlaceOf(offset).line, startOffset, endOffset);
    case QAccessible::CharBoundary: {
        if (offset < 0 || offset >= count)
            return {};
        *startOffset = offset;
        *endOffset = offset + 1;
        return text(offset, offset + 1);
    }
    case QAccessible::NoBoundary:
        *startOffset = 0;
        *endOffset = count;
        return text(0, count);
    default:
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }
}

QString CAccessibleText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const {
    Index();
    *startOffset = *endOffset = -1;
    if (starts.empty())
        return {};
    switch (boundaryType) {
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        const int line = PlaceOf(offset).line;
        return line > 0 ? LineWithFeed(line - 1, startOffset, endOffset) : QString();
    }
    case QAccessible::CharBoundary:
        return offset > 0 ? textAtOffset(offset - 1, boundaryType, startOffset, endOffset)
                          : QString();
    default:
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset,
                                                          endOffset);
    }
}

QString CAccessibleText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int* startOffset, int* endOffset) const {
    Index();
    *startOffset = *endOffset = -1;
    if (starts.empty())
        return {};
    switch (boundaryType) {
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        const int line = PlaceOf(offset).line;
        return line + 1 < int(starts.size()) ? LineWithFeed(line + 1, startOffset, endOffset)
                                             : QString();
    }
    case QAccessible::CharBoundary:
        return textAtOffset(offset + 1, boundaryType, startOffset, endOffset);
    default:
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset,
                                                         endOffset);
    }
}

void CAccessibleText::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
        return;
    const int a = OffsetOf(source.AccessibleAnchor());
    const int c = OffsetOf(source.AccessibleCaret());
    *startOffset = std::min(a, c);
    *endOffset = std::max(a, c);
}

int CAccessibleText::selectionCount() const {
    return source.AccessibleAnchor() != source.AccessibleCaret() ? 1 : 0;
}

void CAccessibleText::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void CAccessibleText::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        source.AccessibleSelect(source.AccessibleCaret(), source.AccessibleCaret());
}

void CAccessibleText::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        source.AccessibleSelect(PlaceOf(startOffset), PlaceOf(endOffset));
}

int CAccessibleText::cursorPosition() const {
    return OffsetOf(source.AccessibleCaret());
}

void CAccessibleText::setCursorPosition(int position) {
    const TextPos pos = PlaceOf(position);
    source.AccessibleSelect(pos, pos);
}

QRect CAccessibleText::characterRect(int offset) const {
    return source.AccessibleCellOnScreen(PlaceOf(offset));
}

int CAccessibleText::offsetAtPoint(const QPoint& point) const {
    return OffsetOf(source.AccessiblePlaceAt(point));
}

void CAccessibleText::scrollToSubstring(int startIndex, int endIndex) {
    (void)endIndex;
    source.AccessibleScrollTo(PlaceOf(startIndex));
}

QString CAccessibleText::attributes(int offset, int* startOffset, int* endOffset) const {
    (void)offset;
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void CAccessibleText::TellTextChanged(int first, int last, bool linesMoved) {
    const int lines = source.AccessibleLineCount();
    if (first > last) {
        TakeLines();
        return;
    }
    // The lines that may differ, as they were and as they are.
    first = std::clamp(first, 0, std::max(0, lines - 1));
    const int toldLast = linesMoved ? int(told.size()) - 1 : std::min(last, int(told.size()) - 1);
    const int nowLast = linesMoved ? lines - 1 : std::min(last, lines - 1);
    const auto joined = [](const auto& lineAt, int from, int to) {
        QString text;
        for (int i = from; i <= to; ++i) {
            if (i > from)
                text += QLatin1Char('\n');
            text += lineAt(i);
        }
        return text;
    };
    std::vector<QString> now;
    for (int i = first; i <= nowLast; ++i)
        now.push_back(source.AccessibleLine(i));
    const QString before = joined([&](int i) { return told[size_t(i)]; }, first, toldLast);
    const QString after = joined([&](int i) { return now[size_t(i - first)]; }, first, nowLast);
    told.erase(told.begin() + std::min<ptrdiff_t>(first, ptrdiff_t(told.size())),
               told.begin() + std::max<ptrdiff_t>(first, toldLast + 1));
    told.insert(told.begin() + std::min<ptrdiff_t>(first, ptrdiff_t(told.size())), now.begin(),
                now.end());
    qsizetype same = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (same < shorter && before[same] == after[same])
        ++same;
    qsizetype tail = 0;
    while (tail < shorter - same &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QString removed = before.mid(same, before.size() - same - tail);
    const QString inserted = after.mid(same, after.size() - same - tail);
    if (removed.isEmpty() && inserted.isEmpty())
        return;
    const int at = OffsetOf({first, 0}) + int(same);
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(object(), at, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(object(), at, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(object(), at, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}
