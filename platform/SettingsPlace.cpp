#include "SettingsPlace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString FileOf(const CSettingsName& name) {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromLatin1(name.organisation), QString::fromLatin1(name.application))
        .fileName();
}

// The folder 0700: made so, or narrowed when it is a folder of its own already.
void MakePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).path());
    if (mkdir(path.constData(), 0700) != 0 && errno == EEXIST) {
        struct stat info {};
        if (lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
            info.st_uid == geteuid())
            chmod(path.constData(), 0700);
    }
}

// The file 0600: made so, empty, when missing (Qt keeps the mode of a file it rewrites), or
// narrowed; a symbolic link in its place is left as it is.
void MakePrivateFile(const QString& file) {
    const int fd = open(QFile::encodeName(file).constData(),
                        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    fchmod(fd, 0600);
    close(fd);
}

// What `to` lacks, taken from `from`; `to` keeps its own values.
void TakeMissing(const QString& from, const QString& to) {
    const QSettings earlier(from, QSettings::IniFormat);
    QSettings now(to, QSettings::IniFormat);
    for (const QString& key : earlier.allKeys())
        if (!now.contains(key))
            now.setValue(key, earlier.value(key));
    now.sync();
}

void MoveEarlierFile(const QString& earlier, const QString& file) {
    const QFileInfo info(earlier);
    if (!info.isFile() || info.isSymLink())
        return;
    if (QFileInfo::exists(file) || !QFile::rename(earlier, file))
        TakeMissing(earlier, file);
    if (QFile::exists(earlier) && !QFile::remove(earlier))
        return;                // it stays, and is read again, harmlessly, the next time
    QDir().rmdir(info.path()); // only when nothing else is left in it
}
} // namespace

QString UseSettingsPlace(const CSettingsName& name, const CSettingsName& earlier) {
    QCoreApplication::setOrganizationName(QString::fromLatin1(name.organisation));
    QCoreApplication::setApplicationName(QString::fromLatin1(name.application));
    const QString file = FileOf(name);
    MakePrivateFolder(QFileInfo(file).path());
    MoveEarlierFile(FileOf(earlier), file);
    MakePrivateFile(file);
    return file;
}
