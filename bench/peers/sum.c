/* 32-bit integers that wrap, as Kavro's. The bound is read at run time, so that the compiler
   cannot fold the loop away. */
#include <stdint.h>
#include <stdio.h>

static volatile int32_t limit = 10000000;

int main(void) {
    const int32_t n = limit;
    uint32_t s = 0;
    for (int32_t i = 1; i <= n; ++i)
        s += (uint32_t)i;
    printf("%d\n", (int32_t)s);
    return 0;
}
