/* The placements of n queens: a recursive search with arrays of what is taken. */
#include <stdio.h>

static volatile int size = 12;
static int n, solutions, column[32], diag1[64], diag2[64];

static void place(int r) {
    if (r == n) {
        ++solutions;
        return;
    }
    for (int c = 0; c <= n - 1; ++c)
        if (column[c] == 0 && diag1[r + c] == 0 && diag2[r - c + n - 1] == 0) {
            column[c] = 1, diag1[r + c] = 1, diag2[r - c + n - 1] = 1;
            place(r + 1);
            column[c] = 0, diag1[r + c] = 0, diag2[r - c + n - 1] = 0;
        }
}

int main(void) {
    n = size;
    place(0);
    printf("%d\n", solutions);
    return 0;
}
