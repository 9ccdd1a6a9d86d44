#include "CTaskView.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <algorithm>

#include "CTaskDoc.h"
#include "TaskStatement.h"
#include "platform/QtText.h"

namespace {
enum Column { kNameColumn, kStateColumn };

QString StateText(const CTaskEntry& task) {
    return task.Usable() ? ToQt(TaskStateTitle(task.state)) : ToQt("не открывается"_cp);
}

// A link of the statement opens in the browser only when it leads to the web.
void FollowLink(const QUrl& url) {
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        QDesktopServices::openUrl(url);
}
} // namespace

CTaskView::CTaskView()
    : splitter(new QSplitter(Qt::Horizontal)), list(new QTreeWidget), statement(new QTextBrowser) {
    list->setObjectName(QStringLiteral("TaskList"));
    list->setColumnCount(2);
    list->setHeaderLabels({ToQt("Задача"_cp), ToQt("Состояние"_cp)});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(kStateColumn, QHeaderView::ResizeToContents);
    list->setAccessibleName(ToQt("Задачи курса"_cp));
    statement->setObjectName(QStringLiteral("TaskStatement"));
    statement->setAccessibleName(ToQt("Условие задания"_cp));
    statement->setOpenLinks(false);
    statement->setOpenExternalLinks(false);
    splitter->addWidget(list);
    splitter->addWidget(statement);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    SetContent(splitter, statement);

    connect(list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (filling || item == nullptr || GetTaskDoc() == nullptr)
            return;
        GetTaskDoc()->Choose(std::size_t(list->indexOfTopLevelItem(item)), false);
    });
    const auto work = [this](QTreeWidgetItem* item) {
        if (item != nullptr && GetTaskDoc() != nullptr)
            GetTaskDoc()->Choose(std::size_t(list->indexOfTopLevelItem(item)), true);
    };
    connect(list, &QTreeWidget::itemClicked, this, work);
    connect(list, &QTreeWidget::itemActivated, this, work);
    connect(statement, &QTextBrowser::anchorClicked, this, FollowLink);
    connect(splitter, &QSplitter::splitterMoved, this, [this] { dividedByUser = true; });
}

CTaskDoc* CTaskView::GetTaskDoc() const {
    return dynamic_cast<CTaskDoc*>(GetDocument());
}

void CTaskView::OnInitialUpdate() {
    FillList();
    ShowChosen();
}

void CTaskView::OnUpdate(CView* sender, long hint) {
    (void)sender;
    if (hint == 0 || hint == CTaskDoc::kStatesHint)
        ShowStates();
    if (hint == 0 || hint == CTaskDoc::kChosenHint || hint == CTaskDoc::kStatesHint)
        ShowChosen();
}

void CTaskView::FillList() {
    CTaskDoc* doc = GetTaskDoc();
    if (doc == nullptr)
        return;
    filling = true;
    list->clear();
    const auto& tasks = doc->GetTasks();
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(kNameColumn,
                      QStringLiteral("%1. %2").arg(i + 1).arg(QString::fromUtf8(tasks[i].name)));
        item->setText(kStateColumn, StateText(tasks[i]));
    }
    list->setVisible(doc->IsCourse());
    filling = false;
}

void CTaskView::resizeEvent(QResizeEvent* event) {
    CWidgetView::resizeEvent(event);
    if (dividedByUser || !list->isVisibleTo(this) || width() < 100)
        return;
    // The names whole, as far as nearly half the window allows; the statement takes the rest,
    // until the user divides the window otherwise.
    const QFontMetrics metrics(list->font());
    int wanted = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    for (const int column : {kNameColumn, kStateColumn}) {
        int widest = metrics.horizontalAdvance(list->headerItem()->text(column));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            widest =
                std::max(widest, metrics.horizontalAdvance(list->topLevelItem(i)->text(column)));
        wanted += widest + 16; // the cell's margins
    }
    const int shown = std::min(wanted, width() * 9 / 20);
    splitter->setSizes({shown, std::max(width() - shown, 1)});
}

void CTaskView::ShowStates() {
    CTaskDoc* doc = GetTaskDoc();
    if (doc == nullptr)
        return;
    const auto& tasks = doc->GetTasks();
    for (std::size_t i = 0; i < tasks.size() && int(i) < list->topLevelItemCount(); ++i)
        list->topLevelItem(int(i))->setText(kStateColumn, StateText(tasks[i]));
}

void CTaskView::ShowChosen() {
    CTaskDoc* doc = GetTaskDoc();
    if (doc == nullptr || doc->GetTasks().empty())
        return;
    const std::size_t chosen = doc->GetChosen();
    filling = true;
    if (QTreeWidgetItem* item = list->topLevelItem(int(chosen)); item != list->currentItem())
        list->setCurrentItem(item);
    filling = false;
    std::shared_ptr<const CProblemPackage> package = doc->GetPackage(chosen);
    if (chosen == shownTask && package == shownPackage)
        return;
    shownTask = chosen;
    shownPackage = package;
    const CTaskEntry& task = doc->GetTasks()[chosen];
    if (package != nullptr) {
        // Built before the browser lays it out, so that no picture is ever looked for.
        auto* built = new QTextDocument(this);
        built->setDefaultFont(statement->font());
        BuildStatement(*built, *package);
        // The browser deletes the document it made; the one made here goes here.
        QTextDocument* before = statement->document();
        const bool madeHere = before->parent() == this;
        statement->setDocument(built);
        if (madeHere)
            delete before;
    } else {
        statement->setPlainText(ToQt("Задание «"_cp) + QString::fromUtf8(task.name) +
                                ToQt("» не открывается.\n"_cp) + ToQt(task.refusal));
    }
    statement->verticalScrollBar()->setValue(0);
}
