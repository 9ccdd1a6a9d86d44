#include "CShlView.h"

#include <QApplication>
#include <QSettings>
#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

#include "CFindDialog.h"
#include "CGoToLineDialog.h"
#include "CLineNumberMargin.h"
#include "EditorWindows.h"
#include "document/CArchive.h"
#include "document/CCommandTable.h"
#include "document/CDocument.h"
#include "document/CTextOwner.h"
#include "document/CommandIds.h"
#include "platform/CClipboard.h"
#include "platform/CMDIChildWnd.h"
#include "platform/QtText.h"

namespace {
// The keys handled on key down, and what each does without Ctrl and with it.
struct CKeyAction {
    int key;
    EditKey plain;
    EditKey withCtrl;
};

constexpr CKeyAction kKeyActions[] = {
    {Qt::Key_PageUp, EditKey::PageUp, EditKey::PageUp},
    {Qt::Key_PageDown, EditKey::PageDown, EditKey::PageDown},
    {Qt::Key_End, EditKey::LineEnd, EditKey::TextEnd},
    {Qt::Key_Home, EditKey::LineStart, EditKey::TextStart},
    {Qt::Key_Left, EditKey::Left, EditKey::WordLeft},
    {Qt::Key_Right, EditKey::Right, EditKey::WordRight},
    {Qt::Key_Up, EditKey::Up, EditKey::Up},
    {Qt::Key_Down, EditKey::Down, EditKey::Down},
    {Qt::Key_Delete, EditKey::Delete, EditKey::Delete},
};

// The typed control characters that are keys of the model; every other code is inserted.
struct CCharAction {
    int code;
    EditKey key;
};

constexpr CCharAction kCharActions[] = {
    {8, EditKey::Backspace},
    {9, EditKey::Tab},
    {13, EditKey::Enter},
};

const QString kLineNumbersSetting = QStringLiteral("Settings/LineNumbers");
constexpr int kCaretWidth = 2; // at a zoom of 100 %

// Every editor, to show or hide their margins together.
std::vector<CShlView*>& Editors() {
    // Holds plain pointers that own nothing: each view enters itself in its constructor and must
    // leave in its destructor, or ShowLineNumbers would call a view that is gone.
    static std::vector<CShlView*> editors;
    return editors;
}

// Read from the settings when first asked.
std::optional<bool>& LineNumbersChoice() {
    // Empty means not asked yet, which a plain bool could not tell from a stored false.
    static std::optional<bool> choice;
    return choice;
}
} // namespace

// The margin receives a view that is still being built. That works because its constructor only
// keeps the reference and takes the view as parent, asking it nothing.
CShlView::CShlView() : margin(new CLineNumberMargin(*this)) {
    SetEraseBackground(false);
    // A text of its own from the start gives the view a model before any document is attached.
    UseText(std::make_shared<CTextDocument>());
    Editors().push_back(this);
}

CShlView::~CShlView() {
    std::erase(Editors(), this);
}

// --- set-up and serialisation ----------------------------------------------------------------

void CShlView::UseText(std::shared_ptr<CTextDocument> shared) {
    model.reset(); // it follows the old text until it goes
    text = std::move(shared);
    model = std::make_unique<CEditModel>(*text);
    // Each new model starts without the hook, so it is set again whenever the text is exchanged.
    model->SetOuterChangeHook([this](const CEditChange& change) { ShowOuterChange(change); });
}

void CShlView::OnInitialUpdate() {
    if (const auto* owner = dynamic_cast<const CTextOwner*>(GetDocument()))
        if (std::shared_ptr<CTextDocument> shared = owner->GetSharedText(); shared != text)
            UseText(std::move(shared));
    CScrollView::OnInitialUpdate();
    viewport()->setCursor(Qt::IBeamCursor);
    renderer.SetUp(GetZoomPercent());
    model->Reset();
    UpdateScrollSizes();
    UpdateCaretPos();
}

void CShlView::OnUpdate(CView* sender, long hint) {
    CScrollView::OnUpdate(sender, hint);
    margin->update();
}

// --- the margin ------------------------------------------------------------------------------

bool CShlView::AreLineNumbersShown() {
    // Bound by reference so that the answer is kept: the settings are read at most once, and
    // numbers are shown when nothing is stored.
    std::optional<bool>& choice = LineNumbersChoice();
    if (!choice)
        choice = QSettings().value(kLineNumbersSetting, true).toBool();
    return *choice;
}

void CShlView::ShowLineNumbers(bool shown) {
    // Set before the loop, because LayOutMargin asks AreLineNumbersShown for it.
    LineNumbersChoice() = shown;
    QSettings().setValue(kLineNumbersSetting, shown);
    for (CShlView* editor : Editors())
        editor->LayOutMargin();
}

void CShlView::LayOutMargin() {
    const bool shown = AreLineNumbersShown();
    const int width = shown ? margin->WidthFor(text->GetBuffer().GetLineCount()) : 0;
    // New margins resize the viewport, which can lead through resizeEvent back to this method; the
    // comparison ends that round once the width fits.
    if (viewportMargins().left() != width)
        setViewportMargins(width, 0, 0, 0);
    // Read only after the margins are set, since they move the viewport. The numbers take the
    // `width` pixels to its left.
    const QRect area = viewport()->geometry();
    margin->setGeometry(area.left() - width, area.top(), width, area.height());
    margin->setVisible(shown);
}

void CShlView::resizeEvent(QResizeEvent* event) {
    CScrollView::resizeEvent(event);
    LayOutMargin();
}

void CShlView::scrollContentsBy(int dx, int dy) {
    CScrollView::scrollContentsBy(dx, dy);
    // The margin does not move sideways with the text, so only a vertical scroll needs a repaint.
    if (dy != 0)
        margin->update();
}

void CShlView::OnLookChanged() {
    renderer.SetUp(GetZoomPercent());
    if (HasCaret()) {
        const bool shown = IsCaretShown();
        DestroyCaret();
        CreateSolidCaret(Zoomed(kCaretWidth), GetLineHeight());
        if (shown)
            ShowCaret();
    }
    UpdateScrollSizes();
    ScrollToCaret();
    UpdateCaretPos();
    Invalidate();
    margin->update();
}

void CShlView::OnViewLineNumbers() {
    ShowLineNumbers(!AreLineNumbersShown());
}

void CShlView::OnUpdateViewLineNumbers(CCmdUI& ui) const {
    ui.SetCheck(AreLineNumbersShown());
}

// A text read puts the caret and the anchor at its start, in every view of it.
void CShlView::Serialize(CArchive& archive) {
    // Loading fills the text object already in use rather than making another, so the model and
    // the other views stay attached to it.
    if (archive.IsLoading())
        text->ReadFrom(archive.Input());
    else
        text->WriteTo(archive.Output());
}

// --- caret and scrolling ---------------------------------------------------------------------

void CShlView::MoveCaret(int line, int column, bool extend) {
    ShowChange(model->MoveCaret({line, column}, extend));
}

void CShlView::ScrollToCaret() {
    const int lh = GetLineHeight();
    const int cw = GetCharWidth();
    // Without measured cells the caret has no place in pixels to scroll to.
    if (lh <= 0 || cw <= 0)
        return;
    const TextPos caret = model->GetCaret();
    QPoint scroll = GetScrollPosition();
    const QRect client = GetClientRect();
    const int top = caret.line * lh;
    if (top < scroll.y())
        scroll.setY(top);
    if (top + lh > scroll.y() + client.height())
        scroll.setY(top + lh - client.height());
    const int left = caret.column * cw;
    if (left < scroll.x())
        scroll.setX(left);
    if (left + cw > scroll.x() + client.width())
        scroll.setX(left + cw - client.width());
    if (scroll != GetScrollPosition())
        ScrollToPosition(scroll);
}

QRect CShlView::CellRect(TextPos pos) const {
    const QPoint scroll = GetScrollPosition();
    return QRect(pos.column * GetCharWidth() - scroll.x(), pos.line * GetLineHeight() - scroll.y(),
                 GetCharWidth(), GetLineHeight());
}

void CShlView::ScrollLineIntoView(int line) {
    const int lh = GetLineHeight();
    if (lh <= 0 || line < 0)
        return;
    QPoint scroll = GetScrollPosition();
    const int height = GetClientRect().height();
    if (line * lh < scroll.y())
        scroll.setY(line * lh);
    else if ((line + 1) * lh > scroll.y() + height)
        scroll.setY((line + 1) * lh - height);
    if (scroll != GetScrollPosition())
        ScrollToPosition(scroll);
    UpdateCaretPos();
}

void CShlView::ShowLine(int line) {
    const int lh = GetLineHeight();
    if (lh <= 0 || line < 0 || line >= text->GetBuffer().GetLineCount())
        return;
    const int top = line * lh;
    const int height = GetClientRect().height();
    QPoint scroll = GetScrollPosition();
    if (top >= scroll.y() && top + lh <= scroll.y() + height)
        return;
    scroll.setY(std::max(0, top - std::max(0, height - lh) / 2));
    ScrollToPosition(scroll);
    UpdateCaretPos();
}

void CShlView::UpdateCaretPos() {
    if (!hasFocus())
        return;
    SetCaretPos(CellRect(model->GetCaret()).topLeft());
}

void CShlView::UpdateScrollSizes() {
    LayOutMargin(); // the numbers may have gained a digit, and the text's area changed
    const int lh = std::max(1, GetLineHeight());
    const int cw = std::max(1, GetCharWidth());
    const CLineBuffer& buffer = text->GetBuffer();
    // The buffer keeps the longest line's length as the text changes; the widths stay within
    // what a scroll bar can count.
    const int64_t width = (int64_t{buffer.GetLongestLineLength()} + 1) * cw;
    const int64_t height = int64_t{buffer.GetLineCount()} * lh;
    const QRect client = GetClientRect();
    SetScrollSizes(
        QSize(int(std::min<int64_t>(width, INT_MAX)), int(std::min<int64_t>(height, INT_MAX))),
        QSize(std::max(cw, client.width() / cw * cw), std::max(lh, client.height() / lh * lh)),
        QSize(cw, lh));
}

void CShlView::OnSetFocus() {
    CreateSolidCaret(Zoomed(kCaretWidth), GetLineHeight());
    UpdateCaretPos();
    ShowCaret();
}

void CShlView::OnKillFocus() {
    HideCaret();
    DestroyCaret();
}

// --- showing what changed --------------------------------------------------------------------

void CShlView::ShowChange(const CEditChange& change) {
    if (change.edited) {
        AfterEdit(change);
    } else {
        if (change.caretMoved)
            ScrollToCaret();
        if (change.selectionChanged)
            InvalidateLines(change.firstLine, change.lastLine);
        if (change.caretMoved)
            UpdateCaretPos();
    }
    TellScreenReader(change);
}

void CShlView::TellScreenReader(const CEditChange& change) {
    if (change.textChanged)
        accessible::TextChanged(this, change.firstLine, change.lastLine, change.linesMoved);
    if (change.selectionChanged)
        accessible::SelectionChanged(this);
    if (change.caretMoved)
        accessible::CaretMoved(this);
}

void CShlView::AfterEdit(const CEditChange& change) {
    UpdateScrollSizes();
    // The sizes grew after the caret moved: keep it in sight now that it can be scrolled to.
    ScrollToCaret();
    UpdateCaretPos();
    MarkModified();
    // Lines may come or go without changing the number of digits; the margin's layout then stays
    // the same and would cause no repaint.
    if (change.linesMoved)
        margin->update();
    // A change of the text may change the colouring of any line, those above it included.
    if (change.textChanged)
        Invalidate();
    else if (change.selectionChanged)
        InvalidateLines(change.firstLine, change.lastLine);
}

void CShlView::ShowOuterChange(const CEditChange& change) {
    UpdateScrollSizes();
    Invalidate();
    if (change.linesMoved)
        margin->update();
    if (change.caretMoved)
        UpdateCaretPos();
    TellScreenReader(change);
}

void CShlView::InvalidateLines(int first, int last) {
    const int lh = std::max(1, GetLineHeight());
    const int top = GetScrollPosition().y();
    const QRect client = GetClientRect();
    // Only the lines in sight: a selection may reach far beyond the window.
    first = std::max(first, top / lh);
    last = std::min(last, (top + client.height()) / lh);
    // The range is empty when all the changed lines lie above or below the window.
    if (first <= last)
        InvalidateRect(QRect(0, first * lh - top, client.width(), (last - first + 1) * lh));
}

// The text knows whether it differs from the one saved: undoing may take it back there.
void CShlView::MarkModified() {
    if (CDocument* doc = GetDocument())
        doc->SetModifiedFlag(text->IsModified());
}

// --- keys ------------------------------------------------------------------------------------

void CShlView::DeleteSelection() {
    const CEditChange change = model->DeleteSelection();
    Invalidate();
    if (change.caretMoved) {
        ScrollToCaret();
        UpdateCaretPos();
    }
    TellScreenReader(change);
}

bool CShlView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const auto* action = std::ranges::find(kKeyActions, key, &CKeyAction::key);
    // False leaves the key to the caller; typed characters arrive separately through OnChar.
    if (action == std::end(kKeyActions))
        return false;
    const bool ctrl = modifiers & Qt::ControlModifier;
    // Only whole lines count towards a page: 205 pixels with lines of 20 make 10.
    const int pageLines = GetClientRect().height() / std::max(1, GetLineHeight());
    ShowChange(model->Press(ctrl ? action->withCtrl : action->plain, modifiers & Qt::ShiftModifier,
                            pageLines));
    return true;
}

void CShlView::OnChar(int code) {
    const auto* action = std::ranges::find(kCharActions, code, &CCharAction::code);
    // The code is narrowed to a single byte, so it has to be in the text's one-byte encoding
    // already when it gets here.
    ShowChange(action != std::end(kCharActions) ? model->Press(action->key)
                                                : model->Type(static_cast<char>(code)));
}

// --- mouse -----------------------------------------------------------------------------------

TextPos CShlView::PointToPos(QPoint point) const {
    // Adding the scroll position turns a point of the window into one of the text. With characters
    // 8 wide and no scroll, x = 11 gives column 1 and x = 12 gives column 2. The result is not cut
    // to the text, so the model may receive a line past the end.
    const QPoint scroll = GetScrollPosition();
    const int lh = std::max(1, GetLineHeight());
    const int cw = std::max(1, GetCharWidth());
    // Half a character: a click goes to the nearest boundary between two characters.
    return {(point.y() + scroll.y()) / lh, (point.x() + scroll.x() + cw / 2) / cw};
}

// Finds the character under the point rather than the nearest boundary, as selecting a word or a
// line needs: with characters 8 wide, x = 12 is column 1 here and 2 in PointToPos. A point left of
// the text counts as column 0.
TextPos CShlView::PointToCell(QPoint point) const {
    const QPoint scroll = GetScrollPosition();
    const int lh = std::max(1, GetLineHeight());
    const int cw = std::max(1, GetCharWidth());
    return {(point.y() + scroll.y()) / lh, std::max(0, point.x() + scroll.x()) / cw};
}

// A third click is a press soon after a double click and close to it, by the system's own limits
// of time and distance. The timer is invalid before the first double click and after a third click
// has used it up.
bool CShlView::IsThirdClick(QPoint point) const {
    return doubleClicked.isValid() &&
           doubleClicked.elapsed() < QApplication::doubleClickInterval() &&
           (point - doubleClickPoint).manhattanLength() <= QApplication::startDragDistance();
}

void CShlView::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) {
    (void)modifiers;
    // Keeps the mouse moves coming when a drag leaves the window, until OnLButtonUp releases it.
    SetCapture();
    if (IsThirdClick(point)) {
        // Used up here, so that one double click leads to at most one selection of a line.
        doubleClicked.invalidate();
        // Only the line matters, so the column of the cell is dropped.
        ShowChange(model->SelectLine(PointToCell(point).line));
        return;
    }
    ShowChange(model->MoveCaret(PointToPos(point), false));
}

void CShlView::OnLButtonDblClk(Qt::KeyboardModifiers modifiers, QPoint point) {
    (void)modifiers;
    SetCapture();
    doubleClicked.start();
    doubleClickPoint = point;
    ShowChange(model->SelectWord(PointToCell(point)));
}

void CShlView::OnMouseMove(Qt::MouseButtons buttons, QPoint point) {
    if (!(buttons & Qt::LeftButton))
        return;
    // Extending keeps the anchor where it was and moves only the caret, so a drag selects.
    ShowChange(model->MoveCaret(PointToPos(point), true));
}

void CShlView::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) {
    (void)modifiers, (void)point;
    ReleaseCapture();
}

// --- clipboard and commands ------------------------------------------------------------------

void CShlView::OnEditUndo() {
    ShowChange(model->Undo());
}

void CShlView::OnEditRedo() {
    ShowChange(model->Redo());
}

// The window is brought up to date before the result is returned, so the caller can report a hit
// or a miss over a view that already shows it.
CEditModel::CFound CShlView::Find(const CSearchQuery& query, bool forward) {
    const CEditModel::CFound found = model->Find(query, forward);
    ShowChange(found.change);
    return found;
}

CEditModel::CFound CShlView::Replace(const CSearchQuery& query, const std::string& replacement) {
    const CEditModel::CFound found = model->Replace(query, replacement);
    ShowChange(found.change);
    return found;
}

CEditModel::CReplacedAll CShlView::ReplaceAll(const CSearchQuery& query,
                                              const std::string& replacement) {
    const CEditModel::CReplacedAll replaced = model->ReplaceAll(query, replacement);
    // A single change stands for all the replacements, so the view is measured and repainted once
    // however many there were.
    ShowChange(replaced.change);
    return replaced;
}

// Takes a line counted from 0 and passes it on uncut; the dialog can send a number far past the
// end of the text.
void CShlView::GoToLine(int line) {
    ShowChange(model->GoToLine(line));
}

void CShlView::OnEditFind() {
    CFindDialog::Open(*this, CFindDialog::Mode::Find, model->GetSearchSeed());
}

void CShlView::OnEditReplace() {
    CFindDialog::Open(*this, CFindDialog::Mode::Replace, model->GetSearchSeed());
}

void CShlView::OnEditFindNext() {
    CFindDialog::Repeat(*this, false);
}

void CShlView::OnEditFindPrevious() {
    CFindDialog::Repeat(*this, true);
}

void CShlView::OnEditGoToLine() {
    CGoToLineDialog::Open(*this);
}

void CShlView::OnUpdateEditUndo(CCmdUI& ui) const {
    ui.Enable(model->CanUndo());
}

void CShlView::OnUpdateEditRedo(CCmdUI& ui) const {
    ui.Enable(model->CanRedo());
}

void CShlView::OnEditCopy() {
    CClipboard::SetText(model->GetSelectedText());
}

void CShlView::OnEditCut() {
    // The model hands back the text it removed, since the selection can no longer be asked for it
    // afterwards.
    const CEditModel::CTaken taken = model->Cut();
    CClipboard::SetText(taken.text);
    ShowChange(taken.change);
}

void CShlView::OnEditPaste() {
    size_t replaced = 0;
    if (const std::optional<std::string> pasted = CClipboard::GetText(&replaced)) {
        ShowChange(model->Paste(*pasted));
        ShowStatusMessage(this, CClipboard::ReplacedMessage(replaced));
    }
}

void CShlView::OnEditSelectAll() {
    ShowChange(model->SelectAll());
}

namespace {
// Without an enabler: always enabled in an editor.
constexpr CCommandRow<CShlView> kEditCommands[] = {
    {cmd::kEditUndo, &CShlView::OnEditUndo, &CShlView::OnUpdateEditUndo},
    {cmd::kEditRedo, &CShlView::OnEditRedo, &CShlView::OnUpdateEditRedo},
    {cmd::kEditFind, &CShlView::OnEditFind, nullptr},
    {cmd::kEditFindNext, &CShlView::OnEditFindNext, nullptr},
    {cmd::kFindPrevious, &CShlView::OnEditFindPrevious, nullptr},
    {cmd::kEditReplace, &CShlView::OnEditReplace, nullptr},
    {cmd::kGoToLine, &CShlView::OnEditGoToLine, nullptr},
    {cmd::kViewLineNumbers, &CShlView::OnViewLineNumbers, &CShlView::OnUpdateViewLineNumbers},
    {cmd::kEditCut, &CShlView::OnEditCut, nullptr},
    {cmd::kEditCopy, &CShlView::OnEditCopy, nullptr},
    {cmd::kEditPaste, &CShlView::OnEditPaste, nullptr},
    {cmd::kEditSelectAll, &CShlView::OnEditSelectAll, nullptr},
};
} // namespace

// CKavroView asks its own table first and comes here for the rest, so a false from here means
// neither has handled the command.
bool CShlView::OnCommand(int id) {
    return OnCommandFrom(kEditCommands, *this, id);
}

bool CShlView::OnUpdateCommand(CCmdUI& ui) {
    return OnUpdateCommandFrom(kEditCommands, *this, ui);
}

// --- for a screen reader ---------------------------------------------------------------------

QString CShlView::AccessibleName() const {
    if (const CMDIChildWnd* frame = GetParentFrame())
        return frame->windowTitle();
    const CDocument* doc = GetDocument();
    return doc != nullptr ? ToQt(doc->GetTitle()) : QString();
}

QString CShlView::AccessibleDescription() const {
    return QStringLiteral("Текст программы");
}

int CShlView::AccessibleLineCount() const {
    return GetBuffer().GetLineCount();
}

QString CShlView::AccessibleLine(int line) const {
    return ToQt(GetBuffer().GetLine(line));
}

// One character a byte.
int CShlView::AccessibleLineLength(int line) const {
    return int(GetBuffer().GetLine(line).size());
}

uint64_t CShlView::AccessibleRevision() const {
    return GetBuffer().GetRevision();
}

void CShlView::AccessibleSelect(TextPos anchor, TextPos caret) {
    ShowChange(model->Select(anchor, caret));
}

void CShlView::AccessibleScrollTo(TextPos pos) {
    const QRect cell = CellRect(pos);
    if (!GetClientRect().contains(cell))
        ScrollToPosition(GetScrollPosition() + QPoint(0, cell.top()));
}

QRect CShlView::AccessibleCellOnScreen(TextPos pos) const {
    const QRect cell = CellRect(pos);
    return QRect(viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

TextPos CShlView::AccessiblePlaceAt(QPoint screenPoint) const {
    return PointToPos(viewport()->mapFromGlobal(screenPoint));
}

// --- drawing and printing --------------------------------------------------------------------

void CShlView::OnDraw(CDC& dc) {
    const QRect area =
        dc.IsPaintRequest() ? dc.GetClipBox() : GetClientRect().translated(GetScrollPosition());
    renderer.DrawArea(dc, area, *model, GetExecLine());
    DrawOverText(dc, area);
}

void CShlView::DrawLines(CDC& dc, int first, int last) {
    renderer.DrawLines(dc, *model, GetExecLine(), first, last);
}

void CShlView::DrawExecLine(CDC& dc, int line, QColor textColour, QColor backgroundColour) {
    // The line must exist in the text, as it is looked up without a check.
    renderer.DrawExecLine(dc, text->GetBuffer().GetLine(line), line, textColour, backgroundColour);
}

void CShlView::OnPrint(QPrinter& printer) {
    const CDocument* doc = GetDocument();
    // A view without a document prints under an empty title.
    renderer.Print(printer, *model, doc != nullptr ? doc->GetTitle() : std::string());
}
