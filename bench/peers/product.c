/* The product of two matrices stored as rows: an array of rows, each row an array of its own. */
#include <stdio.h>
#include <stdlib.h>

static volatile int size = 200;

/* The rows come back uninitialised; main fills a and b before reading them and writes every
   element of c. */
static int** Rows(int n) {
    int** m = malloc((size_t)n * sizeof *m);
    for (int i = 0; i < n; ++i)
        m[i] = malloc((size_t)n * sizeof **m);
    return m;
}

int main(void) {
    const int n = size;
    int **a = Rows(n), **b = Rows(n), **c = Rows(n);
    for (int i = 0; i <= n - 1; ++i)
        for (int j = 0; j <= n - 1; ++j) {
            /* a stays in -3..3 and b in -2..2, so with n = 200 an entry of c is at most 200 * 6 =
               1200 in magnitude, and the weighted total at most 40000 * 1200 * 3 = 144 million,
               which fits an int. */
            a[i][j] = (i + j) % 7 - 3;
            b[i][j] = (i * j) % 5 - 2;
        }
    for (int i = 0; i <= n - 1; ++i) {
        const int* ra = a[i];
        int* rc = c[i];
        for (int j = 0; j <= n - 1; ++j) {
            int s = 0;
            for (int k = 0; k <= n - 1; ++k) {
                const int* rb = b[k];
                s = s + ra[k] * rb[j];
            }
            rc[j] = s;
        }
    }
    int total = 0;
    for (int i = 0; i <= n - 1; ++i)
        for (int j = 0; j <= n - 1; ++j)
            total = total + c[i][j] * (j % 3 + 1);
    printf("%d\n", total);
    return 0;
}
