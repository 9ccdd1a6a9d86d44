// Where the settings live: kavro/kavro.conf in the XDG place, private to its user, system-wide
// defaults behind it, and an earlier version's file moved there with nothing lost.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/SettingsPlace.h"

namespace {
constexpr CSettingsName kName{"kavro", "kavro"};
constexpr CSettingsName kEarlier{"Local AppWizard-Generated Applications", "Kavro"};

// The folders the process's settings live in: set before Qt starts, which reads them once.
QTemporaryDir& Home() {
    static QTemporaryDir home;
    return home;
}
QTemporaryDir& System() {
    static QTemporaryDir system;
    return system;
}

QString HomeFile(const QString& relative) {
    return Home().filePath(relative);
}

int Mode(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

const QString kFile = QStringLiteral("kavro/kavro.conf");
const QString kEarlierFile = QStringLiteral("Local AppWizard-Generated Applications/Kavro.conf");
} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        QDir(HomeFile(QStringLiteral("kavro"))).removeRecursively();
        QDir(HomeFile(QStringLiteral("Local AppWizard-Generated Applications")))
            .removeRecursively();
    }
    void theFileIsInTheXdgPlaceAndPrivate();
    void aFileThatIsThereIsMadePrivate();
    void anEarlierFileIsMovedWhole();
    void anEarlierFileFillsInWhatTheFileLacks();
    void aSymbolicLinkIsNotFollowed();
    void systemWideDefaultsAreReadBehindTheUsersOwn();
};

void SettingsTest::theFileIsInTheXdgPlaceAndPrivate() {
    const QString file = UseSettingsPlace(kName, kEarlier);
    QCOMPARE(file, HomeFile(kFile));
    QCOMPARE(QSettings().fileName(), file);
    QSettings().setValue(QStringLiteral("Settings/TerminalShown"), true);
    QCOMPARE(Mode(file), 0600);
    QCOMPARE(Mode(HomeFile(QStringLiteral("kavro"))), 0700);
    QVERIFY(QSettings().value(QStringLiteral("Settings/TerminalShown")).toBool());
}

void SettingsTest::aFileThatIsThereIsMadePrivate() {
    QVERIFY(Write(HomeFile(kFile), "[Settings]\nLineNumbers=false\n"));
    chmod(QFile::encodeName(HomeFile(kFile)).constData(), 0644);
    chmod(QFile::encodeName(HomeFile(QStringLiteral("kavro"))).constData(), 0755);
    UseSettingsPlace(kName, kEarlier);
    QCOMPARE(Mode(HomeFile(kFile)), 0600);
    QCOMPARE(Mode(HomeFile(QStringLiteral("kavro"))), 0700);
    QCOMPARE(QSettings().value(QStringLiteral("Settings/LineNumbers")).toBool(), false);
}

// The earlier file becomes the file: every key and value, and it goes, its folder with it.
void SettingsTest::anEarlierFileIsMovedWhole() {
    const QByteArray earlier =
        "[Recent%20File%20List]\nFile1=/home/u/a.kvr\nFile2=/home/u/b.kvr\n\n"
        "[Settings]\nTerminalShown=true\nLineNumbers=false\n";
    QVERIFY(Write(HomeFile(kEarlierFile), earlier));
    chmod(QFile::encodeName(HomeFile(kEarlierFile)).constData(), 0644);
    UseSettingsPlace(kName, kEarlier);
    QVERIFY(!QFile::exists(HomeFile(kEarlierFile)));
    QVERIFY(!QFile::exists(HomeFile(QStringLiteral("Local AppWizard-Generated Applications"))));
    QFile moved(HomeFile(kFile));
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), earlier);
    QCOMPARE(Mode(HomeFile(kFile)), 0600);
    const QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Recent File List/File2")).toString(),
             QStringLiteral("/home/u/b.kvr"));
    QVERIFY(settings.value(QStringLiteral("Settings/TerminalShown")).toBool());
    // Read once: the next start finds nothing to move.
    UseSettingsPlace(kName, kEarlier);
    QCOMPARE(QSettings().value(QStringLiteral("Recent File List/File1")).toString(),
             QStringLiteral("/home/u/a.kvr"));
}

// Both are there (an earlier version ran after this one): the file keeps its own values and
// takes the others; a folder that holds more than the earlier file stays.
void SettingsTest::anEarlierFileFillsInWhatTheFileLacks() {
    QVERIFY(Write(HomeFile(kFile), "[Settings]\nLineNumbers=true\n"));
    QVERIFY(
        Write(HomeFile(kEarlierFile),
              "[Recent%20File%20List]\nFile1=/home/u/c.kvr\n\n[Settings]\nLineNumbers=false\n"));
    const QString other =
        HomeFile(QStringLiteral("Local AppWizard-Generated Applications/Other.conf"));
    QVERIFY(Write(other, "[General]\nx=1\n"));
    UseSettingsPlace(kName, kEarlier);
    QVERIFY(!QFile::exists(HomeFile(kEarlierFile)));
    QVERIFY(QFile::exists(other));
    const QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Settings/LineNumbers")).toBool(), true);
    QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(),
             QStringLiteral("/home/u/c.kvr"));
    QCOMPARE(Mode(HomeFile(kFile)), 0600);
}

// A link where the file would be is never written through nor narrowed.
void SettingsTest::aSymbolicLinkIsNotFollowed() {
    const QString target = HomeFile(QStringLiteral("elsewhere.conf"));
    QVERIFY(Write(target, "[Settings]\nLineNumbers=false\n"));
    chmod(QFile::encodeName(target).constData(), 0644);
    QDir().mkpath(HomeFile(QStringLiteral("kavro")));
    QVERIFY(QFile::link(target, HomeFile(kFile)));
    UseSettingsPlace(kName, kEarlier);
    QCOMPARE(Mode(target), 0644);
    QVERIFY(QFileInfo(HomeFile(kFile)).isSymLink());
    QFile::remove(target);
}

// The defaults an administrator put in XDG_CONFIG_DIRS/kavro/kavro.conf stand behind the user's
// own file: a value the user set wins, one the user never set comes from there.
void SettingsTest::systemWideDefaultsAreReadBehindTheUsersOwn() {
    QVERIFY(Write(System().filePath(kFile), "[Settings]\nLineNumbers=false\nTerminalShown=true\n"));
    QVERIFY(Write(HomeFile(kFile), "[Settings]\nTerminalShown=false\n"));
    UseSettingsPlace(kName, kEarlier);
    const QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("Settings/LineNumbers"), true).toBool(), false);
    QCOMPARE(settings.value(QStringLiteral("Settings/TerminalShown")).toBool(), false);
    QVERIFY(QFile::remove(System().filePath(kFile)));
}

int main(int argc, char** argv) {
    // Qt reads the folders once, at the first use of the settings.
    setenv("XDG_CONFIG_HOME", QFile::encodeName(Home().path()).constData(), 1);
    setenv("XDG_CONFIG_DIRS", QFile::encodeName(System().path()).constData(), 1);
    QCoreApplication qt(argc, argv);
    SettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SettingsTest.moc"
