#include "CRecoveryKeeper.h"

#include <QFileInfo>

#include "CKavroDoc.h"
#include "CRecoveryOfferDlg.h"
#include "Resources.h"
#include "platform/CDocTemplate.h"
#include "platform/CMDIFrameWnd.h"
#include "platform/CWinApp.h"
#include "platform/MessageBox.h"
#include "platform/QtText.h"

namespace {
const char* const kKeepingOff =
    "Несохранённые тексты программ не будут храниться для восстановления после сбоя: папка "
    "%1 не годится для этого.\n%2"_cp;
const char* const kKeepingOffPane = "Восстановление текстов выключено"_cp;

// A text with a file goes by the file's name, whatever its recovery file says.
std::string FileTitle(const std::string& path) {
    return FromQt(QFileInfo(PathToQt(path)).fileName());
}
} // namespace

CRecoveryKeeper::CRecoveryKeeper(CDocTemplate& programs) : programs(programs) {
    timer.callOnTimeout([this] { Look(Clock::now()); });
}

void CRecoveryKeeper::SayKeepingIsOff(QWidget* owner) const {
    std::string text = kKeepingOff;
    text.replace(text.find("%2"), 2, store.GetError());
    text.replace(text.find("%1"), 2, FromQt(PathToQt(store.GetFolder()))); // in the box's letters
    ShowMessageBox(owner, text, res::kAppTitle, MsgIcon::Warning);
    if (auto* frame = dynamic_cast<CMDIFrameWnd*>(owner))
        frame->SetPaneText(frame->AddStatusPane(kKeepingOffPane), kKeepingOffPane);
}

std::vector<bool>
CRecoveryKeeper::AskWhichToRestore(QWidget* owner,
                                   const std::vector<CRecoveryStore::CLeftText>& left) {
    std::vector<CRecoveryOfferDlg::COffered> offered;
    for (const CRecoveryStore::CLeftText& text : left)
        offered.push_back({text.path.empty() ? text.title : FileTitle(text.path), text.path,
                           !text.path.empty() && !MayRestoreAtPath(text.path), text.writtenAt});
    CRecoveryOfferDlg dialog(offered, owner);
    dialog.exec();
    return dialog.GetChosen();
}

int CRecoveryKeeper::OfferLeftTexts(QWidget* owner) {
    if (!store.IsOpen()) {
        SayKeepingIsOff(owner);
        return 0;
    }
    int restored = 0;
    const std::vector<CRecoveryStore::CLeftText> left = store.TakeOverLeftTexts();
    if (!left.empty()) {
        const std::vector<bool> chosen = AskWhichToRestore(owner, left);
        for (std::size_t i = 0; i < left.size(); ++i)
            if (chosen[i] && Restore(left[i]))
                ++restored;
            else
                store.Remove(left[i].entry);
    }
    keeping = true;
    timer.start(kLookMs);
    return restored;
}

// The left text's entry becomes the restored document's: it holds that text already. A text
// that claims a path it may not take (a link, another user's file) comes back untitled, so no
// save goes there without the user naming it.
bool CRecoveryKeeper::Restore(const CRecoveryStore::CLeftText& left) {
    const std::optional<CRecoveredText> text = store.Read(left.entry);
    if (!text)
        return false;
    auto* doc = dynamic_cast<CKavroDoc*>(programs.OpenDocumentFile(nullptr));
    if (doc == nullptr)
        return false;
    if (!doc->RestoreText(text->bytes, text->format)) {
        programs.GetApp()->CloseDocument(doc);
        return false;
    }
    if (text->path.empty()) {
        doc->SetTitle(text->title);
    } else if (MayRestoreAtPath(text->path)) {
        doc->SetPathName(text->path);
        doc->SetTitle(FileTitle(text->path));
    }
    programs.GetApp()->UpdateFrameTitles(doc);
    CKept& entry = kept[doc];
    entry.entry = left.entry;
    entry.revision = doc->GetSharedText()->GetBuffer().GetRevision();
    return true;
}

void CRecoveryKeeper::Look(Clock::time_point now) {
    for (CDocument* document : programs.GetDocuments()) {
        const auto* doc = dynamic_cast<const CKavroDoc*>(document);
        if (doc == nullptr)
            continue;
        // Saved, undone back to the saved text, or given up with its editors.
        if (!doc->IsModified() || !doc->HasText()) {
            Forget(doc);
            continue;
        }
        auto [at, added] = kept.try_emplace(doc);
        if (added) {
            at->second.entry = store.NewEntry();
            at->second.revision = doc->GetSharedText()->GetBuffer().GetRevision();
            at->second.schedule.Changed(now);
        }
        Keep(*doc, at->second, now);
    }
    // Nothing to keep: the next modification wakes it.
    if (kept.empty())
        timer.stop();
}

void CRecoveryKeeper::Keep(const CKavroDoc& doc, CKept& entry, Clock::time_point now) {
    const uint64_t revision = doc.GetSharedText()->GetBuffer().GetRevision();
    // Any difference counts as a change, so the text itself need not be compared at each look.
    if (revision != entry.revision) {
        entry.revision = revision;
        entry.schedule.Changed(now);
    }
    if (!entry.schedule.IsDue(now))
        return;
    entry.schedule.Done();
    const CRecoveredText text{doc.GetFileBytes(), doc.GetPathName(), doc.GetTitle(),
                              doc.GetSourceFormat()};
    if (store.Write(entry.entry, text))
        entry.schedule.Changed(now); // tried again after a pause, not at every look
}

void CRecoveryKeeper::OnDocumentModified(CDocument& doc) {
    (void)doc;
    if (keeping && !timer.isActive())
        timer.start(kLookMs);
}

void CRecoveryKeeper::OnDocumentClosing(CDocument& doc) {
    Forget(dynamic_cast<const CKavroDoc*>(&doc));
}

// Does nothing for a program without an entry, which is the usual case when Look passes an
// unmodified one. The store is told first, because the entry's name lives in the map element that
// is then erased.
void CRecoveryKeeper::Forget(const CKavroDoc* doc) {
    const auto found = kept.find(doc);
    if (found == kept.end())
        return;
    store.Remove(found->second.entry);
    kept.erase(found);
}
