// The listing of kavro-run --listing for the program the IDE would compile.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/Listing.h"
#include "compiler/CompileText.h"
#include "sysfuncs/SystemFunctions.h"
#include "text/CLineBuffer.h"
#include "text/Cp1251.h"
#include "vm/CVirtualMachine.h"

namespace {

TEST(Listing, TheSummingProgramIsListedCommandByCommandWithItsLines) {
    CLineBuffer buffer;
    std::istringstream file(cp1251::FromUtf8("программа\r\n"
                                             "ф32 s := 0, i;\r\n"
                                             "для i от 1 до 3 цикл s := s + i повторить;\r\n"
                                             "печать(s)\r\n"
                                             "конец"));
    buffer.ReadFrom(file);
    const CCompileOutcome outcome = CompileText(buffer.GetText());
    ASSERT_TRUE(outcome.Succeeded());
    EXPECT_EQ(cp1251::ToUtf8(FormatListing(outcome.commands)), "0\t2\tLOAD\t0\n"
                                                               "1\t2\tSTORE\tссылка(0)\n"
                                                               "2\t2\tPUSH\tпусто32\n"
                                                               "3\t2\tSTORE\tссылка(1)\n"
                                                               "4\t3\tLOAD\t1\n"
                                                               "5\t3\tSTORE\tссылка(1)\n"
                                                               "6\t3\tJUMP\tметка(15)\n"
                                                               "7\t3\tLOAD\tссылка(1)\n"
                                                               "8\t3\tLOAD\t1\n"
                                                               "9\t3\tADD\tпусто32\n"
                                                               "10\t3\tSTORE\tссылка(1)\n"
                                                               "11\t3\tLOAD\tссылка(1)\n"
                                                               "12\t3\tLOAD\t3\n"
                                                               "13\t3\tGREATER\tпусто32\n"
                                                               "14\t3\tCOND\tметка(20)\n"
                                                               "15\t3\tLOAD\tссылка(0)\n"
                                                               "16\t3\tLOAD\tссылка(1)\n"
                                                               "17\t3\tADD\tпусто32\n"
                                                               "18\t3\tSTORE\tссылка(0)\n"
                                                               "19\t3\tJUMP\tметка(7)\n"
                                                               "20\t4\tLOAD\tссылка(0)\n"
                                                               "21\t4\tLOAD\t1\n"
                                                               "22\t4\tCALL\tсистемная функция\n"
                                                               "23\t4\tSTORE\tпусто32\n"
                                                               "24\t5\tEND\tпусто32\n");
    EXPECT_TRUE(outcome.commands[22].operand.SystemFunction() == &SysPrint);
}

TEST(Listing, OperandsInTheirDisplayTexts) {
    const CVMCommand commands[] = {
        {Opcode::Load, CValue::Real64(2.5), 7},
        {Opcode::StopHandle, CValue::Integer(0), 8},
        {Opcode::Load, CValue::Set64(0x1F), 9},
        {Opcode::Handle, CValue(ValueType::Label, 3), 10},
    };
    EXPECT_EQ(cp1251::ToUtf8(FormatListing(commands)), "0\t7\tLOAD\t2.500000\n"
                                                       "1\t8\tSTOP HANDLE\t0\n"
                                                       "2\t9\tLOAD\t000000000000001F\n"
                                                       "3\t10\tHANDLE\tметка(3)\n");
    // No commands give no text at all, not even a heading or a line end.
    EXPECT_EQ(FormatListing({}), "");
}

} // namespace
