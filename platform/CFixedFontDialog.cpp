#include "CFixedFontDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// What each face shows of itself: Russian and Latin letters and the signs that are easy to take
// for one another.
const QString kLetters = QStringLiteral("Съешь ещё булок — Quick fox 0O 1lI {}");
const QString kSampleProgram = QStringLiteral("программа\n"
                                              "    ф32 i;\n"
                                              "    для i от 1 до 3 цикл\n"
                                              "        печать(\"Привет, мир!\", i)\n"
                                              "    повторить\n"
                                              "конец");
constexpr int kListedPixels = 16;
} // namespace

CFixedFontDialog::CFixedFontDialog(QWidget* owner, const CFixedFontChoice& current)
    : QDialog(owner), families(new QListWidget), size(new QSpinBox), sample(new QLabel) {
    setWindowTitle(QStringLiteral("Шрифт"));
    setObjectName(QStringLiteral("FixedFontDialog"));
    families->setObjectName(QStringLiteral("families"));
    for (const QString& family : FixedPitchFamilies()) {
        QString text = family + QStringLiteral(": ") + kLetters;
        if (!CoversCyrillic(family))
            text += QStringLiteral(" (без своих русских букв)");
        auto* item = new QListWidgetItem(text, families);
        item->setData(Qt::UserRole, family);
        item->setFont(FixedFontOf(family, kListedPixels));
        item->setData(Qt::AccessibleTextRole, family);
    }
    families->setMinimumWidth(560);
    size->setObjectName(QStringLiteral("size"));
    size->setRange(kLeastFixedFontPixels, kMostFixedFontPixels);
    size->setSuffix(QStringLiteral(" пикс."));
    sample->setObjectName(QStringLiteral("sample"));
    sample->setTextFormat(Qt::PlainText);
    sample->setFrameShape(QFrame::StyledPanel);
    sample->setMinimumHeight(160);
    sample->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* form = new QFormLayout;
    auto* familiesLabel = new QLabel(QStringLiteral("&Шрифт редактора и терминала:"));
    familiesLabel->setBuddy(families);
    auto* sizeLabel = new QLabel(QStringLiteral("&Высота букв:"));
    sizeLabel->setBuddy(size);
    form->addRow(sizeLabel, size);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* defaults =
        buttons->addButton(QStringLiteral("&По умолчанию"), QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, [this] { SetChoice(DefaultFixedFont()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(familiesLabel);
    layout->addWidget(families, 1);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Образец:")));
    layout->addWidget(sample);
    layout->addWidget(buttons);

    connect(families, &QListWidget::currentRowChanged, this, [this] { ShowSample(); });
    connect(size, &QSpinBox::valueChanged, this, [this] { ShowSample(); });
    SetChoice(current);
    families->setFocus();
}

CFixedFontChoice CFixedFontDialog::GetChoice() const {
    const QListWidgetItem* item = families->currentItem();
    return {item != nullptr ? item->data(Qt::UserRole).toString() : DefaultFixedFont().family,
            size->value()};
}

void CFixedFontDialog::SetChoice(const CFixedFontChoice& choice) {
    for (int i = 0; i < families->count(); ++i)
        if (families->item(i)->data(Qt::UserRole).toString() == choice.family) {
            families->setCurrentRow(i);
            families->scrollToItem(families->item(i));
        }
    size->setValue(choice.pixelSize);
    ShowSample();
}

void CFixedFontDialog::ShowSample() {
    const CFixedFontChoice choice = GetChoice();
    sample->setFont(FixedFontOf(choice.family, choice.pixelSize));
    sample->setText(kSampleProgram);
}

std::optional<CFixedFontChoice> CFixedFontDialog::Ask(QWidget* owner,
                                                      const CFixedFontChoice& current) {
    CFixedFontDialog dialog(owner, current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetChoice();
}
