// The one offer of the texts that IDEs no longer running left: every text in a list, each with
// its path and when it was kept, and a check box to restore it. "Восстановить отмеченные",
// "Восстановить все" or "Не восстанавливать" (also Esc and closing) decide for them all at once.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

class CRecoveryOfferDlg : public QDialog {
public:
    struct COffered {
        std::string title;     // Windows-1251
        std::string path;      // a file-system path; empty for a text never saved
        bool untitled = false; // its path is not taken back (a link, another user's file)
        int64_t writtenAt = 0; // nanoseconds since the epoch
    };

    explicit CRecoveryOfferDlg(const std::vector<COffered>& texts, QWidget* parent = nullptr);

    // After the dialog: for each text, in the order given, whether to restore it.
    std::vector<bool> GetChosen() const;

    QTreeWidget* GetList() const { return list; }
    QLabel* GetTextLabel() const { return text; }
    QPushButton* GetRestoreCheckedButton() const { return restoreChecked; }
    QPushButton* GetRestoreAllButton() const { return restoreAll; }
    QPushButton* GetRestoreNoneButton() const { return restoreNone; }

private:
    void SetAllChecked(bool checked);
    void UpdateButtons();

    QLabel* text;
    QTreeWidget* list;
    QPushButton* restoreChecked;
    QPushButton* restoreAll;
    QPushButton* restoreNone;
};
