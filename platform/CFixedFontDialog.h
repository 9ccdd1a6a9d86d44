// Вид → Шрифт...: the editor's and the terminal's fixed-pitch face and its height. Every
// installed fixed-pitch face is listed, each entry drawn in its own face with Russian letters,
// so that one without them shows it; a sample program shows the choice.
#pragma once

#include <QDialog>
#include <optional>

#include "FixedFont.h"

class QLabel;
class QListWidget;
class QSpinBox;

class CFixedFontDialog : public QDialog {
public:
    CFixedFontDialog(QWidget* owner, const CFixedFontChoice& current);

    CFixedFontChoice GetChoice() const;
    void SetChoice(const CFixedFontChoice& choice);
    QListWidget* GetFamilies() const { return families; }
    QSpinBox* GetSize() const { return size; }

    // Asks the user; nothing when cancelled.
    static std::optional<CFixedFontChoice> Ask(QWidget* owner, const CFixedFontChoice& current);

private:
    void ShowSample();

    QListWidget* families;
    QSpinBox* size;
    QLabel* sample;
};
