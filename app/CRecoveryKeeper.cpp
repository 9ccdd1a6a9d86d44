#include "CRecoveryKeeper.h"

#include <iostream>

#include "CKavroDoc.h"
#include "Resources.h"
#include "platform/CDocTemplate.h"
#include "platform/CWinApp.h"
#include "platform/MessageBox.h"
#include "platform/QtText.h"

CRecoveryKeeper::CRecoveryKeeper(CDocTemplate& programs) : programs(programs) {
    if (!store.IsOpen())
        std::cerr << "kavro: " << cp1251::ToUtf8("тексты не сохраняются для восстановления: "_cp)
                  << store.GetFolder() << ": " << cp1251::ToUtf8(store.GetError()) << '\n';
    timer.callOnTimeout([this] { Look(Clock::now()); });
}

std::string CRecoveryKeeper::OfferText(const CRecoveredText& text) {
    std::string offer = "Восстановить несохранённый текст «"_cp + text.title + "»?"_cp;
    if (!text.path.empty())
        offer.append("\n").append(FromQt(PathToQt(text.path))); // in the box's letters
    return offer;
}

int CRecoveryKeeper::OfferLeftTexts(QWidget* owner) {
    int restored = 0;
    for (const CRecoveryStore::CLeftText& left : store.TakeOverLeftTexts()) {
        const MsgResult answer = ShowMessageBox(owner, OfferText(left.text), res::kAppTitle,
                                                MsgIcon::Question, MsgButtons::YesNo);
        if (answer == MsgResult::Yes && Restore(left))
            ++restored;
        else
            store.Remove(left.entry);
    }
    keeping = true;
    timer.start(kLookMs);
    return restored;
}

// The left text's entry becomes the restored document's: it holds that text already.
bool CRecoveryKeeper::Restore(const CRecoveryStore::CLeftText& left) {
    auto* doc = dynamic_cast<CKavroDoc*>(programs.OpenDocumentFile(nullptr));
    if (doc == nullptr)
        return false;
    if (!doc->RestoreText(left.text.bytes, left.text.format)) {
        programs.GetApp()->CloseDocument(doc);
        return false;
    }
    doc->SetPathName(left.text.path);
    doc->SetTitle(left.text.title);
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

void CRecoveryKeeper::Forget(const CKavroDoc* doc) {
    const auto found = kept.find(doc);
    if (found == kept.end())
        return;
    store.Remove(found->second.entry);
    kept.erase(found);
}
