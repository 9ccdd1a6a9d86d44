#include "CHelpViewer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/MessageBox.h"
#include "platform/ZoomedWidget.h"
#include "text/Cp1251.h"

namespace {

const QString kWindowTitle = QStringLiteral("Справка Kavro");
const QString kLinkScheme = QStringLiteral("kvr");
constexpr int kTopicRole = Qt::UserRole;
// Negative, so it can never equal a topic's position; it marks the section headings of the
// contents tree.
constexpr int kNoTopic = -1;

// QPointer turns null by itself when the widget is destroyed, so a viewer deleted along with its
// owner reads as absent here and WinHelp makes a new one.
QPointer<CHelpViewer>& TheViewer() {
    static QPointer<CHelpViewer> viewer;
    return viewer;
}

// Help texts are UTF-8; the platform's boxes take Windows-1251 like every text of the system.
void Report(QWidget* owner, const std::string& textUtf8) {
    ShowMessageBox(owner, cp1251::FromUtf8(textUtf8), "Справка Kavro"_cp, MsgIcon::Warning);
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), text.size());
}

// Also escapes double quotes, so the result fits inside a quoted attribute as well as between
// tags; an index word such as 1" needs that.
QString Escaped(const std::string& text) {
    return FromUtf8(text).toHtmlEscaped();
}

QString RenderText(const CHelpText& spans) {
    QString html;
    for (const CHelpSpan& span : spans) {
        switch (span.kind) {
        case CHelpSpan::Kind::Text: html += Escaped(span.text); break;
        case CHelpSpan::Kind::Code: html += "<code>" + Escaped(span.text) + "</code>"; break;
        case CHelpSpan::Kind::Link:
            // The id follows the scheme with no slashes, as in "kvr:abc", so that QUrl::path() in
            // OnLink gives back exactly the id.
            html += "<a href=\"" + kLinkScheme + ":" + Escaped(span.target) + "\">" +
                    Escaped(span.text) + "</a>";
            break;
        }
    }
    return html;
}

QString RenderTable(const CHelpBlock& table) {
    QString html = "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const QString cell = r == 0 ? "th" : "td";
        html += "<tr>";
        for (const CHelpText& text : table.rows[r])
            html += "<" + cell + " align=\"left\">" + RenderText(text) + "</" + cell + ">";
        html += "</tr>";
    }
    return html + "</table>";
}

// Items carry no list markers of their own, so the list tags come from the order of blocks: Item,
// Item, Paragraph gives one <ul> with two <li>, then </ul>, then <p>.
QString RenderTopic(const CHelpTopic& topic) {
    QString html = "<h2>" + Escaped(topic.title) + "</h2>";
    bool inList = false;
    for (const CHelpBlock& block : topic.body) {
        // The list must be closed before the new block is written, or that block would end up
        // inside it.
        if (inList && block.kind != CHelpBlock::Kind::Item) {
            html += "</ul>";
            inList = false;
        }
        switch (block.kind) {
        case CHelpBlock::Kind::Heading: html += "<h3>" + RenderText(block.text) + "</h3>"; break;
        case CHelpBlock::Kind::Paragraph: html += "<p>" + RenderText(block.text) + "</p>"; break;
        case CHelpBlock::Kind::Item:
            if (!inList)
                html += "<ul>";
            inList = true;
            html += "<li>" + RenderText(block.text) + "</li>";
            break;
        case CHelpBlock::Kind::Code: html += "<pre>" + Escaped(block.code) + "</pre>"; break;
        case CHelpBlock::Kind::Table: html += RenderTable(block); break;
        }
    }
    // A topic that ends with an item has no later block to close its list.
    if (inList)
        html += "</ul>";
    return html;
}

} // namespace

void CHelpViewer::WinHelp(QWidget* owner, const std::string& helpFile, HelpCommand command,
                          const std::string& key1251) {
    const QString name = FromUtf8(helpFile);
    const QString path = FindHelpFile(name);
    if (path.isEmpty()) {
        Report(owner, "Не найден файл справки «" + helpFile + "».\nОн ищется здесь:\n" +
                          HelpFileCandidates(name).join('\n').toStdString());
        return;
    }
    // A modal box asking for help lends it to the window the box belongs to.
    QWidget* box = owner != nullptr && owner->window()->isModal() ? owner->window() : nullptr;
    QWidget* lasting = owner;
    if (box != nullptr)
        lasting = box->parentWidget() != nullptr ? box->parentWidget()->window() : nullptr;
    QPointer<CHelpViewer>& viewer = TheViewer();
    if (!viewer) {
        viewer = new CHelpViewer(lasting);
        if (!lasting) // nothing else would delete a window without a parent
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete TheViewer(); });
    }
    QString error;
    if (!viewer->Open(path, &error)) {
        Report(owner, "Файл справки повреждён и не может быть показан.\n" + error.toStdString());
        return;
    }
    switch (command) {
    case HelpCommand::Finder: viewer->ShowContents(); break;
    case HelpCommand::PartialKey: viewer->ShowPartialKey(key1251); break;
    case HelpCommand::Topic: viewer->ShowTopicById(key1251); break;
    }
    if (box != nullptr)
        viewer->StandOver(*box);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

// A window transient for the modal box is not blocked by it; once the box is answered the viewer
// belongs to its own window again.
void CHelpViewer::StandOver(QWidget& box) {
    winId(); // the window exists to be given its place
    windowHandle()->setTransientParent(box.windowHandle());
    if (auto* dialog = qobject_cast<QDialog*>(&box))
        connect(dialog, &QDialog::finished, this, [this] {
            QWidget* own = parentWidget();
            windowHandle()->setTransientParent(own != nullptr ? own->window()->windowHandle()
                                                              : nullptr);
        });
}

QStringList CHelpViewer::HelpFileCandidates(const QString& name) {
    if (QFileInfo(name).isAbsolute())
        return {QDir::cleanPath(name)};
    QStringList candidates;
    const QString bin = QCoreApplication::applicationDirPath();
    candidates << bin + '/' + name << bin + "/../share/kavro/" + name;
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        candidates << data + "/kavro/" + name;
    // Cleaning comes before removing duplicates, which compares text: with the program in
    // /usr/bin, "/usr/bin/../share/kavro/kvr.hlp" becomes "/usr/share/kavro/kvr.hlp", the same as
    // a system data folder's entry. The first occurrence stays, so the search order holds.
    for (QString& candidate : candidates)
        candidate = QDir::cleanPath(candidate);
    candidates.removeDuplicates();
    return candidates;
}

QString CHelpViewer::FindHelpFile(const QString& name) {
    for (const QString& candidate : HelpFileCandidates(name))
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

CHelpViewer* CHelpViewer::Instance() {
    return TheViewer();
}

CHelpViewer::CHelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(kWindowTitle);
    resize(960, 640);

    contents = new QTreeWidget;
    contents->setObjectName("contents");
    contents->setHeaderHidden(true);
    // A section heading holds no topic of its own.
    const auto showItemTopic = [this](QTreeWidgetItem* item) {
        const int topic = item->data(0, kTopicRole).toInt();
        if (topic != kNoTopic)
            ShowTopic(static_cast<std::size_t>(topic));
    };
    connect(contents, &QTreeWidget::itemActivated, this, showItemTopic);
    connect(contents, &QTreeWidget::itemClicked, this, showItemTopic);

    search = new QLineEdit;
    search->setObjectName("search");
    search->setPlaceholderText(QStringLiteral("Введите слово"));
    connect(search, &QLineEdit::textEdited, this, &CHelpViewer::OnSearchEdited);
    connect(search, &QLineEdit::returnPressed, this, &CHelpViewer::OpenSelectedEntry);
    indexList = new QListWidget;
    indexList->setObjectName("index");
    connect(indexList, &QListWidget::itemActivated, this, &CHelpViewer::OpenSelectedEntry);
    auto* show = new QPushButton(QStringLiteral("Показать"));
    connect(show, &QPushButton::clicked, this, &CHelpViewer::OpenSelectedEntry);
    indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->addWidget(new QLabel(QStringLiteral("Слово для поиска:")));
    indexLayout->addWidget(search);
    indexLayout->addWidget(indexList, 1);
    indexLayout->addWidget(show);

    tabs = new QTabWidget;
    tabs->setObjectName("tabs");
    tabs->addTab(contents, QStringLiteral("Содержание"));
    tabs->addTab(indexPage, QStringLiteral("Указатель"));

    text = new QTextBrowser;
    text->setObjectName("text");
    text->setOpenLinks(false);
    text->document()->setDefaultStyleSheet(
        "code, pre { font-family: 'DejaVu Sans Mono', monospace; color: #500050; }"
        // Code wraps at the window's width: a narrow window shows every column of it.
        "pre { background-color: #f3f3f3; white-space: pre-wrap; }"
        "th { background-color: #e8e8e8; }");
    connect(text, &QTextBrowser::anchorClicked, this, &CHelpViewer::OnLink);

    back = new QPushButton(QStringLiteral("Назад"));
    forward = new QPushButton(QStringLiteral("Вперёд"));
    connect(back, &QPushButton::clicked, this, &CHelpViewer::GoBack);
    connect(forward, &QPushButton::clicked, this, &CHelpViewer::GoForward);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* navigation = new QHBoxLayout;
    navigation->addWidget(back);
    navigation->addWidget(forward);
    navigation->addStretch(1);
    pageLayout->addLayout(navigation);
    pageLayout->addWidget(text, 1);

    auto* splitter = new QSplitter;
    splitter->addWidget(tabs);
    splitter->addWidget(page);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 660});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    UpdateNavigation();
    ZoomWithIde(*this, ZoomPane::Help);
}

bool CHelpViewer::Open(const QString& path, QString* error) {
    const QFileInfo info(path);
    // The same path with unchanged time and size counts as the same file, so repeated help calls
    // skip parsing and keep the history and the topic on screen.
    if (path == loadedPath && info.exists() && info.lastModified() == loadedTime &&
        info.size() == loadedSize)
        return true;
    // Loading into a local object leaves the current file, lists and history untouched if it
    // fails.
    CHelpFile loaded;
    const CHelpStatus status = loaded.Load(QFile::encodeName(path).toStdString());
    if (!status.ok) {
        if (error)
            *error = FromUtf8(status.Describe(path.toStdString()));
        return false;
    }
    file = std::move(loaded);
    loadedPath = path;
    loadedTime = info.lastModified();
    loadedSize = info.size();
    // The old positions could point to other topics or past the end of the new file. An empty
    // history also makes ShowContents and ShowPartialKey show a topic afresh after a load.
    history.clear();
    historyPos = 0;
    BuildContents();
    BuildIndex();
    UpdateNavigation();
    return true;
}

// Only neighbouring topics share a group: sections "", A, A, B, A give one top-level topic and
// then the groups A, B and A again, which keeps the file's order. groupTitle points into the
// topics, which do not change during the loop.
void CHelpViewer::BuildContents() {
    contents->clear();
    QTreeWidgetItem* group = nullptr;
    const std::string* groupTitle = nullptr;
    const auto& topics = file.Topics();
    for (std::size_t i = 0; i < topics.size(); ++i) {
        const CHelpTopic& topic = topics[i];
        if (topic.section.empty()) {
            group = nullptr;
        } else if (!group || *groupTitle != topic.section) {
            group = new QTreeWidgetItem(contents, {FromUtf8(topic.section)});
            // Needed because an item without this data would read as 0, the first topic.
            group->setData(0, kTopicRole, kNoTopic);
            groupTitle = &topic.section;
        }
        auto* item = group ? new QTreeWidgetItem(group, {FromUtf8(topic.title)})
                           : new QTreeWidgetItem(contents, {FromUtf8(topic.title)});
        item->setData(0, kTopicRole, static_cast<int>(i));
    }
    contents->expandAll();
}

// Rows are added in the order of file.Index(), so a row number equals an index position.
// ShowPartialKey and OnSearchEdited rely on this; sorting or filtering the list would break both.
void CHelpViewer::BuildIndex() {
    indexList->clear();
    const auto& index = file.Index();
    const auto& keys = file.Keys();
    for (std::size_t i = 0; i < index.size(); ++i) {
        // The keys are sorted, so equal ones stand side by side and looking at the two neighbours
        // is enough. Folded keys are compared, so words differing only in case count as one.
        const bool shared =
            (i > 0 && keys[i - 1] == keys[i]) || (i + 1 < index.size() && keys[i + 1] == keys[i]);
        QString label = FromUtf8(index[i].keyword);
        if (shared) // one word in several topics: say which is which
            label += QStringLiteral(" — ") + FromUtf8(file.Topics()[index[i].topic].title);
        auto* item = new QListWidgetItem(label, indexList);
        item->setData(kTopicRole, static_cast<int>(index[i].topic));
    }
}

void CHelpViewer::ShowContents() {
    tabs->setCurrentWidget(contents);
    // A topic already being read stays; the start page appears only when nothing has been shown
    // since the file was loaded.
    if (history.empty() && !file.Topics().empty())
        ShowTopic(0);
    contents->setFocus();
}

// The index tab and its row are set even when a topic is found, so the neighbouring keywords are
// at hand beside the text.
void CHelpViewer::ShowPartialKey(const std::string& key1251) {
    const CHelpMatch match = file.LookupPartialKey(key1251);
    tabs->setCurrentWidget(indexPage);
    search->setText(FromUtf8(match.word));
    if (indexList->count() > 0) {
        indexList->setCurrentRow(static_cast<int>(match.indexPosition));
        indexList->scrollToItem(indexList->currentItem(), QAbstractItemView::PositionAtTop);
    }
    if (match.topic) {
        ShowTopic(*match.topic);
        // Focus goes to the text so the keyboard scrolls it at once; without a match it goes to
        // the search field, with the word selected so that typing replaces it.
        text->setFocus();
    } else {
        if (history.empty() && !file.Topics().empty())
            ShowTopic(0);
        search->setFocus();
        search->selectAll();
    }
}

void CHelpViewer::ShowTopic(std::size_t topic) {
    Display(topic, true);
}

void CHelpViewer::ShowTopicById(const std::string& id) {
    const std::optional<std::size_t> topic = file.FindTopic(id);
    if (!topic) {
        ShowContents(); // a topic the file lacks: the reader starts from the contents
        return;
    }
    tabs->setCurrentWidget(contents);
    ShowTopic(*topic);
    text->setFocus();
}

QString CHelpViewer::CurrentTopicId() const {
    if (history.empty())
        return {};
    return FromUtf8(file.Topics()[history[historyPos]].id);
}

// GoBack and GoForward pass remember as false because they have already moved historyPos;
// recording the step would cut off the entries ahead. With history 3, 7, 9 and 7 shown, a
// remembered topic 4 leaves 3, 7, 4 and historyPos 2.
void CHelpViewer::Display(std::size_t topic, bool remember) {
    if (topic >= file.Topics().size())
        return;
    if (remember && !(history.size() > 0 && history[historyPos] == topic)) {
        if (!history.empty())
            history.resize(historyPos + 1); // a new way forward replaces the old one
        history.push_back(topic);
        historyPos = history.size() - 1;
    }
    const CHelpTopic& shown = file.Topics()[topic];
    text->setHtml(RenderTopic(shown));
    // The contents page is titled as the viewer is: its name once.
    const QString topicTitle = FromUtf8(shown.title);
    setWindowTitle(topicTitle == kWindowTitle ? kWindowTitle
                                              : kWindowTitle + QStringLiteral(" — ") + topicTitle);
    SelectInContents(topic);
    UpdateNavigation();
}

void CHelpViewer::SelectInContents(std::size_t topic) {
    // Keeps the tree from notifying connected slots of a selection made from code.
    const QSignalBlocker blocker(contents);
    for (QTreeWidgetItemIterator it(contents); *it; ++it) {
        // Headings hold kNoTopic and so never match.
        if ((*it)->data(0, kTopicRole).toInt() == static_cast<int>(topic)) {
            contents->setCurrentItem(*it);
            contents->scrollToItem(*it);
            return;
        }
    }
}

void CHelpViewer::OnSearchEdited(const QString& typed) {
    if (indexList->count() == 0)
        return;
    // Typing only moves the row; the topic opens on Enter, activation or the button.
    indexList->setCurrentRow(static_cast<int>(file.IndexPosition(typed.toStdString())));
    indexList->scrollToItem(indexList->currentItem(), QAbstractItemView::PositionAtTop);
}

void CHelpViewer::OpenSelectedEntry() {
    if (const QListWidgetItem* item = indexList->currentItem())
        ShowTopic(static_cast<std::size_t>(item->data(kTopicRole).toInt()));
}

void CHelpViewer::OnLink(const QUrl& url) {
    // Links of any other scheme are ignored.
    if (url.scheme() != kLinkScheme)
        return;
    if (const auto topic = file.FindTopic(url.path().toStdString()))
        ShowTopic(*topic);
}

void CHelpViewer::GoBack() {
    if (history.empty() || historyPos == 0)
        return;
    --historyPos;
    Display(history[historyPos], false);
}

void CHelpViewer::GoForward() {
    // Adding one instead of subtracting from size() avoids unsigned wrap-around and covers an
    // empty history too: 0 + 1 >= 0.
    if (historyPos + 1 >= history.size())
        return;
    ++historyPos;
    Display(history[historyPos], false);
}

// Uses the same limits as GoBack and GoForward, so it has to run after every change to history or
// historyPos.
void CHelpViewer::UpdateNavigation() {
    back->setEnabled(!history.empty() && historyPos > 0);
    forward->setEnabled(historyPos + 1 < history.size());
}
