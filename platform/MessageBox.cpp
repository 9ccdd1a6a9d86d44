#include "MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>

#include "QtText.h"
#include "WholeTitle.h"

namespace {
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

// A short text under a long caption makes a narrow box, and the window manager cuts its title
// short: the box is made wide enough to show the caption whole.
void KeepCaptionWhole(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    const int width = WidthForTitle(box);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// "Подробнее" and F1 open the help and leave the box as it is: the button is taken out of the
// buttons that answer the box.
void OfferHelp(QMessageBox& box, const MsgHelp& help) {
    auto* button = new QPushButton(QStringLiteral("&") + ::ToQt(kMsgHelpButton));
    // Enter answers the box even after the help was asked for with the mouse.
    button->setAutoDefault(false);
    box.addButton(button, QMessageBox::HelpRole);
    if (auto* buttons = box.findChild<QDialogButtonBox*>())
        QObject::disconnect(button, &QAbstractButton::clicked, buttons, nullptr);
    QObject::connect(button, &QAbstractButton::clicked, &box, [&box, help] { help(&box); });
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &box);
    QObject::connect(key, &QShortcut::activated, &box, [&box, help] { help(&box); });
}

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}
} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    MessageBoxHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

MsgResult ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                         MsgIcon icon, MsgButtons buttons, MsgHelp help) {
    CMessageBoxRequest request{owner, std::string(text), std::string(caption),
                               icon,  buttons,           std::move(help)};
    if (Hook())
        return Hook()(request);

    if (owner == nullptr)
        owner = QApplication::activeWindow();
    QMessageBox box(ToQt(icon),
                    caption.empty() ? QApplication::applicationDisplayName() : ::ToQt(caption),
                    ::ToQt(text), QMessageBox::NoButton, owner);
    struct Choice {
        QMessageBox::StandardButton button;
        MsgResult result;
    };
    std::vector<Choice> choices;
    switch (buttons) {
    case MsgButtons::Ok: choices = {{QMessageBox::Ok, MsgResult::Ok}}; break;
    case MsgButtons::OkCancel:
        choices = {{QMessageBox::Ok, MsgResult::Ok}, {QMessageBox::Cancel, MsgResult::Cancel}};
        break;
    case MsgButtons::YesNo:
        choices = {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}};
        break;
    case MsgButtons::YesNoCancel:
        choices = {{QMessageBox::Yes, MsgResult::Yes},
                   {QMessageBox::No, MsgResult::No},
                   {QMessageBox::Cancel, MsgResult::Cancel}};
        break;
    }
    for (const Choice& choice : choices)
        box.addButton(choice.button);
    box.setDefaultButton(choices.front().button);
    if (request.help)
        OfferHelp(box, request.help);
    KeepCaptionWhole(box);
    box.setAccessibleName(box.windowTitle());
    box.setAccessibleDescription(box.text());
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    // The keys go back to the window the box came from, also where no window manager hands them
    // back.
    if (owner != nullptr && owner->window()->isVisible())
        owner->window()->activateWindow();
    for (const Choice& choice : choices)
        if (choice.button == chosen)
            return choice.result;
    // Closed without a button: the box's way out.
    return buttons == MsgButtons::Ok || buttons == MsgButtons::YesNo ? choices.back().result
                                                                     : MsgResult::Cancel;
}
