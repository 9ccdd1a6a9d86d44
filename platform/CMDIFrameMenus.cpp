// The main frame's menus: built from the resources, updated before they open, and the lists
// the application and the windows fill in.
#include "CMDIFrameWnd.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTimerEvent>
#include <QToolBar>
#include <algorithm>

#include "CDocTemplate.h"
#include "CMDIChildWnd.h"
#include "CScrollView.h"
#include "CWinApp.h"
#include "QtText.h"
#include "ThemedIcon.h"
#include "document/CDocument.h"
#include "document/CommandIds.h"

namespace {

constexpr int kMaxListedWindows = 9;

} // namespace

// --- menus ---------------------------------------------------------------------------------

QMenu* CMDIFrameWnd::NewPopup(const char* text, QWidget* parent) {
    auto* menu = new QMenu(ToQt(text), parent);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    return menu;
}

void CMDIFrameWnd::BuildMenu(const CMenuDef& def) {
    CBuiltMenu built;
    std::vector<QMenu*> open;
    for (const CMenuItemDef& item : def.items) {
        switch (item.kind) {
        case CMenuItemDef::Popup:
        case CMenuItemDef::RightPopup:
        case CMenuItemDef::WindowPopup:
        case CMenuItemDef::ListPopup: {
            QMenu* menu = NewPopup(item.text, this);
            if (item.kind == CMenuItemDef::WindowPopup)
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(menu); });
            if (item.kind == CMenuItemDef::ListPopup)
                connect(menu, &QMenu::aboutToShow, this,
                        [this, menu, first = item.id] { FillList(menu, first); });
            if (!open.empty())
                open.back()->addMenu(menu);
            else if (item.kind == CMenuItemDef::RightPopup)
                built.right = menu;
            else
                built.left.push_back(menu);
            if (item.kind != CMenuItemDef::ListPopup) // it has no items of its own to close
                open.push_back(menu);
            break;
        }
        case CMenuItemDef::End:
            if (!open.empty())
                open.pop_back();
            break;
        case CMenuItemDef::Separator:
            if (!open.empty())
                open.back()->addSeparator();
            break;
        case CMenuItemDef::Item:
            if (open.empty())
                break;
            open.back()->addAction(ActionFor(item.id));
            break;
        case CMenuItemDef::RecentFiles:
            if (open.empty())
                break;
            // One item at least: it says that the list is empty.
            for (int i = 0; i < std::max(1, app.GetRecentFileList().GetSize()); ++i)
                open.back()->addAction(ActionFor(item.id + i));
            recentFilesFirst = item.id;
            break;
        }
    }
    menus[def.resourceId] = built;
}

void CMDIFrameWnd::SetMenuResource(int resourceId) {
    if (resourceId == currentMenu || menus.count(resourceId) == 0)
        return;
    currentMenu = resourceId;
    const CBuiltMenu& built = menus[resourceId];
    QMenuBar* bar = menuBar();
    bar->clear();
    for (QMenu* menu : built.left)
        bar->addMenu(menu);
    if (built.right != nullptr) {
        // The shell's style puts what follows a separator at the right end.
        bar->addSeparator();
        bar->addMenu(built.right);
    }
}

QStringList CMDIFrameWnd::GetMenuTitles() const {
    QStringList titles;
    for (QAction* action : menuBar()->actions())
        if (!action->isSeparator())
            titles << action->text();
    return titles;
}

QMenu* CMDIFrameWnd::FindMenu(const QString& title) const {
    for (QAction* action : menuBar()->actions())
        if (action->menu() != nullptr && WithoutMnemonic(action->text()) == WithoutMnemonic(title))
            return action->menu();
    return nullptr;
}

void CMDIFrameWnd::UpdateMenu(QMenu* menu) {
    UpdateRecentFileItems();
    for (QAction* action : menu->actions()) {
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (ok && id != 0 && action->menu() == nullptr && GetCommandAction(id) == action)
            ApplyState(action, QueryCommand(id));
    }
}

void CMDIFrameWnd::UpdateRecentFileItems() {
    const CRecentFileList& list = app.GetRecentFileList();
    for (int i = 0; i < std::max(1, list.GetSize()); ++i) {
        QAction* action = GetCommandAction(recentFilesFirst + i);
        if (action == nullptr)
            continue;
        if (i < list.GetCount()) {
            action->setText(list.GetMenuText(i));
            action->setVisible(true);
        } else if (i == 0) {
            const CCommandDef* def = FindCommandDef(recentFilesFirst);
            action->setText(def != nullptr && def->menuText != nullptr ? ToQt(def->menuText)
                                                                       : QString());
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
}

void CMDIFrameWnd::FillList(QMenu* menu, int firstId) {
    menu->clear();
    const std::vector<std::string> entries = app.GetMenuList(firstId);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int id = firstId + static_cast<int>(i);
        QAction* action = menu->addAction(ToQt(entries[i]));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    }
    if (entries.empty())
        menu->addAction(ToQt(resources.emptyListText))->setEnabled(false);
}

void CMDIFrameWnd::FillWindowList(QMenu* menu) {
    for (QAction* action : windowListActions) {
        menu->removeAction(action);
        delete action;
    }
    windowListActions.clear();
    if (moreWindowsAction != nullptr)
        menu->removeAction(moreWindowsAction);
    CMDIChildWnd* active = MDIGetActive();
    int number = 0;
    for (CMDIChildWnd* frame : children) {
        if (frame->isHidden())
            continue;
        if (number == kMaxListedWindows) {
            // The rest are reached through the chooser, which lists them all.
            moreWindowsAction = ActionFor(cmd::kWindowChooser);
            ApplyState(moreWindowsAction, QueryCommand(cmd::kWindowChooser));
            menu->addAction(moreWindowsAction);
            break;
        }
        if (number == 0)
            windowListActions.push_back(menu->addSeparator());
        ++number;
        QString title = frame->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(number).arg(title));
        action->setCheckable(true);
        action->setChecked(frame == active);
        QPointer<CMDIChildWnd> target(frame);
        connect(action, &QAction::triggered, this, [target] {
            if (target)
                target->ActivateFrame();
        });
        windowListActions.push_back(action);
    }
}
