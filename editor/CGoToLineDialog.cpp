#include "CGoToLineDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "CShlView.h"
#include "EditorWindows.h"
#include "platform/QtText.h"
#include "platform/WholeTitle.h"
#include "text/Cp1251.h"

namespace {
// Goes back to null by itself when the dialog is destroyed, for instance with its parent, and the
// next Open then builds another.
QPointer<CGoToLineDialog> instance;
} // namespace

CGoToLineDialog::CGoToLineDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GoToLineDialog"));
    setWindowTitle(ToQt("Переход к строке"_cp));
    label = new QLabel(this);
    line = new QSpinBox(this);
    line->setObjectName(QStringLiteral("line"));
    line->setRange(1, INT_MAX); // a number past the text goes to its last line
    label->setBuddy(line);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* go = buttons->addButton(ToQt("Перейти"_cp), QDialogButtonBox::AcceptRole);
    go->setObjectName(QStringLiteral("go"));
    go->setDefault(true);
    buttons->addButton(ToQt("Отмена"_cp), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(line);
    layout->addWidget(buttons);
    KeepTitleWhole(*this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Go(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CGoToLineDialog* CGoToLineDialog::Current() {
    return instance;
}

CGoToLineDialog* CGoToLineDialog::Open(CShlView& editor) {
    if (instance == nullptr)
        instance = new CGoToLineDialog(MainWindowOf(&editor));
    instance->editor = &editor;
    instance->label->setText(
        ToQt("&Номер строки (1–%1):"_cp).arg(editor.GetBuffer().GetLineCount()));
    instance->line->setValue(editor.GetCaretLine() + 1);
    instance->line->selectAll();
    ShowModeless(*instance, *instance->line);
    return instance;
}

void CGoToLineDialog::Go() {
    CShlView* target = ActiveEditorOr(this, editor);
    hide();
    if (target == nullptr)
        return;
    target->GoToLine(line->value() - 1);
    target->setFocus(Qt::OtherFocusReason);
}
