// The fixed texts of every run-time error the machine and its system functions raise.
#pragma once

#include "Cp1251.h"

namespace msg {

// values
inline constexpr const char* kIntegerExpected = "Ожидалось целое"_cp;
inline constexpr const char* kLabelExpected = "Ожидалась метка"_cp;
inline constexpr const char* kFunctionExpected = "Ожидалась функция"_cp;
inline constexpr const char* kArrayExpected = "Ожидался массив"_cp;
inline constexpr const char* kWrongType = "Неверный тип"_cp;
inline constexpr const char* kNumberExpected = "Ожидалось число"_cp;
inline constexpr const char* kTypeMismatch = "Несоответствие типов"_cp;

// stores
inline constexpr const char* kMemoryBounds = "Нарушение границ памяти"_cp;
inline constexpr const char* kStackExhausted = "Стек исчерпан"_cp;
inline constexpr const char* kStackEmpty = "Стек пуст"_cp;
inline constexpr const char* kOutsideStack = "Выход за пределы стека"_cp;

// interpreter
inline constexpr const char* kUnsupportedCommand = "Команда не поддерживается"_cp;
inline constexpr const char* kParameterCountMismatch = "Несоответствие количества параметров"_cp;
inline constexpr const char* kUncaughtSituation = "Непойманное исключение"_cp;
inline constexpr const char* kOutsideProgram = "Выход за пределы программы"_cp;

// arrays
inline constexpr const char* kWrongIndexCount = "Неправильное число индексов"_cp;
inline constexpr const char* kIndexOutOfBounds = "Индекс выходит за границы"_cp;
inline constexpr const char* kDimensionExpected = "Ожидалась размерность >= 1"_cp;
inline constexpr const char* kNotEnoughMemory = "Недостаточно памяти"_cp;

// execution control
inline constexpr const char* kOk = "OK";
inline constexpr const char* kMustBeStopped = "Виртуальная машина должна быть остановлена!"_cp;
inline constexpr const char* kMustBeStoppedOrPaused =
    "Виртуальная машина должна быть остановлена или приостановлена"_cp;
inline constexpr const char* kMustBeRunning = "виртуальная машина должна быть запущена!"_cp;

// system functions
inline constexpr const char* kOneParameterExpected = "Ожидался один параметр"_cp;
inline constexpr const char* kTwoParametersExpected = "Ожидалось два параметра"_cp;
inline constexpr const char* kNoParametersExpected = "Параметры не ожидались"_cp;
inline constexpr const char* kTakesNoParameters = "Функция не принимает параметров"_cp;
inline constexpr const char* kOneDimensionalArrayExpected = "Ожидался одномерный массив"_cp;
inline constexpr const char* kCotangentArgument = "котангенс: неверный аргумент"_cp;
inline constexpr const char* kArcSineArgument = "арксинус: неверный аргумент"_cp;
inline constexpr const char* kArcCosineArgument = "арккосинус: неверный аргумент"_cp;
inline constexpr const char* kWrongOperandType = "Неверный тип операнда"_cp;
inline constexpr const char* kIntegerOverflow = "Переполнение целого"_cp;

// the command-line runner
inline constexpr const char* kInputExhausted = "Ввод исчерпан"_cp;

} // namespace msg
