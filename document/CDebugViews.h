// What the debugger's windows show of a paused program, without Qt: the chain of calls, and the
// variables of one of its frames with arrays opened on demand. Both are taken under the machine's
// view lock at a pause or a stop and kept as text, so painting never touches the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CVirtualMachine;
struct CCallFrame;

// One row of the calls window: the routine (or the program itself) and the line it stands at,
// for the callers the line of their call.
struct CCallRow {
    std::string name; // Windows-1251
    int32_t line = 0; // 1-based; 0 where the program stands on no command of its own
};

class CCallsModel {
public:
    // Under the view lock, at a pause: the machine's chain, the program's level first.
    void Capture(const CVirtualMachine& machine);
    void Clear() { rows.clear(); }
    const std::vector<CCallRow>& Rows() const { return rows; }

private:
    std::vector<CCallRow> rows;
};

// One row of the variables window. Rows below an array's row are its elements, a page at a time;
// a row `more` stands for the elements not shown yet.
struct CVariableRow {
    std::string name;  // a variable's name, or an element's indices "[1, 2]"
    std::string type;  // the kind of its value ("целое", "массив")
    std::string value; // the value as печать prints it; an array's sizes "[3 x 4]"
    int depth = 0;     // 0 for a variable, one more for each array it lies in
    bool changed = false;
    bool expandable = false;
    bool expanded = false;
    bool more = false;
    std::string path; // where its value lies, for opening it and for the change marks
};

class CVariablesModel {
public:
    static constexpr int64_t kPage = 100;
    // How deep arrays of arrays open at most, so that an array holding itself ends somewhere.
    static constexpr int kDepthLimit = 16;

    // Under the view lock, at a pause: the variables visible in frame `frame` of the call chain
    // (its routine's parameters and locals, then the program's variables), -1 for the innermost.
    // Marks what changed since the last capture when it was of the same run: a variable's cell
    // wherever it shows, a parameter in its own call only.
    void Capture(const CVirtualMachine& machine, int frame = -1, bool sameRun = true);
    // Another frame of the chain at the same pause, marked against the same capture.
    void ShowFrame(const CVirtualMachine& machine, int frame);
    // While the program runs, and once it has stopped, there is nothing to show; the values of
    // the last pause stay to be compared with at the next one of the same run.
    void Clear() { rows.clear(); }
    // Opens or closes an array's row, or shows the next page for a `more` row; the machine is
    // read again under the view lock.
    void Toggle(const CVirtualMachine& machine, size_t row);
    const std::vector<CVariableRow>& Rows() const { return rows; }
    int Frame() const { return frame; }

private:
    // The rows of frame `at` of the chain; with `rowsWanted` false only the values are taken.
    void Build(const CVirtualMachine& machine, const std::vector<CCallFrame>& chain, size_t at,
               bool rowsWanted);

    int frame = -1;
    std::vector<CVariableRow> rows;
    std::set<std::string> expanded;       // paths of the opened arrays
    std::map<std::string, int64_t> shown; // paths of the opened arrays: how many elements shown
    // Value texts at the last capture and at this one, by the place of the value: its path, and
    // for a parameter the call it belongs to.
    std::map<std::string, std::string> previous;
    std::map<std::string, std::string> current;
};
