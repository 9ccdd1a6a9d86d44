/*
 * Finds an installed family that is both fixed-pitch and able to draw Cyrillic, trying the
 * requested face before the fallbacks, then puts it into a copy of the system's fixed font.
 */
#include "FixedFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {
bool Covers(const QString& family) {
    return QFontDatabase::families(QFontDatabase::Cyrillic).contains(family) &&
           QFontDatabase::isFixedPitch(family);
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
