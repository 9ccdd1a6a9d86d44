#include "CGoToLineDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

#include "CShlView.h"
#include "EditorWindows.h"

namespace {
QPointer<CGoToLineDialog> instance;
} // namespace

CGoToLineDialog::CGoToLineDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GoToLineDialog"));
    setWindowTitle(QString::fromUtf8("Переход к строке"));
    label = new QLabel(this);
    line = new QSpinBox(this);
    line->setObjectName(QStringLiteral("line"));
    line->setRange(1, INT_MAX); // a number past the text goes to its last line
    label->setBuddy(line);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* go =
        buttons->addButton(QString::fromUtf8("Перейти"), QDialogButtonBox::AcceptRole);
    go->setObjectName(QStringLiteral("go"));
    go->setDefault(true);
    buttons->addButton(QString::fromUtf8("Отмена"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(line);
    layout->addWidget(buttons);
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
        QString::fromUtf8("&Номер строки (1–%1):").arg(editor.GetBuffer().GetLineCount()));
    instance->line->setValue(editor.GetCaretLine() + 1);
    instance->line->selectAll();
    ShowModeless(*instance, *instance->line);
    return instance;
}

void CGoToLineDialog::Go() {
    CShlView* target = ActiveEditorOr(editor);
    hide();
    if (target == nullptr)
        return;
    target->GoToLine(line->value() - 1);
    target->setFocus(Qt::OtherFocusReason);
}
