// Finding and replacing in a text of 10,000 lines, without a window: a word found at the text's
// end, a replace-all of 10,000 matches, and its undo and redo. Aim: 50 ms or less for each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "text/CEditModel.h"
#include "text/CTextDocument.h"
#include "text/Cp1251.h"

namespace {
constexpr int kLines = 10000;

// Program lines, each with one "сумма" in it; the last line alone holds "итог".
CLineBuffer Program() {
    CLineBuffer buffer;
    buffer.Clear();
    const std::string line = cp1251::FromUtf8("        сумма := i * 2.5 + 1; % шаг цикла");
    for (int i = 0; i < kLines - 1; ++i)
        buffer.AddLine(line);
    buffer.AddLine(cp1251::FromUtf8("    печать(сумма, итог)"));
    return buffer;
}

CSearchQuery Query(const char* utf8, bool matchCase, bool wholeWord) {
    return {cp1251::FromUtf8(utf8), matchCase, wholeWord};
}

void FindAtTheEnd(benchmark::State& state, bool matchCase, bool wholeWord) {
    CTextDocument text(Program());
    CEditModel model(text);
    const CSearchQuery query = Query("ИТОГ", matchCase, wholeWord);
    for (auto _ : state) {
        model.MoveCaret({0, 0}, false);
        benchmark::DoNotOptimize(model.Find(query, true));
    }
}

void BM_FindAWordAtTheEnd(benchmark::State& state) {
    FindAtTheEnd(state, false, false);
}
void BM_FindAWholeWordAtTheEnd(benchmark::State& state) {
    FindAtTheEnd(state, false, true);
}

// Each iteration replaces in a fresh text: 10,000 matches, twice the length each.
void BM_ReplaceAll(benchmark::State& state) {
    const CSearchQuery query = Query("СУММА", false, true);
    const std::string replacement = cp1251::FromUtf8("итоговаясумма");
    for (auto _ : state) {
        state.PauseTiming();
        auto text = std::make_unique<CTextDocument>(Program());
        auto model = std::make_unique<CEditModel>(*text);
        state.ResumeTiming();
        const CEditModel::CReplacedAll replaced = model->ReplaceAll(query, replacement);
        if (replaced.count != kLines)
            state.SkipWithError("not every match was replaced");
        state.PauseTiming();
        model.reset();
        text.reset();
        state.ResumeTiming();
    }
}

// Undo (or redo) of the replace-all, the other way between the iterations.
void UndoOrRedo(benchmark::State& state, bool undo) {
    CTextDocument text(Program());
    CEditModel model(text);
    model.ReplaceAll(Query("сумма", false, false), cp1251::FromUtf8("итоговаясумма"));
    if (!undo)
        model.Undo();
    for (auto _ : state) {
        benchmark::DoNotOptimize(undo ? model.Undo() : model.Redo());
        state.PauseTiming();
        undo ? model.Redo() : model.Undo();
        state.ResumeTiming();
    }
}

void BM_UndoOfTheReplaceAll(benchmark::State& state) {
    UndoOrRedo(state, true);
}
void BM_RedoOfTheReplaceAll(benchmark::State& state) {
    UndoOrRedo(state, false);
}

BENCHMARK(BM_FindAWordAtTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAWholeWordAtTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoOfTheReplaceAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoOfTheReplaceAll)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
