// Nothing typed is lost when the IDE dies: the text of every modified program is kept in the
// recovery store (document/CRecoveryStore.h) on the schedule of document/CRecoverySchedule.h,
// and goes once the program is saved, back to its saved text, or closed. At start-up the texts
// that IDEs no longer running left are offered back, all in one dialog (CRecoveryOfferDlg.h).
// When the store cannot keep anything (its folder is another user's, say), the user is told once,
// in a box, and the status bar says so while the IDE runs. The keeper listens to every program
// document: it is told when one is modified and when one closes, and looks at the programs only
// while it has something to keep.
#pragma once

#include <QTimer>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/CDocument.h"
#include "document/CRecoverySchedule.h"
#include "document/CRecoveryStore.h"

class CDocTemplate;
class CKavroDoc;
class QWidget;

class CRecoveryKeeper : public CDocumentListener {
public:
    using Clock = CRecoverySchedule::Clock;
    // How often the programs are looked at: well below the schedule's pause.
    static constexpr int kLookMs = 100;

    // `programs` makes the program documents; the store is in the user's state folder.
    explicit CRecoveryKeeper(CDocTemplate& programs);

    // Asks which of the texts left by IDEs no longer running to restore: a restored one opens as
    // a program with its file's path and title (none when the path is a link or another user's
    // file), modified, so that the user saves it deliberately; a refused one goes. Then the
    // keeping begins. Returns how many opened.
    int OfferLeftTexts(QWidget* owner);
    // Writes the texts that are due and removes those no longer needed; the timer calls it.
    void Look(Clock::time_point now);
    // The document goes, and its text with it.
    void Forget(const CKavroDoc* doc);
    // A program was modified: the looking goes on (once the keeping has begun) until its text is
    // kept and gone again.
    void OnDocumentModified(CDocument& doc) override;
    void OnDocumentClosing(CDocument& doc) override;

    const CRecoveryStore& GetStore() const { return store; }

private:
    struct CKept {
        std::string entry;
        CRecoverySchedule schedule;
        uint64_t revision = 0;
    };

    // The one box, and the status bar's pane, that say nothing will be kept.
    void SayKeepingIsOff(QWidget* owner) const;
    // For each left text, whether the user chose to restore it.
    static std::vector<bool> AskWhichToRestore(QWidget* owner,
                                               const std::vector<CRecoveryStore::CLeftText>& left);
    bool Restore(const CRecoveryStore::CLeftText& left);
    void Keep(const CKavroDoc& doc, CKept& kept, Clock::time_point now);

    CDocTemplate& programs;
    CRecoveryStore store;
    std::map<const CKavroDoc*, CKept> kept;
    QTimer timer;
    bool keeping = false; // since the left texts were offered
};
