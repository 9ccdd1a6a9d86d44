/* The Collatz conjecture: the steps of every n up to the limit, summed. The values stay below
   2^31 for these n. */
#include <stdint.h>
#include <stdio.h>

static volatile int32_t bound = 100000;

int main(void) {
    const int32_t limit = bound;
    int32_t steps = 0;
    for (int32_t n = 1; n <= limit; ++n) {
        int32_t x = n;
        for (int32_t k = 1; k <= 1000; ++k) {
            if (x == 1) {
                k = 1000;
            } else {
                x = x % 2 == 0 ? x / 2 : 3 * x + 1;
                ++steps;
            }
        }
    }
    printf("%d\n", steps);
    return 0;
}
