#include "CWindowChooserDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMDIChildWnd.h"
#include "QtText.h"
#include "WholeTitle.h"

CWindowChooserDlg::CWindowChooserDlg(QWidget* parent, const std::vector<CMDIChildWnd*>& shown,
                                     const CMDIChildWnd* active)
    : QDialog(parent), list(new QListWidget(this)) {
    setObjectName(QStringLiteral("WindowChooser"));
    setWindowTitle(ToQt("Окна"_cp));
    list->setObjectName(QStringLiteral("windows"));
    for (CMDIChildWnd* window : shown) {
        windows.emplace_back(window);
        list->addItem(window->windowTitle());
        if (window == active)
            list->setCurrentRow(list->count() - 1);
    }
    if (list->currentRow() < 0 && list->count() > 0)
        list->setCurrentRow(0);
    auto* label = new QLabel(ToQt("&Выберите окно:"_cp), this);
    label->setBuddy(list);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* go = buttons->addButton(ToQt("Перейти"_cp), QDialogButtonBox::AcceptRole);
    go->setObjectName(QStringLiteral("go"));
    go->setDefault(true);
    buttons->addButton(ToQt("Отмена"_cp), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QListWidget::itemActivated, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(QSize(420, 360));
    KeepTitleWhole(*this);
}

CMDIChildWnd* CWindowChooserDlg::GetChosen() const {
    const int row = list->currentRow();
    if (result() != QDialog::Accepted || row < 0 || row >= int(windows.size()))
        return nullptr;
    return windows[size_t(row)];
}
