/* The sieve of Eratosthenes over an array. */
#include <stdio.h>
#include <stdlib.h>

static volatile int limit = 2000000;

int main(void) {
    const int n = limit;
    int* a = calloc((size_t)n + 1, sizeof *a);
    for (int i = 2; i <= n; ++i)
        a[i] = 1;
    /* `i <= n / i` tests i * i <= n without overflow: for 2000000 the last such i is 1414.
       Multiples below i * i were already cleared through a smaller factor. */
    for (int i = 2; i <= n; ++i)
        if (a[i] == 1 && i <= n / i)
            for (int k = i; k <= n / i; ++k)
                a[i * k] = 0;
    int count = 0;
    for (int i = 2; i <= n; ++i)
        if (a[i] == 1)
            count = count + 1;
    printf("%d\n", count);
    free(a);
    return 0;
}
