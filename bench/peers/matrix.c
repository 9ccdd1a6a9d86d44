/* A two-dimensional array, as Kavro's m[i, j]. */
#include <stdio.h>
#include <stdlib.h>

static volatile int size = 1000;

int main(void) {
    const int n = size;
    /* `m` points to rows of n ints in one contiguous block, so m[i][j] lies i * n + j ints in and
       one free releases everything. */
    int (*m)[n] = malloc(sizeof(int[n][n]));
    for (int i = 0; i <= n - 1; ++i)
        for (int j = 0; j <= n - 1; ++j)
            m[i][j] = i + j;
    int s = 0;
    for (int i = 0; i <= n - 1; ++i)
        for (int j = 0; j <= n - 1; ++j)
            s = s + m[i][j];
    printf("%d\n", s);
    free(m);
    return 0;
}
