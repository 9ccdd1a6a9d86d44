#include "Accessibility.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QWidget>

#include "CAccessibleRows.h"
#include "CAccessibleText.h"

namespace {
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    (void)className;
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    if (auto* text = dynamic_cast<CTextAccess*>(object))
        return new CAccessibleText(widget, *text);
    if (auto* rows = dynamic_cast<CRowsAccess*>(object))
        return new CAccessibleRows(widget, *rows);
    return nullptr;
}

// The view's own interface, while a screen reader listens; else null.
template <typename Interface>
Interface* Listening(QWidget* view) {
    if (view == nullptr || !QAccessible::isActive())
        return nullptr;
    return dynamic_cast<Interface*>(QAccessible::queryAccessibleInterface(view));
}
} // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(Factory);
    installed = true;
}

namespace accessible {
void CaretMoved(QWidget* view) {
    if (auto* text = Listening<CAccessibleText>(view)) {
        QAccessibleTextCursorEvent event(view, text->cursorPosition());
        QAccessible::updateAccessibility(&event);
    }
}

void SelectionChanged(QWidget* view) {
    if (auto* text = Listening<CAccessibleText>(view)) {
        int start = 0, end = 0;
        text->selection(0, &start, &end);
        QAccessibleTextSelectionEvent event(view, start, end);
        QAccessible::updateAccessibility(&event);
    }
}

void TextChanged(QWidget* view, int firstLine, int lastLine, bool linesMoved) {
    if (auto* text = Listening<CAccessibleText>(view))
        text->TellTextChanged(firstLine, lastLine, linesMoved);
}

void TextAppended(QWidget* view, const QString& added) {
    if (added.isEmpty())
        return;
    if (auto* text = Listening<CAccessibleText>(view)) {
        QAccessibleTextInsertEvent event(view, int(text->characterCount() - added.size()), added);
        QAccessible::updateAccessibility(&event);
    }
}

void NameChanged(QWidget* view) {
    if (view == nullptr || !QAccessible::isActive())
        return;
    QAccessibleEvent name(view, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name);
    QAccessibleEvent description(view, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
}

void RowsChanged(QWidget* view) {
    if (auto* rows = Listening<CAccessibleRows>(view))
        if (view->hasFocus())
            if (QAccessibleInterface* row = rows->Row(rows->Source().AccessibleCurrentRow())) {
                QAccessibleEvent event(row, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            }
}

void CurrentRowChanged(QWidget* view) {
    if (auto* rows = Listening<CAccessibleRows>(view))
        if (view->hasFocus())
            if (QAccessibleInterface* row = rows->Row(rows->Source().AccessibleCurrentRow())) {
                QAccessibleEvent event(row, QAccessible::Focus);
                QAccessible::updateAccessibility(&event);
            }
}
} // namespace accessible
