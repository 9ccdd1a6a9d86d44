/* A matrix stored as rows: an array of rows, each row an array of its own. */
#include <stdio.h>
#include <stdlib.h>

static volatile int size = 1000;

int main(void) {
    const int n = size;
    int** m = malloc((size_t)n * sizeof *m);
    for (int i = 0; i <= n - 1; ++i) {
        int* r = malloc((size_t)n * sizeof *r);
        m[i] = r;
        for (int j = 0; j <= n - 1; ++j)
            r[j] = i + j;
    }
    int s = 0;
    for (int i = 0; i <= n - 1; ++i) {
        const int* r = m[i];
        for (int j = 0; j <= n - 1; ++j)
            s = s + r[j];
    }
    printf("%d\n", s);
    for (int i = 0; i <= n - 1; ++i)
        free(m[i]);
    free(m);
    return 0;
}
