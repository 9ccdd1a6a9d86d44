// A classroom's defaults: the zoom, the font, the theme and whether the terminal shows at start,
// read from the system-wide settings file (kavro/kavro.conf under XDG_CONFIG_DIRS) when the
// user's own file does not say; what the user chooses then is the user's.
#include "GuiTestSupport.h"

#include "document/CommandIds.h"
#include "platform/CZoom.h"
#include "platform/FixedFont.h"
#include "platform/Theme.h"

using namespace guitest;

namespace {
QTemporaryDir& SystemFolder() {
    static QTemporaryDir folder;
    return folder;
}

// The face the classroom names: a second installed fixed-pitch face with Cyrillic.
QString ClassroomFace() {
    for (const QString& family : FixedPitchFamilies())
        if (family != DefaultFixedFont().family && CoversCyrillic(family))
            return family;
    return DefaultFixedFont().family;
}

// Written before Qt starts, which reads XDG_CONFIG_DIRS once.
void WriteClassroomDefaults() {
    QDir().mkpath(SystemFolder().filePath(QStringLiteral("kavro")));
    setenv("XDG_CONFIG_DIRS", SystemFolder().path().toLocal8Bit().constData(), 1);
}
} // namespace

class ClassroomDefaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QFile file(SystemFolder().filePath(QStringLiteral("kavro/kavro.conf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Settings]\nZoom=150\nTheme=high-contrast\nFont=%1\n"
                                  "FontSize=24\nTerminalShown=true\n")
                       .arg(ClassroomFace())
                       .toUtf8());
    }
    void cleanup() {
        UseTheme(Theme::System);
        QSettings().remove(QStringLiteral("Settings"));
    }
    void theDefaultsShapeTheFirstStart();
    void theUsersChoiceIsTheUsers();
};

void ClassroomDefaultsTest::theDefaultsShapeTheFirstStart() {
    CRunningApp run;
    QCOMPARE(CZoom::Percent(ZoomPane::Editor), 150);
    QCOMPARE(CZoom::Percent(ZoomPane::Terminal), 150);
    QCOMPARE(CurrentTheme(), Theme::HighContrast);
    QCOMPARE(run.ActiveEditor()->GetFont().family(), ClassroomFace());
    QCOMPARE(run.ActiveEditor()->GetFont().pixelSize(), 36);
    QCOMPARE(run.ActiveEditor()->GetPaperFont().pixelSize(), 24);
    QVERIFY(!run.Main().GetTerminalFrame()->isHidden());
    // The editor keeps the keys.
    QCOMPARE(run.Main().GetActiveView(), static_cast<CScrollView*>(run.ActiveEditor()));
}

void ClassroomDefaultsTest::theUsersChoiceIsTheUsers() {
    {
        CRunningApp run;
        QVERIFY(run.Main().ExecuteCommand(cmd::kZoomNormal));
        QVERIFY(run.Main().ExecuteCommand(cmd::kThemeLight));
    }
    CRunningApp again({}, true);
    QCOMPARE(CZoom::Percent(ZoomPane::Editor), 100);
    QCOMPARE(CurrentTheme(), Theme::Light);
    // What the user did not choose still comes from the classroom.
    QCOMPARE(again.ActiveEditor()->GetFont().family(), ClassroomFace());
}

int main(int argc, char** argv) {
    WriteClassroomDefaults();
    guitest::PrepareEnvironment();
    QApplication qt(argc, argv);
    QApplication::setCursorFlashTime(0);
    ClassroomDefaultsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ClassroomDefaultsTest.moc"
