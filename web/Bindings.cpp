// What the page calls: the program, the terminal, files and tasks, bound to JavaScript with
// embind. Every text crosses as UTF-8 (a JavaScript string); bytes as a Uint8Array.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>

#include "CWebCheck.h"
#include "CWebProgram.h"
#include "document/AnswerCheck.h"
#include "document/CCourse.h"
#include "document/CProblemPackage.h"
#include "document/EPackage.h"
#include "document/PackageZip.h"
#include "text/Cp1251.h"

using emscripten::val;

namespace {

val Object() {
    return val::object();
}

val Bytes(const std::string& bytes) {
    const val view(emscripten::typed_memory_view(bytes.size(),
                                                 reinterpret_cast<const uint8_t*>(bytes.data())));
    return val::global("Uint8Array").new_(view); // a copy: the view dies with the string
}

template <typename T, typename Each>
val Array(const T& items, Each&& each) {
    val array = val::array();
    for (const auto& item : items)
        array.call<void>("push", each(item));
    return array;
}

std::string Utf8(std::string_view text1251) {
    return cp1251::ToUtf8(text1251);
}

// --- the program -----------------------------------------------------------------------------

class Program {
public:
    val compile(const std::string& text, bool force) {
        const std::optional<CWebCompileError> error = program.Compile(text, force);
        if (!error)
            return val::null();
        val shown = Object();
        shown.set("line", error->line);
        shown.set("column", error->column);
        shown.set("caretLine", error->caretLine);
        shown.set("caretColumn", error->caretColumn);
        shown.set("token", error->token);
        shown.set("message", error->message);
        shown.set("text", error->text);
        return shown;
    }
    std::string start(int mode, int line, const std::string& label) {
        return program.Start(static_cast<StepMode>(mode), line, label);
    }
    std::string pause() { return program.Pause(); }
    void stop() { program.Stop(); }
    int runSlice(double budget) {
        return static_cast<int>(program.RunSlice(static_cast<int64_t>(budget)));
    }
    val takeError() {
        const std::optional<CWebRunTimeError> error = program.TakeError();
        if (!error)
            return val::null();
        val shown = Object();
        shown.set("title", error->title);
        shown.set("text", error->text);
        shown.set("report", error->report);
        shown.set("sentence", error->sentence);
        shown.set("line", error->line);
        return shown;
    }
    int state() const { return static_cast<int>(program.GetState()); }
    std::string status() const { return program.StatusText(); }
    int pausedLine() const { return program.PausedLine(); }

    void edit(int line, int column, int removed, int inserted) {
        program.OnEdit(line, column, removed, inserted);
    }
    void toggleBreakpoint(int line) { program.ToggleBreakpoint(line); }
    void clearBreakpoints() { program.ClearBreakpoints(); }
    val breakpoints() const {
        return Array(program.BreakpointLines(), [&](int32_t line) {
            val b = Object();
            b.set("line", line);
            b.set("hollow", program.IsHollow(line));
            return b;
        });
    }

    std::string listing() const { return program.Listing(); }
    int pc() const { return program.GetPc(); }
    int codeCount() const { return program.CodeCount(); }
    val stack() const {
        return Array(program.StackValues(), [](const std::string& v) { return val(v); });
    }
    val variables() const {
        return Array(program.Variables().Rows(), [](const CVariableRow& row) {
            val v = Object();
            v.set("name", Utf8(row.name));
            v.set("type", Utf8(row.type));
            v.set("value", Utf8(row.value));
            v.set("depth", row.depth);
            v.set("changed", row.changed);
            v.set("expandable", row.expandable);
            v.set("expanded", row.expanded);
            v.set("more", row.more);
            return v;
        });
    }
    int chosenFrame() const { return program.Variables().Frame(); }
    val calls() const {
        return Array(program.Calls().Rows(), [](const CCallRow& row) {
            val c = Object();
            c.set("name", Utf8(row.name));
            c.set("line", row.line);
            return c;
        });
    }
    void chooseFrame(int frame) { program.ChooseFrame(frame); }
    void toggleVariable(int row) { program.ToggleVariable(static_cast<size_t>(row)); }

    // The terminal.
    double termVersion() { return static_cast<double>(program.Terminal().Version()); }
    int termLineCount() { return static_cast<int>(program.Terminal().LineCount()); }
    double termDropped() { return static_cast<double>(program.Terminal().DroppedLines()); }
    val termLines(int first, int count) {
        CWebTerminal& terminal = program.Terminal();
        val lines = val::array();
        const size_t end = std::min(terminal.LineCount(), size_t(first) + size_t(count));
        for (size_t i = size_t(first); i < end; ++i) {
            const CWebTerminal::CLine line = terminal.Line(i);
            val shown = Object();
            // The typed part's places count characters, which are bytes in Windows-1251.
            shown.set("text", Utf8(line.text));
            shown.set("typedFrom", static_cast<int>(line.typedFrom));
            shown.set("typedTo", static_cast<int>(line.typedTo));
            shown.set("enter", line.enter);
            shown.set("separator", line.separator);
            lines.call<void>("push", shown);
        }
        return lines;
    }
    bool termPending() { return program.Terminal().IsInputPending(); }
    // Typed keys: characters that Windows-1251 lacks are dropped, as the desktop drops them.
    void termType(const std::string& utf8) {
        for (const char c : cp1251::FromUtf8(utf8))
            program.Terminal().InputCharacter(static_cast<unsigned char>(c));
    }
    void termKey(int code) { program.Terminal().InputCharacter(code); }
    void termPaste(const std::string& utf8) {
        program.Terminal().InputText(cp1251::FromUtf8Marked(utf8));
    }
    void termClear() { program.Terminal().Clear(); }
    std::string termTyped() { return Utf8(program.Terminal().Typed()); }

private:
    CWebProgram program;
};

// --- files -----------------------------------------------------------------------------------

val readFile(const std::string& bytes) {
    const CWebProgram::CReadFile read = CWebProgram::ReadFile(bytes);
    val file = Object();
    file.set("text", read.text);
    file.set("utf8", read.format.encoding == SourceEncoding::Utf8);
    file.set("bom", read.format.byteOrderMark);
    file.set("refusal", read.refusal);
    return file;
}

val fileBytes(const std::string& text, bool utf8, bool bom) {
    CSourceFormat format;
    format.encoding = utf8 ? SourceEncoding::Utf8 : SourceEncoding::Windows1251;
    format.byteOrderMark = utf8 && bom;
    return Bytes(CWebProgram::FileBytes(text, format));
}

// The characters a program's text may hold: one for each byte of Windows-1251 that has one.
std::string cp1251Characters() {
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (cp1251::ToUnicode(static_cast<unsigned char>(b)) != 0xFFFD)
            bytes += static_cast<char>(b);
    return Utf8(bytes);
}

// --- tasks -----------------------------------------------------------------------------------

// A verdict with its place, as the desktop's check window reads it.
std::string ResultText(const CTestOutcome& outcome) {
    std::string text = VerdictText(outcome);
    if (outcome.verdict == Verdict::RunTimeError)
        text += " (строка "_cp + std::to_string(outcome.line) + ")";
    else if (outcome.verdict == Verdict::CompileError)
        text += " (строка "_cp + std::to_string(outcome.line) + ", столбец "_cp +
                std::to_string(outcome.column) + ")";
    return Utf8(text);
}

val PlaceOf(const CTextPlace& place) {
    val p = Object();
    p.set("line", place.line);
    p.set("column", place.column);
    p.set("offset", static_cast<double>(place.offset));
    return p;
}

class Task {
public:
    explicit Task(CProblemPackage read)
        : package(std::make_shared<const CProblemPackage>(std::move(read))) {}

    std::string name() const { return package->name; }
    std::string uuid() const { return package->uuid; }
    std::string location() const { return package->location; }
    std::string statement() const { return package->statement; }
    int testCount() const { return static_cast<int>(package->tests.size()); }
    val samples() const {
        val list = val::array();
        for (const CPackageTest& test : package->tests) {
            if (!test.sample)
                continue;
            val s = Object();
            s.set("name", test.name);
            s.set("input", test.input);
            s.set("answer", test.answer);
            list.call<void>("push", s);
        }
        return list;
    }
    const std::shared_ptr<const CProblemPackage>& Package() const { return package; }

private:
    std::shared_ptr<const CProblemPackage> package;
};

// A package that cannot be used: its reason, as the desktop says it.
val Refusal(const EPackage& refused) {
    val r = Object();
    r.set("refusal", Utf8(refused.Text()));
    return r;
}

val Opened(CProblemPackage package) {
    val r = Object();
    r.set("task", val(std::make_shared<Task>(std::move(package))));
    return r;
}

// A package read by the page: a .zip's bytes, named as the user's file is.
val openPackageZip(const std::string& bytes, const std::string& name) {
    try {
        return Opened(ParseProblemPackage(ReadPackageZipBytes(bytes, name)));
    } catch (const EPackage& refused) {
        return Refusal(refused);
    }
}

// A package in the module's own files (the courses built into the site).
val openPackage(const std::string& path) {
    try {
        return Opened(ReadProblemPackage(path));
    } catch (const EPackage& refused) {
        return Refusal(refused);
    }
}

val openCourse(const std::string& folder) {
    try {
        const CCourse course = ReadCourse(folder);
        val r = Object();
        r.set("name", course.name);
        r.set("tasks", Array(course.tasks, [](const CCourseTask& task) {
                  val t = Object();
                  t.set("entry", task.entry);
                  t.set("path", task.path);
                  return t;
              }));
        return r;
    } catch (const EPackage& refused) {
        return Refusal(refused);
    }
}

class Check {
public:
    Check(const Task& task, const std::string& programUtf8)
        : check(task.Package(), CWebProgram::CompilerText(programUtf8)) {}

    bool step(double milliseconds) { return check.Continue(milliseconds); }
    void stop() { check.Stop(); }
    bool finished() const { return check.IsFinished(); }
    val report() const {
        const CCheckReport& report = check.GetReport();
        const CProblemPackage& package = check.GetPackage();
        val r = Object();
        r.set("compiled", report.compiled);
        r.set("stopped", report.stopped);
        r.set("passed", static_cast<int>(report.Passed()));
        r.set("total", static_cast<int>(report.tests.size()));
        if (!report.compiled) {
            r.set("compileMessage", Utf8(report.compileMessage));
            r.set("compileLine", report.compileLine);
            r.set("compileColumn", report.compileColumn);
        }
        val tests = val::array();
        for (size_t i = 0; i < report.tests.size(); ++i) {
            const CTestOutcome& outcome = report.tests[i];
            const CPackageTest& test = package.tests[i];
            val t = Object();
            t.set("name", test.name);
            t.set("sample", test.sample);
            t.set("passed", outcome.Passed());
            t.set("verdict", static_cast<int>(outcome.verdict));
            t.set("result", ResultText(outcome));
            t.set("line", outcome.line);
            t.set("column", outcome.column);
            t.set("seconds", outcome.seconds);
            if (test.sample) {
                t.set("input", test.input);
                t.set("answer", test.answer);
                t.set("output", outcome.output);
            }
            if (outcome.difference) {
                t.set("difference", Utf8(DifferenceText(*outcome.difference)));
                t.set("inAnswer", PlaceOf(outcome.difference->inAnswer));
                t.set("inOutput", PlaceOf(outcome.difference->inOutput));
            }
            tests.call<void>("push", t);
        }
        r.set("tests", tests);
        return r;
    }

private:
    CWebCheck check;
};

} // namespace

EMSCRIPTEN_BINDINGS(kavro) {
    using emscripten::class_;
    using emscripten::function;
    class_<Program>("Program")
        .constructor<>()
        .function("compile", &Program::compile)
        .function("start", &Program::start)
        .function("pause", &Program::pause)
        .function("stop", &Program::stop)
        .function("runSlice", &Program::runSlice)
        .function("takeError", &Program::takeError)
        .function("state", &Program::state)
        .function("status", &Program::status)
        .function("pausedLine", &Program::pausedLine)
        .function("edit", &Program::edit)
        .function("toggleBreakpoint", &Program::toggleBreakpoint)
        .function("clearBreakpoints", &Program::clearBreakpoints)
        .function("breakpoints", &Program::breakpoints)
        .function("listing", &Program::listing)
        .function("pc", &Program::pc)
        .function("codeCount", &Program::codeCount)
        .function("stack", &Program::stack)
        .function("variables", &Program::variables)
        .function("chosenFrame", &Program::chosenFrame)
        .function("calls", &Program::calls)
        .function("chooseFrame", &Program::chooseFrame)
        .function("toggleVariable", &Program::toggleVariable)
        .function("termVersion", &Program::termVersion)
        .function("termLineCount", &Program::termLineCount)
        .function("termDropped", &Program::termDropped)
        .function("termLines", &Program::termLines)
        .function("termPending", &Program::termPending)
        .function("termType", &Program::termType)
        .function("termKey", &Program::termKey)
        .function("termPaste", &Program::termPaste)
        .function("termClear", &Program::termClear)
        .function("termTyped", &Program::termTyped);
    class_<Task>("Task")
        .smart_ptr<std::shared_ptr<Task>>("TaskPointer")
        .function("name", &Task::name)
        .function("uuid", &Task::uuid)
        .function("location", &Task::location)
        .function("statement", &Task::statement)
        .function("testCount", &Task::testCount)
        .function("samples", &Task::samples);
    class_<Check>("Check")
        .constructor<const Task&, const std::string&>()
        .function("step", &Check::step)
        .function("stop", &Check::stop)
        .function("finished", &Check::finished)
        .function("report", &Check::report);
    function("readFile", &readFile);
    function("fileBytes", &fileBytes);
    function("cp1251Characters", &cp1251Characters);
    function("openPackageZip", &openPackageZip);
    function("openPackage", &openPackage);
    function("openCourse", &openCourse);
}
