#include "CLiveCheck.h"

#include "compiler/CompileText.h"
#include "platform/CQueuedCall.h"

namespace {
// What an error marks in the text: where the missing mark belongs, else the token at which the
// rule gave up.
CLiveError ErrorOf(const CCompileOutcome& outcome) {
    CLiveError error;
    error.line = outcome.CaretLine() - 1;
    error.column = outcome.CaretColumn() - 1;
    error.length = 1;
    // The scanner stops after the token it gave up at: the line goes under the token itself.
    const auto token = static_cast<int32_t>(outcome.details.token.size());
    if (outcome.details.markLine <= 0 && token > 0) {
        error.column = std::max(0, error.column - token);
        error.length = token;
    }
    error.message = outcome.message;
    return error;
}
} // namespace

CLiveCheck::CLiveCheck(std::function<std::optional<std::string>()> takeText,
                       std::function<bool()> held, std::function<void()> onResult)
    : takeText(std::move(takeText)), held(std::move(held)), onResult(std::move(onResult)),
      finished(CQueuedCall::Make([this] { Finished(); })) {
    timer.setSingleShot(true);
    timer.setInterval(kQuietMs);
    QObject::connect(&timer, &QTimer::timeout, [this] { Begin(); });
}

CLiveCheck::~CLiveCheck() {
    finished->Detach();
    if (compile.joinable())
        compile.join();
}

void CLiveCheck::TextChanged() {
    ++generation;
    if (compiling)
        again = true;
    timer.start();
}

void CLiveCheck::Resume() {
    if (checked != generation && !IsPending())
        timer.start();
}

std::optional<CLiveError> CLiveCheck::GetError() const {
    if (held())
        return std::nullopt;
    return error;
}

void CLiveCheck::Begin() {
    if (compiling) {
        again = true;
        return;
    }
    if (held())
        return; // checked once the program is done with, at the next change
    std::optional<std::string> taken = takeText();
    if (!taken) {
        error.reset();
        return;
    }
    std::string text = std::move(*taken);
    compiling = true;
    const uint64_t of = generation;
    compile = std::thread([this, of, text = std::move(text)]() mutable {
        const CCompileOutcome outcome = CompileText(std::move(text));
        {
            std::lock_guard guard(resultMutex);
            resultGeneration = of;
            result = outcome.Succeeded() ? std::nullopt : std::optional(ErrorOf(outcome));
        }
        finished->Request();
    });
}

void CLiveCheck::Finished() {
    compile.join();
    compiling = false;
    std::optional<CLiveError> found;
    uint64_t of = 0;
    {
        std::lock_guard guard(resultMutex);
        found = result;
        of = resultGeneration;
    }
    if (again) {
        again = false;
        timer.start(); // the text changed meanwhile: this result is of an older one
        return;
    }
    if (of != generation)
        return;
    checked = of;
    if (found == error)
        return;
    error = std::move(found);
    if (onResult)
        onResult();
}
