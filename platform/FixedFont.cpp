#include "FixedFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSettings>
#include <QStringList>
#include <algorithm>

#include "LookWatch.h"

namespace {
const QString kFamilyKey = QStringLiteral("Settings/Font");
const QString kSizeKey = QStringLiteral("Settings/FontSize");

bool Covers(const QString& family) {
    return CoversCyrillic(family) && QFontDatabase::isFixedPitch(family);
}

QString ChooseFamily(const QString& face) {
    if (Covers(face))
        return face;
    if (Covers(QStringLiteral("DejaVu Sans Mono")))
        return QStringLiteral("DejaVu Sans Mono");
    // The system font may go by an alias such as "monospace"; QFontInfo gives the family it
    // resolves to, which can be looked up in the database.
    const QString system = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
    if (Covers(system))
        return system;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Cyrillic))
        if (QFontDatabase::isFixedPitch(family))
            return family;
    // No family passed the test: the system's face at least.
    return system;
}
} // namespace

bool CoversCyrillic(const QString& family) {
    return QFontDatabase::families(QFontDatabase::Cyrillic).contains(family);
}

QFont CreateFixedPitchFont(const QString& face, int pixelHeight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamily(ChooseFamily(face));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (pixelHeight > 0)
        font.setPixelSize(pixelHeight);
    // Whole-pixel advances, so that column c starts at c times the character width.
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    return font;
}

CFixedFontChoice DefaultFixedFont() {
    return {ChooseFamily(QStringLiteral("Courier New Cyr")), kDefaultFixedFontPixels};
}

CFixedFontChoice ChosenFixedFont() {
    const QSettings settings;
    const CFixedFontChoice fallback = DefaultFixedFont();
    const QString family = settings.value(kFamilyKey, fallback.family).toString();
    const int size = settings.value(kSizeKey, fallback.pixelSize).toInt();
    return {QFontDatabase::isFixedPitch(family) && QFontDatabase::families().contains(family)
                ? family
                : fallback.family,
            std::clamp(size, kLeastFixedFontPixels, kMostFixedFontPixels)};
}

void ChooseFixedFont(const CFixedFontChoice& choice) {
    QSettings settings;
    settings.setValue(kFamilyKey, choice.family);
    settings.setValue(kSizeKey, choice.pixelSize);
    TellLookChanged();
}

QFont FixedFontOf(const QString& family, int pixelSize) {
    QFont font = CreateFixedPitchFont(family, pixelSize);
    // A face chosen without Cyrillic is still the one asked for: the letters come from another.
    if (QFontDatabase::families().contains(family))
        font.setFamily(family);
    return font;
}

QStringList FixedPitchFamilies() {
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
            families << family;
    return families;
}
