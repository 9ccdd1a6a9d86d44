// Random programs that compile: variables, an array, a function, a procedure, a declared situation,
// assignments and element stores, conditionals with "инес" and "иначе", counted loops, calls,
// printing, input, "случ", handlers and raises, nested to a small depth; loops are short, so that
// a program ends within a few thousand commands. Run-time errors may come (an index out of
// bounds, a division by zero no handler catches, the input running out): they are outcomes too.
#pragma once

#include <random>
#include <string>

namespace programs {

class CRandomProgram {
public:
    explicit CRandomProgram(uint32_t seed) : random(seed) {}

    // UTF-8, lines separated by "\n".
    std::string Write() {
        text = "программа\n"
               "ф32 a := 1, b := 2, c := 0, r, м, i1, i2, i3, j2, j3;\n"
               "статсит сбой;\n"
               "процедура f = функция (ф32 n) (n * 2 + a);\n"
               "процедура p = проц (ф32 n)\n"
               "начало\n"
               "    c := c + n;\n";
        Statements(1, 2, 1);
        text += "\nконец;\n"
                "м := лок [4] ф32;\n"
                "для i1 от 0 до 3 цикл м[i1] := i1 повторить;\n";
        Statements(0, 5, 0);
        text += "\nконец";
        return text;
    }

private:
    int Pick(int n) { return static_cast<int>(random() % uint32_t(n)); }

    std::string Variable() { return std::string(1, "abc"[Pick(3)]); }
    std::string Expression(int depth) {
        switch (depth > 2 ? Pick(3) : Pick(8)) {
        case 0: return std::to_string(Pick(10));
        case 1:
        case 2: return Variable();
        case 3: return "f(" + Expression(depth + 1) + ")";
        case 4: return "м[" + Expression(depth + 1) + " остат 4]";
        case 5: return "(" + Expression(depth + 1) + " - " + Expression(depth + 1) + ")";
        case 6: return Expression(depth + 1) + " * " + std::to_string(Pick(3));
        default: return Expression(depth + 1) + " + " + Expression(depth + 1);
        }
    }
    std::string Condition() {
        const char* const relations[] = {" < ", " > ", " = ", " <> "};
        return Expression(1) + relations[Pick(4)] + Expression(1);
    }
    void Indent(int depth) { text.append(size_t(4 * (depth + 1)), ' '); }

    // `count` statements separated by ";", each on its own line.
    void Statements(int depth, int count, int inRoutine) {
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                text += ";\n";
            Indent(depth);
            Statement(depth, inRoutine);
        }
    }

    void Statement(int depth, int inRoutine) {
        const int choice = depth >= 3 ? Pick(6) : Pick(12);
        switch (choice) {
        case 0:
        case 1: text += Variable() + " := " + Expression(0); return;
        case 2: text += "м[" + Expression(1) + " остат 4] := " + Expression(0); return;
        case 3: text += "печать(" + Expression(0) + ")"; return;
        case 4: text += inRoutine ? "печатькс()" : "b := ввод()"; return;
        case 5: text += "r := целокр (случ() * 10); a := a + r"; return;
        case 6: text += "a := " + Expression(0) + " / " + Expression(1); return;
        case 7:
            if (inRoutine) {
                text += "c := f(c)";
                return;
            }
            text += "p(" + Expression(0) + ")";
            return;
        case 8:
        case 9: {
            text += "если " + Condition() + " то\n";
            Statements(depth + 1, 1 + Pick(2), inRoutine);
            text += "\n";
            if (Pick(2) == 0) {
                Indent(depth);
                text += "инес " + Condition() + " то\n";
                Statements(depth + 1, 1, inRoutine);
                text += "\n";
            }
            if (Pick(2) == 0) {
                Indent(depth);
                text += "иначе\n";
                Statements(depth + 1, 1 + Pick(2), inRoutine);
                text += "\n";
            }
            Indent(depth);
            text += "все";
            return;
        }
        case 10: {
            // Each depth its own counter, and the procedure its own, so that nested loops end.
            const std::string counter = (inRoutine ? "j" : "i") + std::to_string(depth + 1);
            text += "для " + counter + " от 1 до " + std::to_string(1 + Pick(3)) + " цикл\n";
            Statements(depth + 1, 1 + Pick(2), inRoutine);
            text += "\n";
            Indent(depth);
            text += "повторить";
            return;
        }
        default: {
            text += Pick(2) == 0 ? "до сбой начало\n" : "до делнаноль начало\n";
            Statements(depth + 1, 1 + Pick(2), inRoutine);
            text += ";\n";
            Indent(depth + 1);
            text += "если a > " + std::to_string(Pick(6)) + " то сбой! все\n";
            Indent(depth);
            text += "конец";
            return;
        }
        }
    }

    std::mt19937 random;
    std::string text;
};

} // namespace programs
