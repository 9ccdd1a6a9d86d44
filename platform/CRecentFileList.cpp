/*
 * Keeps a list of file paths in memory, newest first, and mirrors it in QSettings under numbered
 * keys, with File1 the newest. ReadList fills the list from the settings; after that Add and
 * Remove change it and write it back at once, so both copies stay in step. GetMenuText formats an
 * entry for display and leaves the stored path as it is.
 */
#include "CRecentFileList.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>

namespace {
constexpr const char* kSection = "Recent File List";
constexpr int kShownLength = 40;
} // namespace

void CRecentFileList::ReadList() {
    QSettings settings;
    settings.beginGroup(kSection);
    files.clear();
    for (int i = 0; i < size; ++i) {
        const QString path = settings.value(QStringLiteral("File%1").arg(i + 1)).toString();
        if (!path.isEmpty() && !files.contains(path))
            files.append(path);
    }
}

void CRecentFileList::WriteList() const {
    QSettings settings;
    settings.beginGroup(kSection);
    for (int i = 0; i < size; ++i) {
        // Keys past the end are removed, so a list that got shorter leaves no old entries to be
        // read back.
        const QString key = QStringLiteral("File%1").arg(i + 1);
        if (i < files.size())
            settings.setValue(key, files[i]);
        else
            settings.remove(key);
    }
}

void CRecentFileList::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > size)
        files.removeLast();
    WriteList();
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < files.size()) {
        files.removeAt(index);
        WriteList();
    }
}

QString CRecentFileList::GetMenuText(int index) const {
    QString shown = QDir::toNativeSeparators(files.value(index));
    const QString home = QDir::homePath();
    if (shown.startsWith(home + QLatin1Char('/')))
        shown = QLatin1Char('~') + shown.mid(home.size());
    if (shown.size() > kShownLength) {
        const QString name = QFileInfo(shown).fileName();
        // The 4 is the dots and the slash: a 10-character name keeps 26 characters of the start,
        // 40 in all. A name over 36 keeps none and is shown whole, past the limit.
        const int keep = std::max(0, kShownLength - int(name.size()) - 4);
        shown = shown.left(keep) + QStringLiteral("...") + QLatin1Char('/') + name;
    }
    // Doubled only after the cut, so that the cut cannot split a pair.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}
