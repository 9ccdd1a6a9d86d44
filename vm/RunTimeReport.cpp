/*
 * Joins label and value pairs into one string, the message going last.
 */
#include "RunTimeReport.h"

#include "text/Cp1251.h"

std::string RunTimeReport(const CVMCommand& command, const char* message) {
    // std::to_string makes this a std::string sum; bare pointers cannot be added.
    std::string text = "Строка: "_cp + std::to_string(command.line) + "\nКоманда: "_cp;
    text += command.GetName();
    text += "\nАргумент: "_cp;
    command.operand.Format(text);
    text += "\nОшибка: "_cp;
    text += message;
    return text;
}
