// The help viewer: one window that shows the help file, with its contents, its keyword index and
// the text of a topic. WinHelp opens it the way the shell asks for help: at the contents
// (HELP_FINDER, the "Темы справки" command), at a word of the editor (HELP_PARTIALKEY, F1) or at
// the topic that explains a message (HELP_CONTEXT, "Подробнее" on an error's box).
// CHelpFile reads and checks the file; this class only shows it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "CHelpFile.h"
#include "WinHelp.h" // HelpCommand: Finder, PartialKey and Topic are HELP_FINDER, _PARTIALKEY, _CONTEXT

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QUrl;

class CHelpViewer : public QWidget {
public:
    // Opens (or brings up) the one viewer window on the help file found under that name, at the
    // contents or at the editor's Windows-1251 word. A missing or damaged file is reported with
    // the platform's message box, owned by `owner`, which may be null.
    static void WinHelp(QWidget* owner, const std::string& helpFile, HelpCommand command,
                        const std::string& key1251);

    // Where a help file of that name is looked for, in this order: the name itself when it is an
    // absolute path; the executable's folder (…/bin/kvr.hlp, where the build puts it); the share
    // folder beside it (PREFIX/share/kavro, where it is installed); the system's data folders
    // (/usr/local/share/kavro, /usr/share/kavro, as XDG_DATA_DIRS says).
    static QStringList HelpFileCandidates(const QString& name);
    // The first candidate that exists, or an empty string.
    static QString FindHelpFile(const QString& name);

    // The viewer window WinHelp reuses, or null before the first call (or after it was deleted).
    static CHelpViewer* Instance();

    explicit CHelpViewer(QWidget* parent = nullptr);

    // Loads the file unless it is the one already shown and unchanged on disk. On failure the
    // viewer keeps what it showed and `error` says why.
    bool Open(const QString& path, QString* error);

    void ShowContents();
    void ShowPartialKey(const std::string& key1251);
    void ShowTopic(std::size_t topic);
    // The topic of that id (HELP_CONTEXT), the contents when the file has none such.
    void ShowTopicById(const std::string& id);

    const CHelpFile& File() const { return file; }
    // The id of the topic shown, or an empty string.
    QString CurrentTopicId() const;

private:
    // While the modal `box` is open the viewer stands over it and takes input.
    void StandOver(QWidget& box);
    void BuildContents();
    void BuildIndex();
    void Display(std::size_t topic, bool remember);
    void SelectInContents(std::size_t topic);
    void OnSearchEdited(const QString& text);
    void OpenSelectedEntry();
    void OnLink(const QUrl& url);
    void GoBack();
    void GoForward();
    void UpdateNavigation();

    CHelpFile file;
    QString loadedPath;
    QDateTime loadedTime;
    qint64 loadedSize = -1;

    std::vector<std::size_t> history; // topics shown, for Back and Forward
    std::size_t historyPos = 0;       // the entry shown; meaningless while history is empty

    QTabWidget* tabs = nullptr;
    QTreeWidget* contents = nullptr;
    QWidget* indexPage = nullptr;
    QLineEdit* search = nullptr;
    QListWidget* indexList = nullptr;
    QTextBrowser* text = nullptr;
    QPushButton* back = nullptr;
    QPushButton* forward = nullptr;
};
