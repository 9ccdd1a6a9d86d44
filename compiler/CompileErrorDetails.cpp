#include "CompileErrorDetails.h"

#include "CScanner.h"
#include "CharacterClasses.h"
#include "GrammarMessages.h"
#include "text/Cp1251.h"

namespace {

using grammar::Subject;

// Kinds of token a hint may be given for.
enum class Group {
    Exactly,    // the row's token
    Any,        // every token
    ClosesBody, // a keyword (or the ",") after which a body may not go on
    Declares,   // the first word of a declaration
    Number,
    Keyword,
};

bool ClosesBody(TokenKind kind) {
    switch (kind) {
    case TokenKind::End:
    case TokenKind::EndIf:
    case TokenKind::ElseIf:
    case TokenKind::Else:
    case TokenKind::Repeat:
    case TokenKind::EndChoice:
    case TokenKind::Comma: return true;
    default: return false;
    }
}

bool Declares(TokenKind kind) {
    switch (kind) {
    case TokenKind::F32:
    case TokenKind::F64:
    case TokenKind::F128:
    case TokenKind::Const:
    case TokenKind::Label:
    case TokenKind::Procedure:
    case TokenKind::StaticSituation: return true;
    default: return false;
    }
}

// The tokens a statement begins with (the statement rule's dispatch).
bool BeginsStatement(TokenKind kind) {
    switch (kind) {
    case TokenKind::Identifier:
    case TokenKind::Begin:
    case TokenKind::GoTo:
    case TokenKind::If:
    case TokenKind::For:
    case TokenKind::Loop:
    case TokenKind::Choice:
    case TokenKind::To: return true;
    default: return false;
    }
}

bool InGroup(Group group, TokenKind wanted, TokenKind kind) {
    switch (group) {
    case Group::Exactly: return kind == wanted;
    case Group::Any: return true;
    case Group::ClosesBody: return ClosesBody(kind);
    case Group::Declares: return Declares(kind);
    case Group::Number:
        return kind == TokenKind::IntegerConstant || kind == TokenKind::RealConstant;
    case Group::Keyword: return kind >= kFirstKeyword;
    }
    return false;
}

// What the construct at the place of an error should look like. The first row that fits the
// message, the token at which the rule gave up and the one before it wins; "@" in the sentence
// stands for the token as written.
struct CHint {
    const char* message;
    Group group;
    TokenKind token;    // for Group::Exactly
    TokenKind previous; // None: whatever came before
    const char* sentence;
};

const CHint kHints[] = {
    {grammar::kStatementExpected, Group::Exactly, TokenKind::Function, TokenKind::None,
     "Процедуры и функции описывают в начале тела словом «процедура»: процедура куб = "
     "функция (ф32 x) (x * x * x);"_cp},
    {grammar::kStatementExpected, Group::Exactly, TokenKind::Proc, TokenKind::None,
     "Процедуры описывают в начале тела словом «процедура»: процедура п = проц (ф32 x) "
     "начало … конец;"_cp},
    {grammar::kStatementExpected, Group::Declares, TokenKind::None, TokenKind::None,
     "Описания ставят в начале тела, до первого оператора."_cp},
    {grammar::kStatementExpected, Group::ClosesBody, TokenKind::None, TokenKind::Semicolon,
     "Перед «@» точка с запятой не ставится: она разделяет операторы, а не завершает их."_cp},
    {grammar::kStatementExpected, Group::ClosesBody, TokenKind::None, TokenKind::None,
     "Перед «@» нужен хотя бы один оператор: тело не бывает пустым."_cp},
    {grammar::kStatementExpected, Group::Number, TokenKind::None, TokenKind::None,
     "Оператор не может начинаться с числа."_cp},
    {grammar::kStatementExpected, Group::Exactly, TokenKind::EndOfText, TokenKind::None,
     "Текст кончился там, где должен был начаться оператор."_cp},
    {grammar::kStatementExpected, Group::Any, TokenKind::None, TokenKind::None,
     "Оператор начинается с имени (присваивание, вызов, возбуждение ситуации) или со слова "
     "«начало», «на», «если», «для», «цикл», «выбор», «до»."_cp},
    {grammar::kPrimaryExpected, Group::Exactly, TokenKind::Plus, TokenKind::None,
     "Унарного плюса в языке нет: пишите значение без него."_cp},
    {grammar::kPrimaryExpected, Group::Exactly, TokenKind::Minus, TokenKind::Minus,
     "Два минуса подряд не пишут: поставьте скобки, -(-a)."_cp},
    {grammar::kPrimaryExpected, Group::Exactly, TokenKind::Dot, TokenKind::None,
     "Вещественное число пишут с цифрой перед точкой: 0.5."_cp},
    {grammar::kPrimaryExpected, Group::Exactly, TokenKind::RightParen, TokenKind::LeftParen,
     "В скобках должно стоять значение."_cp},
    {grammar::kPrimaryExpected, Group::Any, TokenKind::None, TokenKind::Comma,
     "После запятой должно стоять значение."_cp},
    {grammar::kPrimaryExpected, Group::Any, TokenKind::None, TokenKind::None,
     "Здесь должно стоять значение: имя, число, выражение в скобках."_cp},
    {grammar::kAssignmentExpected, Group::Exactly, TokenKind::Equals, TokenKind::None,
     "Присваивание пишут «:=», а «=» — это сравнение."_cp},
    {grammar::kAssignmentExpected, Group::Any, TokenKind::None, TokenKind::None,
     "После имени в начале оператора ждали «:=», «(» или «!»."_cp},
    {grammar::kSemicolonExpected, Group::Exactly, TokenKind::Identifier, TokenKind::Identifier,
     "Имена в описании разделяют запятой: ф32 a, b;"_cp},
    {grammar::kIdentifierExpected, Group::Keyword, TokenKind::None, TokenKind::None,
     "«@» — ключевое слово, именем оно быть не может."_cp},
    {grammar::kInvalidElement, Group::Any, TokenKind::None, TokenKind::None,
     "После последнего «конец» программы могут стоять только комментарии; частая причина — "
     "лишний «конец»."_cp},
};

std::string Quoted(std::string_view text) {
    return std::string("«"_cp) + std::string(text) + "»"_cp;
}

std::string Replaced(std::string_view sentence, char mark, std::string_view by) {
    std::string text;
    for (const char c : sentence)
        if (c == mark)
            text += by;
        else
            text += c;
    return text;
}

std::string At(int32_t line, int32_t column) {
    return std::string("Строка "_cp) + std::to_string(line) + ", столбец "_cp +
           std::to_string(column) + ": ";
}

// "на символе «?»", or by its code when the character has no picture.
std::string OnCharacter(unsigned char c) {
    if (c < 0x20 || c == 0x7F || c == 0x98)
        return std::string("на символе с кодом "_cp) + std::to_string(c);
    return std::string("на символе "_cp) + Quoted(std::string_view(reinterpret_cast<char*>(&c), 1));
}

// The scanner refused the token it was reading: what was wrong with it.
std::string LexicalHint(const CScanner& scanner) {
    const unsigned char c = scanner.GetCurrentCharacter();
    const unsigned char first = scanner.CharacterAt(scanner.GetTokenStart());
    if (c == 0 && !scanner.AtEndOfText())
        return "В тексте нулевой байт: файл, вероятно, повреждён."_cp;
    if (scanner.GetTokenLength() == 0) {
        if (c == 0xB8 || c == 0xA8) // "ё", "Ё"
            return "Буквы «ё» в именах и словах языка нет: пишите «е»."_cp;
        return "Такого символа в языке нет; в тексте программы он может стоять только в "
               "комментарии или в кавычках."_cp;
    }
    if (chars::IsDigit(first) && scanner.CharacterAt(scanner.GetTokenStart() + 1) == '"')
        return "Поэлементное представление: цифра формата 1, 3, 4 или 8, затем в кавычках только "
               "цифры этого формата."_cp;
    if (chars::IsDigit(first))
        return "Число записано неверно: после точки нужна цифра, после «e» — цифра или знак."_cp;
    return "Не закрыта двойная кавычка."_cp;
}

std::string Place(const CScanner& scanner, bool lexical, std::string& token) {
    if (lexical) {
        const unsigned char c = scanner.GetCurrentCharacter();
        if (scanner.AtEndOfText())
            return "Компилятор дошёл до конца текста."_cp;
        token.assign(1, static_cast<char>(c));
        return At(scanner.GetLine(), scanner.GetColumn()) + "компилятор остановился "_cp +
               OnCharacter(c) + ".";
    }
    if (scanner.GetToken() == TokenKind::EndOfText)
        return "Компилятор дошёл до конца текста."_cp;
    token = scanner.TokenText();
    return At(scanner.GetLine(), scanner.GetColumn()) + "компилятор остановился на "_cp +
           Quoted(token) + ".";
}

// The mark the rule expected, when it probably belongs just after the token before, which
// ended on an earlier line than the one the rule gave up at.
void NoteMissingMark(const CScanner& scanner, const grammar::CMessageFacts& facts,
                     CCompileErrorDetails& details) {
    if (facts.subject != Subject::Semicolon && facts.subject != Subject::Keyword &&
        facts.subject != Subject::ClosingKeyword)
        return;
    if (scanner.GetPreviousToken() == TokenKind::None ||
        scanner.GetPreviousLine() >= scanner.GetTokenLine())
        return;
    // A body ends where a ";" is missing between two statements, as well as where it ends.
    const bool semicolon =
        facts.subject == Subject::Semicolon ||
        (facts.subject == Subject::ClosingKeyword && BeginsStatement(scanner.GetToken()));
    details.markLine = scanner.GetPreviousLine();
    details.markColumn = scanner.GetPreviousColumn();
    details.markNote =
        std::string("Вероятно, в строке "_cp) + std::to_string(details.markLine) + " после "_cp +
        Quoted(scanner.PreviousTokenText()) +
        (semicolon ? " пропущена точка с запятой."_cp
                   : std::string(" пропущено ключевое слово "_cp) + facts.detail + ".");
}

std::string Hint(const CScanner& scanner, const char* message) {
    const TokenKind token = scanner.GetToken();
    for (const CHint& hint : kHints)
        if (hint.message == message && InGroup(hint.group, hint.token, token) &&
            (hint.previous == TokenKind::None || hint.previous == scanner.GetPreviousToken()))
            return Replaced(hint.sentence, '@', scanner.TokenText());
    return "";
}

} // namespace

CCompileErrorDetails DescribeCompileError(const CScanner& scanner, const char* message) {
    CCompileErrorDetails details;
    const bool lexical = message == grammar::kSyntaxError;
    details.place = Place(scanner, lexical, details.token);
    if (lexical) {
        details.hint = LexicalHint(scanner);
        return details;
    }
    const grammar::CMessageFacts* facts = grammar::FactsOf(message);
    if (facts == nullptr)
        return details;
    if (facts->subject == Subject::Name && scanner.GetToken() == TokenKind::Identifier) {
        details.name = scanner.TokenText();
        details.nameNote = Replaced(facts->detail, '@', details.name);
    }
    NoteMissingMark(scanner, *facts, details);
    details.hint = Hint(scanner, message);
    return details;
}
