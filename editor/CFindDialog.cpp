#include "CFindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

#include "CShlView.h"
#include "EditorWindows.h"
#include "platform/QtText.h"
#include "platform/WholeTitle.h"
#include "text/Cp1251.h"

namespace {
const char* const kFindTitle = "Поиск"_cp;
const char* const kReplaceTitle = "Замена"_cp;
const char* const kNotFound = "Не найдено: «%1»"_cp;
const char* const kWrappedToStart = "Поиск дошёл до конца текста и продолжен с начала"_cp;
const char* const kWrappedToEnd = "Поиск дошёл до начала текста и продолжен с конца"_cp;
const char* const kReplaced = "Заменено вхождений: %1"_cp;
const char* const kTooLarge = "Замена не сделана: текст стал бы длиннее допустимого"_cp;
const char* const kNotInCodePage =
    "В тексте есть знаки, которых нет в кодировке Windows-1251: искать их нельзя"_cp;

// Becomes null by itself when the dialog is destroyed, for instance along with its parent window;
// Open then builds a new one.
QPointer<CFindDialog> instance;

// Replaces the first %1 and does not look into the value, so a searched text that itself holds %1
// is shown as typed. The format must contain %1, or replace throws for a position out of range.
std::string Filled(const char* format, const std::string& value) {
    std::string text = format;
    text.replace(text.find("%1"), 2, value);
    return text;
}

// Every character has a Windows-1251 byte.
bool FitsTheCodePage(const QString& text) {
    // A character without a byte does not survive the way there and back, so the texts differ.
    return ToQt(FromQt(text)) == text;
}

// What a search shows: nothing when it found a match where it looked first.
std::string Outcome(const CEditModel::CFound& found, const CSearchQuery& query, bool forward) {
    if (!found.found)
        return Filled(kNotFound, query.text);
    if (found.wrapped)
        return forward ? kWrappedToStart : kWrappedToEnd;
    // Passed to Tell, the empty text wipes the note of the search before.
    return {};
}

} // namespace

CFindDialog::CFindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindDialog"));
    auto* findLabel = new QLabel(ToQt("&Найти:"_cp), this);
    findText = new QLineEdit(this);
    findText->setObjectName(QStringLiteral("findText"));
    findLabel->setBuddy(findText);
    replaceLabel = new QLabel(ToQt("Заменить &на:"_cp), this);
    replaceText = new QLineEdit(this);
    replaceText->setObjectName(QStringLiteral("replaceText"));
    replaceLabel->setBuddy(replaceText);
    wholeWord = new QCheckBox(ToQt("Слово целиком"_cp), this);
    wholeWord->setObjectName(QStringLiteral("wholeWord"));
    matchCase = new QCheckBox(ToQt("С учётом регистра"_cp), this);
    matchCase->setObjectName(QStringLiteral("matchCase"));
    direction = new QGroupBox(ToQt("Направление"_cp), this);
    // Both radio buttons are children of the group box: that makes them exclude each other and
    // hides them together with it.
    up = new QRadioButton(ToQt("Вверх"_cp), direction);
    up->setObjectName(QStringLiteral("up"));
    down = new QRadioButton(ToQt("Вниз"_cp), direction);
    down->setObjectName(QStringLiteral("down"));
    down->setChecked(true);
    auto* directions = new QHBoxLayout(direction);
    directions->addWidget(up);
    directions->addWidget(down);
    findButton = new QPushButton(ToQt("Найти &далее"_cp), this);
    findButton->setObjectName(QStringLiteral("findNext"));
    // Enter in a text field presses this button, in replace mode too.
    findButton->setDefault(true);
    replaceButton = new QPushButton(ToQt("&Заменить"_cp), this);
    replaceButton->setObjectName(QStringLiteral("replace"));
    replaceAllButton = new QPushButton(ToQt("Заменить &все"_cp), this);
    replaceAllButton->setObjectName(QStringLiteral("replaceAll"));
    auto* cancel = new QPushButton(ToQt("Отмена"_cp), this);
    message = new QLabel(this);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    // Room for the longest note ("… продолжен с начала") before it comes, so nothing is cut.
    message->setMinimumHeight(2 * message->fontMetrics().lineSpacing());

    auto* grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(findText, 0, 1, 1, 2);
    grid->addWidget(findButton, 0, 3);
    // In find mode this row's widgets are hidden, and a layout gives hidden widgets no room.
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(replaceText, 1, 1, 1, 2);
    grid->addWidget(replaceButton, 1, 3);
    grid->addWidget(replaceAllButton, 2, 3);
    grid->addWidget(wholeWord, 2, 0, 1, 2);
    grid->addWidget(matchCase, 3, 0, 1, 2);
    grid->addWidget(direction, 2, 2, 2, 1);
    grid->addWidget(cancel, 3, 3);
    grid->addWidget(message, 4, 0, 1, 4);

    connect(findButton, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(replaceButton, &QPushButton::clicked, this, [this] { ReplaceOne(); });
    connect(replaceAllButton, &QPushButton::clicked, this, [this] { ReplaceEverything(); });
    // reject hides the dialog; while the object lives, its fields and lastSearch stay for the next
    // Open or Repeat.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A note speaks of the text it was made for, so it goes as soon as that text is edited.
    connect(findText, &QLineEdit::textChanged, this, [this] { message->clear(); });
}

CFindDialog* CFindDialog::Current() {
    return instance;
}

CFindDialog* CFindDialog::Open(CShlView& editor, Mode mode, const std::string& seed) {
    if (instance == nullptr)
        instance = new CFindDialog(MainWindowOf(&editor));
    instance->editor = &editor;
    instance->SetMode(mode);
    // Without a seed the text of the previous search stays, selected below so that typing replaces
    // it.
    if (!seed.empty())
        instance->findText->setText(ToQt(seed));
    // Needed besides the textChanged connection, which does not fire when the text stays the same.
    instance->message->clear();
    instance->findText->selectAll();
    ShowModeless(*instance, *instance->findText);
    return instance;
}

void CFindDialog::SetMode(Mode newMode) {
    mode = newMode;
    const bool replacing = mode == Mode::Replace;
    setWindowTitle(ToQt(replacing ? kReplaceTitle : kFindTitle));
    KeepTitleWhole(*this);
    for (QWidget* widget :
         {static_cast<QWidget*>(replaceLabel), static_cast<QWidget*>(replaceText),
          static_cast<QWidget*>(replaceButton), static_cast<QWidget*>(replaceAllButton)})
        widget->setVisible(replacing);
    direction->setVisible(!replacing); // replacing goes down the text
}

CShlView* CFindDialog::Target() const {
    return ActiveEditorOr(this, editor);
}

void CFindDialog::Tell(const std::string& text) {
    message->setText(ToQt(text));
    ShowStatusMessage(this, text);
}

// On false, the query, the replacement and lastSearch are all left as they were.
bool CFindDialog::ReadQuery(CSearchQuery& query, std::string& replacement) {
    const QString text = findText->text();
    if (text.isEmpty())
        return false; // nothing to look for: nothing happens
    // The replacement counts only in replace mode: in find mode its field is hidden, and text left
    // there must not stop a search.
    if (!FitsTheCodePage(text) ||
        (mode == Mode::Replace && !FitsTheCodePage(replaceText->text()))) {
        message->setText(ToQt(kNotInCodePage));
        return false;
    }
    query = {FromQt(text), matchCase->isChecked(), wholeWord->isChecked()};
    replacement = FromQt(replaceText->text());
    // Stored before the search runs, so one that finds nothing can be repeated too. In replace
    // mode the direction is down even if the hidden "up" button is still checked.
    lastSearch = CLastSearch{query, mode == Mode::Replace || down->isChecked()};
    return true;
}

// Takes a callable that does the work on the target and returns the note to show. Without a target
// the fields are not read, so lastSearch stays; with a rejected query nothing is searched and Tell
// is not called.
template <typename Searching>
void CFindDialog::Search(Searching search) {
    CSearchQuery query;
    std::string replacement;
    if (CShlView* target = Target(); target != nullptr && ReadQuery(query, replacement))
        Tell(search(*target, query, replacement));
}

void CFindDialog::FindNext() {
    Search([this](CShlView& target, const CSearchQuery& query, const std::string&) {
        // ReadQuery has just filled lastSearch, so it holds a value here.
        const bool forward = lastSearch->forward;
        return Outcome(target.Find(query, forward), query, forward);
    });
}

void CFindDialog::ReplaceOne() {
    Search([](CShlView& target, const CSearchQuery& query, const std::string& replacement) {
        return Outcome(target.Replace(query, replacement), query, true);
    });
}

void CFindDialog::ReplaceEverything() {
    // The return type is spelled out because the branches return both a character pointer and a
    // string.
    Search([](CShlView& target, const CSearchQuery& query,
              const std::string& replacement) -> std::string {
        const CEditModel::CReplacedAll replaced = target.ReplaceAll(query, replacement);
        // Tested before the count, so a refused replacement is not reported as text not found.
        if (replaced.tooLarge)
            return kTooLarge;
        if (replaced.count == 0)
            return Filled(kNotFound, query.text);
        return Filled(kReplaced, std::to_string(replaced.count));
    });
}

void CFindDialog::Repeat(CShlView& editor, bool backwards) {
    // With no earlier search to repeat, the dialog opens instead, filled from the editor's seed.
    if (instance == nullptr || !instance->lastSearch) {
        Open(editor, Mode::Find, editor.GetModel().GetSearchSeed());
        return;
    }
    const CLastSearch& last = *instance->lastSearch;
    // Down only when the last search went down and backwards is not asked; after an upward search
    // both values go up. lastSearch is not changed, so one backward repeat does not turn the later
    // ones.
    const bool forward = !backwards && last.forward;
    instance->Tell(Outcome(editor.Find(last.query, forward), last.query, forward));
}
