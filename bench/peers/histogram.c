/* A histogram of pseudo-random numbers. */
#include <stdint.h>
#include <stdio.h>

static volatile int32_t count = 20000000;
static int32_t h[1000];

int main(void) {
    const int32_t n = count;
    int32_t x = 1, s = 0;
    for (int32_t i = 1; i <= n; ++i) {
        x = (x * 1103 + 12345) % 65536;
        h[x % 1000] = h[x % 1000] + 1;
    }
    for (int32_t i = 0; i <= 999; ++i)
        s = s + h[i] * (i % 10);
    printf("%d\n", s);
    return 0;
}
