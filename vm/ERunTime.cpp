/*
 * Throws ERunTime with the caller's message pointer, without copying the text.
 */
#include "ERunTime.h"

void ThrowRunTime(const char* message) {
    throw ERunTime(message);
}
