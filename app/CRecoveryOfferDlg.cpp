#include "CRecoveryOfferDlg.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/QtText.h"
#include "text/Cp1251.h"

namespace {

const char* const kCaption = "Восстановление текстов"_cp;
const char* const kExplanation =
    "После прошлой работы Kavro остались несохранённые тексты программ. Отмеченные откроются "
    "снова, чтобы их можно было сохранить; остальные будут удалены."_cp;
const char* const kColumns[] = {"Текст"_cp, "Файл"_cp, "Записан"_cp};
const char* const kNeverSaved = "(не сохранялся в файл)"_cp;
const char* const kOpensUntitled =
    " (откроется без имени: это символическая ссылка или файл другого пользователя)"_cp;
const char* const kRestoreChecked = "Восстановить отмеченные"_cp;
const char* const kRestoreAll = "Восстановить все"_cp;
const char* const kRestoreNone = "Не восстанавливать"_cp;
// Rows shown before the list scrolls.
constexpr int kShownRows = 12;

QString PathColumn(const CRecoveryOfferDlg::COffered& offered) {
    if (offered.path.empty())
        return ToQt(kNeverSaved);
    QString shown = PathToQt(offered.path);
    if (offered.untitled)
        shown += ToQt(kOpensUntitled);
    return shown;
}

QString WrittenColumn(int64_t writtenAt) {
    return QDateTime::fromMSecsSinceEpoch(writtenAt / 1'000'000)
        .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

CRecoveryOfferDlg::CRecoveryOfferDlg(const std::vector<COffered>& texts, QWidget* parent)
    : QDialog(parent), text(new QLabel(ToQt(kExplanation), this)), list(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("RecoveryOfferDialog"));
    setWindowTitle(ToQt(kCaption));
    text->setWordWrap(true);
    list->setObjectName(QStringLiteral("texts"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    QStringList headers;
    for (const char* column : kColumns)
        headers << ToQt(column);
    list->setHeaderLabels(headers);
    for (const COffered& offered : texts) {
        auto* row = new QTreeWidgetItem(
            list, {ToQt(offered.title), PathColumn(offered), WrittenColumn(offered.writtenAt)});
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Checked);
        row->setToolTip(1, row->text(1));
    }
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    const int rowHeight = list->sizeHintForRow(0) > 0 ? list->sizeHintForRow(0) : 20;
    list->setMinimumHeight(std::min(int(texts.size()), kShownRows) * rowHeight +
                           list->header()->sizeHint().height() + 2 * list->frameWidth());

    auto* buttons = new QDialogButtonBox(this);
    restoreChecked = buttons->addButton(ToQt(kRestoreChecked), QDialogButtonBox::AcceptRole);
    restoreAll = buttons->addButton(ToQt(kRestoreAll), QDialogButtonBox::AcceptRole);
    restoreNone = buttons->addButton(ToQt(kRestoreNone), QDialogButtonBox::RejectRole);
    restoreChecked->setDefault(true);
    connect(restoreChecked, &QPushButton::clicked, this, &QDialog::accept);
    connect(restoreAll, &QPushButton::clicked, this, [this] {
        SetAllChecked(true);
        accept();
    });
    connect(restoreNone, &QPushButton::clicked, this, &QDialog::reject);
    connect(list, &QTreeWidget::itemChanged, this, [this] { UpdateButtons(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(sizeHint().expandedTo(QSize(720, 0)));
}

std::vector<bool> CRecoveryOfferDlg::GetChosen() const {
    std::vector<bool> chosen;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        chosen.push_back(result() == QDialog::Accepted &&
                         list->topLevelItem(i)->checkState(0) == Qt::Checked);
    return chosen;
}

void CRecoveryOfferDlg::SetAllChecked(bool checked) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Restoring the checked texts asks for one at least.
void CRecoveryOfferDlg::UpdateButtons() {
    bool any = false;
    for (int i = 0; i < list->topLevelItemCount() && !any; ++i)
        any = list->topLevelItem(i)->checkState(0) == Qt::Checked;
    restoreChecked->setEnabled(any);
}
