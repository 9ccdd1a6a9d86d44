#include "CRecoveryOfferDlg.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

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
    // The file takes what the name and the time leave.
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    const int rowHeight = std::max(list->sizeHintForRow(0), 1);
    list->setMinimumHeight(std::min(int(texts.size()), kShownRows) * rowHeight +
                           header->sizeHint().height() + 2 * list->frameWidth());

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
    // Wide enough for the longest name, path and note, as far as the screen allows.
    const auto widest = [this](int column) {
        int width = list->fontMetrics().horizontalAdvance(list->headerItem()->text(column));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            width = std::max(
                width, list->fontMetrics().horizontalAdvance(list->topLevelItem(i)->text(column)));
        return width;
    };
    const int wanted = widest(0) + widest(1) + widest(2) + 120; // check boxes, margins, scroll bar
    const QScreen* shown = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const int room = shown != nullptr ? shown->availableGeometry().width() * 9 / 10 : wanted;
    const int width = std::clamp(wanted, 640, std::max(640, room));
    resize(width,
           layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : sizeHint().height());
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
