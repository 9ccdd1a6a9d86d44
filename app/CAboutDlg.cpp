#include "CAboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Resources.h"
#include "platform/QtText.h"

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent), text(new QLabel(ToQt(res::kAboutText), this)),
      ok(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(ToQt(res::kAboutCaption));
    setObjectName(QStringLiteral("Dialog%1").arg(res::kAboutDialog));
    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QString::fromLatin1(res::kMainFrameIcon)).pixmap(32, 32));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
}
