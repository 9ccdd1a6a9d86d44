// The help viewer on the offscreen platform: WinHelp opens one window at the contents, at a
// partial key or at a topic, links move between topics, code examples fit a narrow window, a
// box's "Подробнее" opens it over the box and it takes input there, and a missing or damaged file
// gives a message box.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>

#include "help/CHelpViewer.h"
#include "platform/MessageBox.h"
#include "text/Cp1251.h"

class HelpViewerTest : public QObject {
    Q_OBJECT

    struct Box {
        QString title, text;
    };
    QList<Box> boxes;

    static CHelpViewer* Viewer() { return CHelpViewer::Instance(); }
    // Gives nullptr when there is no window or no child of that type and name. Callers dereference
    // the result at once, so the names used here must match the object names the viewer sets.
    template <typename T>
    static T* Part(const char* name) {
        return Viewer() ? Viewer()->findChild<T*>(name) : nullptr;
    }

private slots:
    void initTestCase() {
        // The hook answers Ok at once, so no modal box waits for a click. Its lambda captures
        // this, so it must be removed before the test object is destroyed; cleanupTestCase does
        // that.
        SetMessageBoxHook([this](const CMessageBoxRequest& request) {
            boxes.push_back({QString::fromStdString(cp1251::ToUtf8(request.caption)),
                             QString::fromStdString(cp1251::ToUtf8(request.text))});
            return MsgResult::Ok;
        });
    }

    void init() { boxes.clear(); }

    void findsTheFileNextToTheProgram() {
        const QString path = CHelpViewer::FindHelpFile("kvr.hlp");
        QCOMPARE(path, QDir::cleanPath(QCoreApplication::applicationDirPath() + "/kvr.hlp"));
        const QStringList candidates = CHelpViewer::HelpFileCandidates("kvr.hlp");
        // QVERIFY leaves the slot on failure, which keeps at(1) from being reached with a shorter
        // list.
        QVERIFY(candidates.size() >= 2);
        QVERIFY(candidates.at(1).endsWith("/share/kavro/kvr.hlp"));
    }

    void opensAtTheContents() {
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::Finder, "");
        QVERIFY(boxes.isEmpty());
        QVERIFY(Viewer());
        QVERIFY(Viewer()->isVisible());
        QCOMPARE(Viewer()->windowTitle(), QStringLiteral("Справка Kavro")); // the name once
        QCOMPARE(Viewer()->CurrentTopicId(), QStringLiteral("contents"));
        QCOMPARE(Part<QTabWidget>("tabs")->currentIndex(), 0);
        QVERIFY(Part<QTreeWidget>("contents")->topLevelItemCount() > 5);
        QVERIFY(Part<QTextBrowser>("text")->toPlainText().contains(QStringLiteral("Kavro")));
        QVERIFY(Part<QListWidget>("index")->count() > 200);
    }

    void reusesOneWindow() {
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::Finder, "");
        CHelpViewer* first = Viewer();
        // A command of another kind must still go to the same object, hence the comparison of
        // pointers.
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::PartialKey, "если"_cp);
        QCOMPARE(Viewer(), first);
    }

    void partialKeyWithOneMatchOpensTheTopic() {
        // A whole keyword wins over longer ones that begin with it: "печатьм" leads to another
        // topic, f-pechatms, yet "печать" is not treated as ambiguous.
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::PartialKey, "печать"_cp);
        QCOMPARE(Viewer()->CurrentTopicId(), QStringLiteral("f-pechat"));
        QVERIFY(Viewer()->windowTitle().startsWith(QStringLiteral("Справка Kavro — ")));
        QCOMPARE(Part<QLineEdit>("search")->text(), QStringLiteral("печать"));
        QCOMPARE(Part<QListWidget>("index")->currentItem()->text(), QStringLiteral("печать"));
        QVERIFY(Part<QTextBrowser>("text")->toPlainText().contains(QStringLiteral("пробел")));
    }

    void partialKeyWithSeveralMatchesShowsTheIndex() {
        // Puts a known page on show first, so that the unchanged topic below proves something.
        // "печ" begins keywords of both f-pechat and f-pechatms, so no topic is chosen and the
        // index tab comes up at the first match.
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::PartialKey, "если"_cp);
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::PartialKey, "печ"_cp);
        QCOMPARE(Viewer()->CurrentTopicId(), QStringLiteral("esli")); // the page stays
        QCOMPARE(Part<QTabWidget>("tabs")->currentIndex(), 1);
        QCOMPARE(Part<QLineEdit>("search")->text(), QStringLiteral("печ"));
        QCOMPARE(Part<QListWidget>("index")->currentItem()->text(), QStringLiteral("печать"));
    }

    void typingInTheSearchFieldMovesTheIndex() {
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::PartialKey, "");
        auto* search = Part<QLineEdit>("search");
        // An earlier test may have left text in the field, and keyClicks would add to it.
        search->clear();
        QTest::keyClicks(search, "kavro-r"); // QTest types ASCII only
        QCOMPARE(Part<QListWidget>("index")->currentItem()->text(), QStringLiteral("kavro-run"));
        // Typing only moves the selection in the index; Return opens the selected entry.
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(Viewer()->CurrentTopicId(), QStringLiteral("kavro-run"));
    }

    void linksAndHistory() {
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::PartialKey, "для"_cp);
        QCOMPARE(Viewer()->CurrentTopicId(), QStringLiteral("loop"));
        auto* text = Part<QTextBrowser>("text");
        QVERIFY(text->toHtml().contains("kvr:handler"));
        // Emitting the signal stands in for a click and needs no position of the link on the
        // screen. The part of the URL after "kvr:" is the topic id.
        emit text->anchorClicked(QUrl("kvr:handler"));
        QCOMPARE(Viewer()->CurrentTopicId(), QStringLiteral("handler"));
        auto buttons = Viewer()->findChildren<QPushButton*>();
        QPushButton* back = nullptr;
        // The button is known only by its caption; if that changes, back stays nullptr and the
        // check below fails.
        for (QPushButton* button : buttons)
            if (button->text() == QStringLiteral("Назад"))
                back = button;
        QVERIFY(back && back->isEnabled());
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(Viewer()->CurrentTopicId(), QStringLiteral("loop"));
    }

    void contentsItemsOpenTopics() {
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::Finder, "");
        auto* tree = Part<QTreeWidget>("contents");
        QTreeWidgetItem* group = tree->topLevelItem(1);
        QVERIFY(group && group->childCount() > 0);
        emit tree->itemActivated(group->child(0), 0);
        // The item's UserRole data is a position in File().Topics(), so the expected id comes from
        // the item itself and survives a reordering of the help.
        QCOMPARE(Viewer()->CurrentTopicId(),
                 QString::fromStdString(
                     Viewer()->File().Topics()[group->child(0)->data(0, Qt::UserRole).toInt()].id));
    }

    // In a narrow window every column of a code example can be read: the text wraps, or the view
    // scrolls as far as the widest line reaches. Each topic with an example is looked at.
    void codeExamplesFitANarrowWindow() {
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::Finder, "");
        Viewer()->resize(560, 500);
        auto* text = Part<QTextBrowser>("text");
        int examples = 0;
        const std::vector<CHelpTopic>& topics = Viewer()->File().Topics();
        for (std::size_t topic = 0; topic < topics.size(); ++topic) {
            const auto& body = topics[topic].body;
            if (std::none_of(body.begin(), body.end(), [](const CHelpBlock& block) {
                    return block.kind == CHelpBlock::Kind::Code;
                }))
                continue;
            Viewer()->ShowTopic(topic);
            ++examples;
            QApplication::processEvents();
            const qreal widest = text->document()->size().width();
            const int reach = text->viewport()->width() + text->horizontalScrollBar()->maximum();
            QVERIFY2(widest <= reach + 1,
                     qPrintable(Viewer()->CurrentTopicId() +
                                QStringLiteral(": %1 > %2").arg(widest).arg(reach)));
            QVERIFY2(text->viewport()->width() < 400,
                     qPrintable(QString::number(text->viewport()->width())));
        }
        QVERIFY(examples > 10);
    }

    // HELP_CONTEXT: the topic of that id; an id the file lacks, the contents.
    void aTopicByItsId() {
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::Topic, "rterr-arrays");
        QVERIFY(boxes.isEmpty());
        QCOMPARE(Viewer()->CurrentTopicId(), QStringLiteral("rterr-arrays"));
        QCOMPARE(Part<QTabWidget>("tabs")->currentIndex(), 0);
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::Topic, "нет-такой-темы");
        QCOMPARE(Part<QTabWidget>("tabs")->currentIndex(), 0);
        QCOMPARE(Viewer()->CurrentTopicId(), QStringLiteral("rterr-arrays")); // the page stays
    }

    // Asked from a box, the viewer belongs to the box's window, stands over the box while it is
    // open and takes the mouse there; the box waits for its answer.
    void fromABoxItStandsOverTheBoxAndTakesInput() {
        delete Viewer();
        QWidget main;
        main.resize(400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const MessageBoxHook hook = SetMessageBoxHook({});
        bool checked = false;
        QTimer::singleShot(50, [&] {
            const auto closing = qScopeGuard([] {
                if (auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    open->buttons().front()->click();
            });
            QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            QAbstractButton* more = nullptr;
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove('&') == QStringLiteral("Подробнее"))
                    more = button;
            QVERIFY(more != nullptr);
            more->click();
            QVERIFY(box->isVisible());
            QVERIFY(Viewer() != nullptr && Viewer()->isVisible());
            QCOMPARE(Viewer()->parentWidget(), &main);
            QCOMPARE(Viewer()->CurrentTopicId(), QStringLiteral("cerr-punct"));
            QVERIFY(QTest::qWaitForWindowExposed(Viewer()));
            auto* tree = Part<QTreeWidget>("contents");
            QTreeWidgetItem* item = tree->topLevelItem(0)->child(1);
            tree->scrollToItem(item);
            const QPoint at =
                tree->viewport()->mapTo(Viewer(), tree->visualItemRect(item).center());
            QTest::mouseClick(Viewer()->windowHandle(), Qt::LeftButton, {}, at);
            QCOMPARE(Viewer()->CurrentTopicId(),
                     QString::fromStdString(
                         Viewer()->File().Topics()[item->data(0, Qt::UserRole).toInt()].id));
            checked = true;
        });
        const MsgResult answer = ShowMessageBox(
            &main, "Ожидалась точка с запятой"_cp, "Ошибка компиляции"_cp, MsgIcon::Warning,
            MsgButtons::Ok, [](QWidget* box) {
                CHelpViewer::WinHelp(box, "kvr.hlp", HelpCommand::Topic, "cerr-punct");
            });
        SetMessageBoxHook(hook);
        QVERIFY(checked);
        QCOMPARE(answer, MsgResult::Ok);
        // Answered, the box lends the viewer back to its window.
        QCOMPARE(Viewer()->windowHandle()->transientParent(), main.windowHandle());
        delete Viewer();
    }

    void missingFileGivesAMessage() {
        // The file name is given in UTF-8, unlike the keys, which are Windows-1251.
        CHelpViewer::WinHelp(nullptr, "нет-такого.hlp", HelpCommand::Finder, "");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QStringLiteral("Справка Kavro"));
        QVERIFY(boxes[0].text.contains(QStringLiteral("нет-такого.hlp")));
        QVERIFY(boxes[0].text.contains(QCoreApplication::applicationDirPath()));
    }

    void damagedFileGivesAMessageAndKeepsTheViewer() {
        QTemporaryDir dir;
        const QString path = dir.filePath("kvr.hlp");
        QFile bad(path);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("@kavro-help 1\n@topic a\n@title A\n@keywords a\nсм. [[нет]]\n");
        bad.close();
        // Loads the good file first, so there is something to keep. It must add no box, as the
        // count below covers both calls.
        CHelpViewer::WinHelp(nullptr, "kvr.hlp", HelpCommand::Finder, "");
        CHelpViewer::WinHelp(nullptr, path.toStdString(), HelpCommand::Finder, "");
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].text.contains(QStringLiteral("строка 5")));
        QVERIFY(boxes[0].text.contains(QStringLiteral("несуществующий раздел")));
        QVERIFY(Viewer()->File().Topics().size() > 80); // still the good file
    }

    void cleanupTestCase() {
        // The window has to go while the QApplication made by QTEST_MAIN still exists.
        delete Viewer();
        SetMessageBoxHook({});
    }
};

QTEST_MAIN(HelpViewerTest)
#include "HelpViewerTest.moc"
