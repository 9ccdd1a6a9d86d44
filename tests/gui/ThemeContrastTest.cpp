// The themes, measured on the grabbed pixels of a running IDE: in Тёмное and Светлое every token,
// the selection, the paused line, the line numbers, the breakpoints, the terminal and the rows of
// the debugging windows stand out at 5:1 at least (the guidelines ask 4.5), with high contrast at
// 7:1; in every theme the toolbar's and the windows' pictures stand out from the toolbar at 3:1,
// and a checked menu item shows a tick that an unchecked one has not. The theme is kept for the
// next start, and Системное gives back the desktop's palette.
#include "ContrastProbe.h"

#include "platform/ReadableColour.h"
#include "platform/Theme.h"

using namespace guitest;

namespace {
double LeastText(Theme theme) {
    switch (theme) {
    case Theme::System: return 0; // the designed colours, as they always were
    case Theme::Light:
    case Theme::Dark: return 5.0;
    case Theme::HighContrast: return 7.0;
    }
    return 0;
}

constexpr double kLeastPicture = 3.0;

QString Describe(const probe::CMeasure& m) {
    return QStringLiteral("%1: %2 on %3, %4:1")
        .arg(QString::fromStdString(m.what), m.ink.ink.name(), m.ink.background.name())
        .arg(m.ink.contrast, 0, 'f', 2);
}
} // namespace

class ThemeContrastTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { UseTheme(Theme::System); }
    void everythingStandsOut_data();
    void everythingStandsOut();
    void theThemeIsKeptAndTheDesktopsComesBack();
    void theMenuChecksTheThemeInForce();
};

void ThemeContrastTest::everythingStandsOut_data() {
    QTest::addColumn<int>("theme");
    for (const Theme theme : kThemes)
        QTest::newRow(ThemeSettingName(theme)) << int(theme);
}

void ThemeContrastTest::everythingStandsOut() {
    QFETCH(int, theme);
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kThemeSystem + theme));
    QCOMPARE(int(CurrentTheme()), theme);
    Idle();
    const std::vector<probe::CMeasure> measured = probe::MeasureAll(run);
    QVERIFY(measured.size() > 20);
    bool ok = true;
    for (const probe::CMeasure& m : measured) {
        const double least = m.kind == probe::Kind::Text ? LeastText(Theme(theme)) : kLeastPicture;
        qInfo().noquote() << Describe(m);
        if (m.ink.contrast < least) {
            qWarning().noquote() << "below" << least << ":" << Describe(m);
            ok = false;
        }
    }
    QVERIFY(ok);
}

void ThemeContrastTest::theThemeIsKeptAndTheDesktopsComesBack() {
    const QPalette desktop = QApplication::palette();
    {
        CRunningApp run;
        QVERIFY(run.Main().ExecuteCommand(cmd::kThemeHighContrast));
        QCOMPARE(QApplication::palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(QSettings().value(QStringLiteral("Settings/Theme")).toString(),
                 QStringLiteral("high-contrast"));
    }
    UseTheme(Theme::System);
    QCOMPARE(QApplication::palette().color(QPalette::Base), desktop.color(QPalette::Base));
    QSettings().setValue(QStringLiteral("Settings/Theme"), QStringLiteral("dark"));
    CRunningApp again({}, true);
    QCOMPARE(CurrentTheme(), Theme::Dark);
    QVERIFY(IsDark(again.ActiveEditor()->palette().color(QPalette::Base)));
    QVERIFY(again.Main().ExecuteCommand(cmd::kThemeSystem));
    QCOMPARE(QApplication::palette().color(QPalette::Base), desktop.color(QPalette::Base));
}

void ThemeContrastTest::theMenuChecksTheThemeInForce() {
    CRunningApp run;
    QVERIFY(run.Main().ExecuteCommand(cmd::kThemeLight));
    for (const Theme theme : kThemes)
        QCOMPARE(run.Main().QueryCommand(cmd::kThemeSystem + int(theme)).checked,
                 theme == Theme::Light);
}

KAVRO_GUI_TEST_MAIN(ThemeContrastTest)
#include "ThemeContrastTest.moc"
