/* Recursion: the towers of Hanoi, the moves counted. */
#include <stdio.h>

static volatile int height = 21;
static int moves;

static void tower(int n, int from, int to, int via) {
    if (n > 0) {
        tower(n - 1, from, via, to);
        ++moves;
        tower(n - 1, via, to, from);
    }
}

int main(void) {
    tower(height, 1, 3, 2);
    printf("%d\n", moves);
    return 0;
}
