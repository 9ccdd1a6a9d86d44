#include "ERunTime.h"

void ThrowRunTime(const char* message) {
    throw ERunTime(message);
}

void ThrowRunTime(const char* message, const CRunTimeDetail& detail) {
    throw ERunTime(message, detail);
}
