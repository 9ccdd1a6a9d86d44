// The fixed texts of every compile error, Windows-1251. Several keep the lower-case first letter
// or the spelling the users of the language have always seen.
#pragma once

#include "vm/Cp1251.h"

namespace grammar {

// scanner
inline constexpr const char* kSyntaxError = "Синтаксическая ошибка"_cp;

// compiler core
inline constexpr const char* kInvalidElement = "Недопустимый элемент"_cp;
inline constexpr const char* kCompilerStackOverflow = "Переполнение стека компилятора"_cp;
inline constexpr const char* kProgramTooLong = "Слишком длинная программа"_cp;

// program, body and declarations
inline constexpr const char* kProgramOrBeginExpected =
    "Ожидалось ключевое слово \"программа\" или \"начало\""_cp;
inline constexpr const char* kEndExpected = "Ожидалось ключевое слово \"конец\""_cp;
inline constexpr const char* kSemicolonExpected = "Ожидалась точка с запятой"_cp;
inline constexpr const char* kColonExpected = "Ожидалось двоеточие"_cp;
inline constexpr const char* kIdentifierInUse = "Идентификатор уже используется"_cp;
inline constexpr const char* kIdentifierInUseLower = "идентификатор уже используется"_cp;
inline constexpr const char* kIdentifierExpected = "Ожидался идентификатор"_cp;
inline constexpr const char* kFormatsNotSupported = "Форматы ф64,ф128 не поддерживаются"_cp;
inline constexpr const char* kParameterFormatsNotSupported =
    "Форматы ф64 и ф128 не поддерживаются"_cp;
inline constexpr const char* kEqualsSignExpected = "Ожидался знак равенства"_cp;
inline constexpr const char* kConstantExpected = "Ожидалась константа"_cp;
inline constexpr const char* kProcOrFunctionExpected =
    "Ожидалось ключевое слово \"проц\" или \"функция\""_cp;
inline constexpr const char* kLeftParenExpected = "Ожидалась левая скобка"_cp;
inline constexpr const char* kSimpleFormatExpected = "Ожидался простой формат"_cp;
inline constexpr const char* kRightParenExpected = "Ожидалась правая скобка"_cp;

// expressions
inline constexpr const char* kUnknownIdentifier = "Неизвестный идентификатор"_cp;
inline constexpr const char* kUnknownIdentifierLower = "неизвестный идентификатор"_cp;
inline constexpr const char* kNotAFunction = "идентификатор не является функцией"_cp;
inline constexpr const char* kIndexBracketExpected = "Ожидаась правая квадратная скобка"_cp;
inline constexpr const char* kBitFieldOpenExpected = "Ожидалась ["_cp;
inline constexpr const char* kBitFieldCloseExpected = "Ожидалась ]"_cp;
inline constexpr const char* kElementwiseExpected = "Ожидалось поэлементное представление"_cp;
inline constexpr const char* kLeftSquareExpected = "Ожидалась левая квадратная скобка"_cp;
inline constexpr const char* kRightSquareExpected = "Ожидалась правая квадратная скобка"_cp;
inline constexpr const char* kPrimaryExpected = "Ожидалось первичное"_cp;

// statements
inline constexpr const char* kStatementExpected = "Ожидался оператор"_cp;
inline constexpr const char* kAssignmentExpected = "Ожидалась присваивание"_cp;
inline constexpr const char* kSituationExpected = "Ожидалось исключительная ситуация"_cp;
inline constexpr const char* kExclamationExpected = "Ожидался восклицательный знак"_cp;
inline constexpr const char* kBeginExpected = "Ожидалось ключевое слово \"начало\""_cp;
inline constexpr const char* kNotALabel = "Идентификатор не является меткой"_cp;
inline constexpr const char* kThenExpected = "Ожидалось ключевое слово \"то\""_cp;
inline constexpr const char* kEndIfExpected = "Ожидалось ключевое слово \"все\""_cp;
inline constexpr const char* kLoopExpected = "Ожидалось ключевое слово \"цикл\""_cp;
inline constexpr const char* kRepeatExpected = "Ожидалось ключевое слово \"повторить\""_cp;
inline constexpr const char* kOfExpected = "Ожидалось ключевое слово \"из\""_cp;
inline constexpr const char* kElseExpected = "Ожидалось ключевое слово \"иначе\""_cp;
inline constexpr const char* kEndChoiceExpected = "Ожидалось ключевое слово \"всевыб\""_cp;
inline constexpr const char* kExceptionExpected = "Ожидалось исключение"_cp;

// element-wise constants
inline constexpr const char* kInvalidElementwiseFormat =
    "Неверный формат поэлементного представления"_cp;
inline constexpr const char* kSetTooLong =
    "Слишком длинное поэлементное представление для набора"_cp;

} // namespace grammar
