// kavro-run --check PACKAGE FILE...: each program checked against the problem package in turn,
// its tests run at once on the processors. A line per test and a summary per program, or with
// --csv one row per program:
//
//   sum.kvr: sample/1: Верно
//   sum.kvr: secret/02: Неверный ответ
//   sum.kvr: secret/03: Ошибка исполнения: Ввод исчерпан (строка 4)
//   sum.kvr: Пройдено 1 из 3
//
// A sample's wrong answer says where it departs from the answer; a hidden test gives its verdict
// only. A program that does not compile gets FILE:LINE:COLUMN: Ошибка компиляции: MESSAGE and
// its summary. SIGINT, SIGTERM and SIGHUP stop the check; what was printed stays.
#pragma once

#include "CommandLine.h"

// The exit status: kExitOk when every program passed every test, kExitChecksFailed when one did
// not, kExitUnreadable when a program could not be read, kExitPackageRefused, kExitOutputLost,
// kExitInterrupted.
int CheckPrograms(const CRunOptions& options);
