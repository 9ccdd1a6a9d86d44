// The modeless dialogs of finding and of replacing, as users know them: one at a time over the
// main window, acting on the active editor (or the one they were opened for). A miss, a search
// that went round the text and a count of replacements are told in the dialog and the status
// bar, never in a box. The dialog keeps the last search for find next and find previous.
#pragma once

#include <QDialog>
#include <QPointer>
#include <optional>
#include <string>

#include "text/CTextSearch.h"

class CShlView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFindDialog : public QDialog {
public:
    enum class Mode { Find, Replace };

    // Shows the dialog for `editor`, made on first use; a `seed` that is not empty fills the text
    // to find.
    static CFindDialog* Open(CShlView& editor, Mode mode, const std::string& seed);
    // The dialog, while it exists.
    static CFindDialog* Current();
    // The last search again in its direction, or backwards; without one, the find dialog opens.
    static void Repeat(CShlView& editor, bool backwards);

    Mode GetMode() const { return mode; }
    void FindNext();
    void ReplaceOne();
    void ReplaceEverything();

private:
    struct CLastSearch {
        CSearchQuery query;
        bool forward = true;
    };

    explicit CFindDialog(QWidget* parent);
    void SetMode(Mode mode);
    // The query the fields ask for; nothing (with the reason shown) when it cannot be searched.
    bool ReadQuery(CSearchQuery& query, std::string& replacement);
    CShlView* Target() const;
    // Reads the query and runs the search on the target, showing the message it returns.
    template <typename Searching>
    void Search(Searching search);
    // Shows a message here and in the status bar.
    void Tell(const std::string& message);

    Mode mode = Mode::Find;
    QPointer<CShlView> editor;
    QLabel* replaceLabel;
    QLineEdit* findText;
    QLineEdit* replaceText;
    QCheckBox* wholeWord;
    QCheckBox* matchCase;
    QGroupBox* direction;
    QRadioButton* up;
    QRadioButton* down;
    QPushButton* findButton;
    QPushButton* replaceButton;
    QPushButton* replaceAllButton;
    QLabel* message;
    std::optional<CLastSearch> lastSearch;
};
