// The line every command carries: the line of the last token its construct consumed, never of the
// token the compiler only looked at to see that the construct had ended; the jumps that close a
// construct carry its closing keyword's line, the jump over a routine its heading's. Every
// statement form, one part per line and split over lines, with and without ";" at a line's end.
#include <gtest/gtest.h>

#include "CompilerTestSupport.h"

namespace {

// "LINE COMMAND" for each command, variables by their names.
std::vector<std::string> CommandsWithLines(std::string_view utf8Source) {
    const CCompileOutcome outcome = support::Compile(utf8Source);
    EXPECT_TRUE(outcome.Succeeded()) << support::Describe(outcome);
    support::CNaming naming;
    for (const CDebugName& name : outcome.debugInfo.names) {
        if (name.IsParameter())
            continue;
        const auto cell = static_cast<std::size_t>(name.place.Number());
        if (naming.cells.size() <= cell)
            naming.cells.resize(cell + 1);
        if (naming.cells[cell].empty())
            naming.cells[cell] = support::Utf8(name.name);
    }
    std::vector<std::string> lines;
    for (const CVMCommand& command : outcome.commands)
        lines.push_back(std::to_string(command.line) + " " + support::Render(command, naming));
    return lines;
}

struct CLinesCase {
    const char* what;
    const char* source; // UTF-8, lines counted from 1 as marked
    std::vector<std::string> expected;
};

const CLinesCase kCases[] = {
    {"declarations and assignments, one statement a line",
     "программа\n"      // 1
     "ф32 a := 1, b;\n" // 2
     "a := a + 2;\n"    // 3
     "b := a\n"         // 4
     "конец",           // 5
     {"2 LOAD 1", "2 STORE a", "2 PUSH", "2 STORE b", "3 LOAD a", "3 LOAD 2", "3 ADD", "3 STORE a",
      "4 LOAD a", "4 STORE b", "5 END"}},
    {"the same split over lines, each \";\" at the start of the next line",
     "программа\n" // 1
     "ф32 a :=\n"  // 2
     "  1,\n"      // 3
     "  b\n"       // 4
     ";\n"         // 5
     "a :=\n"      // 6
     "  a\n"       // 7
     "  + 2\n"     // 8
     "; b := a\n"  // 9
     "конец",      // 10
     // Neither "," nor ";" gives a store its line, nor "конец" the last one.
     {"3 LOAD 1", "3 STORE a", "4 PUSH", "4 STORE b", "7 LOAD a", "8 LOAD 2", "8 ADD", "8 STORE a",
      "9 LOAD a", "9 STORE b", "10 END"}},
    {"a block's last statement, its \"конец\" lines below",
     "программа\n" // 1
     "ф32 x;\n"    // 2
     "начало\n"    // 3
     "  x := 1;\n" // 4
     "  x := 2\n"  // 5
     "\n"          // 6
     "конец\n"     // 7
     "конец",      // 8
     {"2 PUSH", "2 STORE x", "4 LOAD 1", "4 STORE x", "5 LOAD 2", "5 STORE x", "8 END"}},
    {"elements and calls, on one line and split",
     "программа\n"                     // 1
     "ф32 m := лок [3] ф32, i := 1;\n" // 2
     "m[i] := m[0] + 1;\n"             // 3
     "m[\n"                            // 4
     "  i\n"                           // 5
     "] :=\n"                          // 6
     "  2;\n"                          // 7
     "печать(\n"                       // 8
     "  m[i]\n"                        // 9
     ")\n"                             // 10
     "конец",                          // 11
     {"2 LOAD 3",   "2 LOAD 1", "2 CALL SysNewArray", "2 STORE m",   "2 LOAD 1", "2 STORE i",
      "3 LOAD i",   "3 LOAD 1", "3 LOAD 0",           "3 LOAD 1",    "3 LOAD m", "3 LOAD ARR",
      "3 LOAD 1",   "3 ADD",    "3 LOAD m",           "3 STORE ARR", "5 LOAD i", "6 LOAD 1",
      "7 LOAD 2",   "7 LOAD m", "7 STORE ARR",        "9 LOAD i",    "9 LOAD 1", "9 LOAD m",
      "9 LOAD ARR", "9 LOAD 1", "9 CALL печать",      "10 STORE",    "11 END"}},
    {"raising a situation and handlers of one and of two, each on the lines of its block",
     "программа\n"        // 1
     "статсит ой;\n"      // 2
     "до ой начало\n"     // 3
     "  ой!\n"            // 4
     "конец;\n"           // 5
     "до ой, делнаноль\n" // 6
     "начало\n"           // 7
     "  печать(1 / 0)\n"  // 8
     "конец\n"            // 9
     "конец",             // 10
     // The jump that catching takes carries the line of the block's "конец".
     {"3 JUMP @2",
      "5 JUMP @6",
      "3 LOAD ситуация(100)",
      "3 HANDLE @1",
      "4 THROW ситуация(100)",
      "5 STOP HANDLE 0",
      "6 JUMP @8",
      "9 JUMP @20",
      "6 LOAD ситуация(100)",
      "6 HANDLE @7",
      "6 LOAD ситуация(0)",
      "6 HANDLE @19",
      "8 LOAD 1",
      "8 LOAD 0",
      "8 DIV",
      "8 LOAD 1",
      "8 CALL печать",
      "8 STORE",
      "9 STOP HANDLE 0",
      "9 STOP HANDLE 0",
      "10 END"}},
    {"a conditional with \"инес\" and \"иначе\", each part on a line, and one on one line",
     "программа\n"            // 1
     "ф32 x := 1;\n"          // 2
     "если x = 1 то\n"        // 3
     "  x := 2\n"             // 4
     "инес x = 2 то\n"        // 5
     "  x := 3\n"             // 6
     "иначе\n"                // 7
     "  x := 4\n"             // 8
     "все;\n"                 // 9
     "если x то x := 0 все\n" // 10
     "конец",                 // 11
     // Every jump that leaves the statement for its end carries the line of "все".
     {"2 LOAD 1",    "2 STORE x",   "3 LOAD x",    "3 LOAD 1",  "3 EQUAL",    "3 NOT",
      "3 COND @12",  "3 JUMP @9",   "9 JUMP @22",  "4 LOAD 2",  "4 STORE x",  "9 JUMP @8",
      "5 LOAD x",    "5 LOAD 2",    "5 EQUAL",     "5 NOT",     "5 COND @20", "6 LOAD 3",
      "6 STORE x",   "9 JUMP @8",   "8 LOAD 4",    "8 STORE x", "10 LOAD x",  "10 NOT",
      "10 COND @29", "10 JUMP @27", "10 JUMP @29", "10 LOAD 0", "10 STORE x", "11 END"}},
    {"counted loops up, down and without a limit, split headers, an endless loop",
     "программа\n"                  // 1
     "ф32 i, s := 0;\n"             // 2
     "для i от 1 до 3 цикл\n"       // 3
     "  s := s + i\n"               // 4
     "повторить;\n"                 // 5
     "для i\n"                      // 6
     "  вниздо 0\n"                 // 7
     "цикл s := s - 1 повторить;\n" // 8
     "м^: для i цикл\n"             // 9
     "  на м\n"                     // 10
     "повторить;\n"                 // 11
     "цикл\n"                       // 12
     "  s := 1\n"                   // 13
     "повторить\n"                  // 14
     "конец",                       // 15
     // The step and test of every further pass are the header's; the jump back is
     // "повторить"'s.
     {"2 PUSH",     "2 STORE i",   "2 LOAD 0",    "2 STORE s", "3 LOAD 1",   "3 STORE i",
      "3 JUMP @15", "3 LOAD i",    "3 LOAD 1",    "3 ADD",     "3 STORE i",  "3 LOAD i",
      "3 LOAD 3",   "3 GREATER",   "3 COND @20",  "4 LOAD s",  "4 LOAD i",   "4 ADD",
      "4 STORE s",  "5 JUMP @7",   "6 LOAD 0",    "6 STORE i", "6 JUMP @31", "6 LOAD i",
      "6 LOAD 1",   "6 SUB",       "6 STORE i",   "6 LOAD i",  "7 LOAD 0",   "7 LESS",
      "7 COND @36", "8 LOAD s",    "8 LOAD 1",    "8 SUB",     "8 STORE s",  "8 JUMP @23",
      "9 LOAD 0",   "9 STORE i",   "9 JUMP @43",  "9 LOAD i",  "9 LOAD 1",   "9 ADD",
      "9 STORE i",  "10 JUMP @36", "11 JUMP @39", "13 LOAD 1", "13 STORE s", "14 JUMP @45",
      "15 END"}},
    {"a choice: each alternative's tests on its values' line, its exits on \"всевыб\"'s",
     "программа\n"            // 1
     "ф32 k := 3;\n"          // 2
     "выбор k из\n"           // 3
     "  1:, 2: печать(12),\n" // 4
     "  3:\n"                 // 5
     "    печать(3)\n"        // 6
     "иначе\n"                // 7
     "  печать(0)\n"          // 8
     "всевыб\n"               // 9
     "конец",                 // 10
     {"2 LOAD 3",   "2 STORE k",  "3 LOAD k",      "3 JUMP @5",     "9 JUMP @41", "3 JUMP @6",
      "4 JUMP @8",  "4 JUMP @17", "4 DOUBLE",      "4 LOAD 1",      "4 EQUAL",    "4 COND @7",
      "4 DOUBLE",   "4 LOAD 2",   "4 EQUAL",       "4 COND @7",     "4 JUMP @23", "4 STORE",
      "4 LOAD 12",  "4 LOAD 1",   "4 CALL печать", "4 STORE",       "9 JUMP @4",  "5 JUMP @25",
      "5 JUMP @30", "5 DOUBLE",   "5 LOAD 3",      "5 EQUAL",       "5 COND @24", "5 JUMP @36",
      "5 STORE",    "6 LOAD 3",   "6 LOAD 1",      "6 CALL печать", "6 STORE",    "9 JUMP @4",
      "6 STORE",    "8 LOAD 0",   "8 LOAD 1",      "8 CALL печать", "8 STORE",    "10 END"}},
    {"a procedure with its heading over two lines and a function; their calls",
     "программа\n"                     // 1
     "ф32 s := 0;\n"                   // 2
     "процедура п =\n"                 // 3
     "  проц (ф32 n)\n"                // 4
     "начало\n"                        // 5
     "  s := s + n\n"                  // 6
     "конец;\n"                        // 7
     "процедура к = функция (ф32 x)\n" // 8
     "  (x * x);\n"                    // 9
     "п(к(2))\n"                       // 10
     "конец",                          // 11
     // The jump over each routine and its entry carry its heading's line, a procedure's
     // result and return the line of its "конец".
     {"2 LOAD 0",
      "2 STORE s",
      "4 JUMP @10",
      "4 ASSERT 1",
      "6 LOAD s",
      "6 LOAD параметр(0)",
      "6 ADD",
      "6 STORE s",
      "7 LOAD",
      "7 RET 1",
      "8 JUMP @16",
      "8 ASSERT 1",
      "9 LOAD параметр(0)",
      "9 LOAD параметр(0)",
      "9 MUL",
      "9 RET 1",
      "10 LOAD 2",
      "10 LOAD 1",
      "10 CALL функция@11",
      "10 LOAD 1",
      "10 CALL функция@3",
      "10 STORE",
      "11 END"}},
    {"operators, bit fields, type tests, representations and a by-name argument",
     "программа\n"             // 1
     "ф32 x := 5, y;\n"        // 2
     "y := -x * не x;\n"       // 3
     "y := x.[1:2] + x.[0];\n" // 4
     "y := естьцел\n"          // 5
     "  x;\n"                  // 6
     "y := стр8 \"аб\";\n"     // 7
     "y := длина\n"            // 8
     "  y;\n"                  // 9
     "печать(имя x)\n"         // 10
     "конец",                  // 11
     // An operator's command carries its operand's last line, not the operator's.
     {"2 LOAD 5",
      "2 STORE x",
      "2 PUSH",
      "2 STORE y",
      "3 LOAD x",
      "3 NEG",
      "3 LOAD x",
      "3 NOT",
      "3 MUL",
      "3 STORE y",
      "4 LOAD x",
      "4 LOAD 1",
      "4 LOAD 2",
      "4 CALL SysBitField",
      "4 LOAD x",
      "4 LOAD 0",
      "4 LOAD 1",
      "4 CALL SysBitField",
      "4 ADD",
      "4 STORE y",
      "6 LOAD x",
      "6 TYPE",
      "6 LOAD тип(3)",
      "6 EQUAL",
      "6 STORE y",
      "7 LOAD массив",
      "7 STORE y",
      "9 LOAD y",
      "9 CALL SysLength",
      "9 STORE y",
      "10 PUSH x",
      "10 LOAD 1",
      "10 CALL печать",
      "10 STORE",
      "11 END"}},
};

TEST(Lines, EveryCommandCarriesTheLineOfWhatItExecutes) {
    for (const CLinesCase& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CommandsWithLines(c.source), c.expected);
    }
}

// The lines are the one difference: the same text written on one line compiles to the same
// commands and operands.
TEST(Lines, SplittingAProgramOverLinesChangesNoCommand) {
    for (const CLinesCase& c : kCases) {
        SCOPED_TRACE(c.what);
        std::string flat = c.source;
        for (char& ch : flat)
            if (ch == '\n')
                ch = ' ';
        const CCompileOutcome split = support::Compile(c.source);
        const CCompileOutcome joined = support::Compile(flat);
        ASSERT_TRUE(split.Succeeded() && joined.Succeeded());
        EXPECT_EQ(support::Render(split.commands), support::Render(joined.commands));
        for (const CVMCommand& command : joined.commands)
            EXPECT_EQ(command.line, 1);
    }
}

} // namespace
