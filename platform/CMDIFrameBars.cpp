// The main frame's toolbar, status bar with its panes and indicators, and its timer.
#include "CMDIFrameWnd.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimerEvent>
#include <QToolBar>
#include <algorithm>

#include "CDocTemplate.h"
#include "CFittingPane.h"
#include "CMDIChildWnd.h"
#include "CScrollView.h"
#include "CWinApp.h"
#include "QtText.h"
#include "ThemedIcon.h"
#include "document/CDocument.h"
#include "document/CommandIds.h"

namespace {

// How long a command's message stays in the status bar, unless the next command comes first.
constexpr int kCommandMessageMs = 5000;

} // namespace

// --- toolbar, status bar, timer ------------------------------------------------------------

bool CMDIFrameWnd::CreateToolBar() {
    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar%1").arg(resources.toolbar.resourceId));
    toolBar->setIconSize(QSize(16, 15));
    toolBar->setMovable(true);
    toolBar->setFloatable(true);
    toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (const int id : resources.toolbar.ids) {
        if (id == 0) {
            toolBar->addSeparator();
            continue;
        }
        toolBar->addAction(ActionFor(id));
    }
    addToolBar(Qt::TopToolBarArea, toolBar);
    return true;
}

bool CMDIFrameWnd::CreateStatusBar(const char* idleText) {
    QStatusBar* bar = statusBar();
    idleLabel = new QLabel(ToQt(idleText), bar);
    bar->addWidget(idleLabel, 1);
    for (const CIndicatorDef& indicator : resources.indicators) {
        const char* text = indicator.text;
        auto* label = new QLabel(bar);
        label->setObjectName(ToQt(text));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(ToQt(text)) + 8);
        bar->addPermanentWidget(label);
        indicatorLabels.push_back(label);
        indicatorTexts.push_back(ToQt(text));
    }
    UpdateIndicators();
    return true;
}

int CMDIFrameWnd::AddStatusPane(const char* widest) {
    // Without a widest text, as wide as its text where the bar has the room.
    QLabel* label = widest[0] == '\0' ? new CFittingPane(statusBar()) : new QLabel(statusBar());
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    if (widest[0] != '\0')
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(ToQt(widest)) + 8);
    // Before the indicators, after the panes already there: the indicators go to the end again.
    for (QLabel* indicator : indicatorLabels)
        statusBar()->removeWidget(indicator);
    statusBar()->addPermanentWidget(label);
    for (QLabel* indicator : indicatorLabels) {
        statusBar()->addPermanentWidget(indicator);
        indicator->show();
    }
    paneLabels.push_back(label);
    return int(paneLabels.size()) - 1;
}

void CMDIFrameWnd::ShowPane(int pane, bool shown) {
    if (pane >= 0 && pane < int(paneLabels.size()) && paneLabels[size_t(pane)]->isHidden() == shown)
        paneLabels[size_t(pane)]->setVisible(shown);
}

void CMDIFrameWnd::SetPaneText(int pane, std::string_view text) {
    if (pane < 0 || pane >= int(paneLabels.size()))
        return;
    const QString shown = ToQt(text);
    QLabel* label = paneLabels[size_t(pane)];
    if (auto* fitting = dynamic_cast<CFittingPane*>(label))
        fitting->SetWholeText(shown);
    else if (label->text() != shown)
        label->setText(shown);
}

QString CMDIFrameWnd::GetPaneText(int pane) const {
    if (pane < 0 || pane >= int(paneLabels.size()))
        return {};
    const QLabel* label = paneLabels[size_t(pane)];
    if (const auto* fitting = dynamic_cast<const CFittingPane*>(label))
        return fitting->GetWholeText();
    return label->text();
}

void CMDIFrameWnd::SetStatusMessage(const std::string& text) {
    if (text.empty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(ToQt(text), kCommandMessageMs);
}

QLabel* CMDIFrameWnd::GetIndicator(int index) const {
    return index >= 0 && index < int(indicatorLabels.size()) ? indicatorLabels[index] : nullptr;
}

void CMDIFrameWnd::UpdateIndicators() {
    for (size_t i = 0; i < indicatorLabels.size(); ++i) {
        const QString text = IsLockOn(resources.indicators[i].lock) ? indicatorTexts[i] : QString();
        if (indicatorLabels[i]->text() != text)
            indicatorLabels[i]->setText(text);
    }
}

bool CMDIFrameWnd::IsLockOn(int lock) const {
    switch (lock) {
    case CIndicatorDef::CapsLock: return capsLock;
    case CIndicatorDef::NumLock: return numLock;
    case CIndicatorDef::ScrollLock: return scrollLock;
    default: return false;
    }
}

int CMDIFrameWnd::SetTimer(int id, int milliseconds) {
    KillTimer(id);
    const int qtId = startTimer(milliseconds, Qt::PreciseTimer);
    if (qtId != 0)
        timers[qtId] = id;
    return qtId != 0 ? id : 0;
}

void CMDIFrameWnd::KillTimer(int id) {
    for (auto it = timers.begin(); it != timers.end(); ++it)
        if (it->second == id) {
            killTimer(it->first);
            timers.erase(it);
            return;
        }
}

void CMDIFrameWnd::timerEvent(QTimerEvent* event) {
    const auto found = timers.find(event->timerId());
    if (found != timers.end())
        OnTimer(found->second);
    else
        QMainWindow::timerEvent(event);
}

void CMDIFrameWnd::OnIdleUpdate() {
    if (toolBar != nullptr && toolBar->isVisible())
        for (QAction* action : toolBar->actions()) {
            bool ok = false;
            const int id = action->data().toInt(&ok);
            if (ok && id != 0)
                ApplyState(action, QueryCommand(id));
        }
    UpdateIndicators();
}
