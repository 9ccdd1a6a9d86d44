// Вид → Шрифт...: every installed fixed-pitch face is offered, each shown in itself with Russian
// letters; the face and the height chosen reach the editor and the terminal at once (their lines,
// columns, caret and margin measured anew) and are kept for the next start; Отмена changes
// nothing and По умолчанию gives back the stand-in face at 20 pixels.
#include "GuiTestSupport.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>

#include "document/CommandIds.h"
#include "editor/CLineNumberMargin.h"
#include "platform/CFixedFontDialog.h"
#include "platform/FixedFont.h"

using namespace guitest;

namespace {
// The face the tests choose: another installed fixed-pitch face with Cyrillic than the default.
QString OtherFace() {
    const QString current = DefaultFixedFont().family;
    for (const QString& family : FixedPitchFamilies())
        if (family != current && CoversCyrillic(family))
            return family;
    return {};
}

// While the dialog shows, `act` is done with it; then it is closed with `button`.
void WithDialog(std::function<void(CFixedFontDialog&)> act, QDialogButtonBox::StandardButton button,
                bool* seen) {
    QTimer::singleShot(0, [=] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<CFixedFontDialog*>(window);
                dialog != nullptr && dialog->isVisible()) {
                *seen = true;
                act(*dialog);
                dialog->findChild<QDialogButtonBox*>()->button(button)->click();
                return;
            }
    });
}
} // namespace

class FontDialogTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ChooseFixedFont(DefaultFixedFont()); }
    void everyFixedPitchFaceIsOfferedInItself();
    void theChoiceReachesTheEditorAndTheTerminal();
    void cancelChangesNothing();
    void defaultsComeBack();
};

void FontDialogTest::everyFixedPitchFaceIsOfferedInItself() {
    CFixedFontDialog dialog(nullptr, ChosenFixedFont());
    QListWidget* list = dialog.GetFamilies();
    QStringList offered;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        const QString family = item->data(Qt::UserRole).toString();
        offered << family;
        QVERIFY(QFontDatabase::isFixedPitch(family));
        QCOMPARE(item->font().family(), family);
        // Russian letters in every entry, so that a face without them shows it.
        QVERIFY(item->text().contains(QString::fromUtf8("Съешь")));
    }
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
            QVERIFY2(offered.contains(family), qPrintable(family));
    QVERIFY(offered.contains(DefaultFixedFont().family));
    QCOMPARE(dialog.GetChoice(), ChosenFixedFont());
}

void FontDialogTest::theChoiceReachesTheEditorAndTheTerminal() {
    const QString face = OtherFace();
    QVERIFY2(!face.isEmpty(), "a second fixed-pitch face with Cyrillic (fonts-liberation2)");
    CRunningApp run;
    CKavroView* editor = run.ActiveEditor();
    SetLines(editor, Utf8Lines({"программа", "конец"}));
    const int lines = editor->GetLineHeight();
    const int margin = editor->GetMargin()->width();
    bool seen = false;
    WithDialog(
        [&](CFixedFontDialog& dialog) {
            dialog.SetChoice({face, 30});
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("sample"))->font().family(), face);
        },
        QDialogButtonBox::Ok, &seen);
    QVERIFY(run.Main().ExecuteCommand(cmd::kChooseFont));
    QVERIFY(seen);
    QCOMPARE(ChosenFixedFont(), (CFixedFontChoice{face, 30}));
    QCOMPARE(editor->GetFont().family(), face);
    QCOMPARE(editor->GetFont().pixelSize(), 30);
    QCOMPARE(editor->GetPaperFont().pixelSize(), 30);
    QVERIFY(editor->GetLineHeight() > lines);
    QCOMPARE(editor->GetCharWidth(), QFontMetrics(editor->GetFont()).horizontalAdvance(u'0'));
    QVERIFY(editor->GetMargin()->width() > margin);
    QCOMPARE(editor->GetTotalSize().height(), 2 * editor->GetLineHeight());
    CTerminalView* terminal = TerminalView(run);
    QCOMPARE(terminal->GetTerminalFont().family(), face);
    QCOMPARE(terminal->GetTerminalFont().pixelSize(), 30);
    QCOMPARE(terminal->GetMetrics().tmHeight, editor->GetLineHeight());
    // Kept: the next start takes it from the settings.
    CRunningApp again({}, true);
    QCOMPARE(again.ActiveEditor()->GetFont().family(), face);
}

void FontDialogTest::cancelChangesNothing() {
    const QString face = OtherFace();
    QVERIFY2(!face.isEmpty(), "a second fixed-pitch face with Cyrillic (fonts-liberation2)");
    CRunningApp run;
    const QFont before = run.ActiveEditor()->GetFont();
    bool seen = false;
    WithDialog(
        [&](CFixedFontDialog& dialog) {
            dialog.SetChoice({face, 40});
        },
        QDialogButtonBox::Cancel, &seen);
    QVERIFY(run.Main().ExecuteCommand(cmd::kChooseFont));
    QVERIFY(seen);
    QCOMPARE(run.ActiveEditor()->GetFont(), before);
    QCOMPARE(ChosenFixedFont(), DefaultFixedFont());
}

void FontDialogTest::defaultsComeBack() {
    ChooseFixedFont({DefaultFixedFont().family, 33});
    CFixedFontDialog dialog(nullptr, ChosenFixedFont());
    QCOMPARE(dialog.GetSize()->value(), 33);
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text().remove(QLatin1Char('&')) == QString::fromUtf8("По умолчанию"))
            button->click();
    QCOMPARE(dialog.GetChoice(), DefaultFixedFont());
}

KAVRO_GUI_TEST_MAIN(FontDialogTest)
#include "FontDialogTest.moc"
