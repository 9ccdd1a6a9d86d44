/* An array as a function's argument: elements read through the parameter. 32-bit integers that
   wrap, as Kavro's. */
#include <stdint.h>
#include <stdio.h>

static volatile int count = 3000000;
static int32_t a[1000];

static __attribute__((noinline)) int32_t edges(const int32_t* v, int n) {
    return v[0] + v[n - 1];
}

int main(void) {
    const int m = count;
    uint32_t s = 0;
    for (int i = 0; i <= 999; ++i)
        a[i] = i;
    for (int i = 1; i <= m; ++i)
        s += (uint32_t)edges(a, 1000);
    printf("%d\n", (int32_t)s);
    return 0;
}
