/* A function call in a loop; kept out of line, as a call in the other languages is. */
#include <stdio.h>

static volatile int limit = 3000000;

__attribute__((noinline)) static int f(int x) { return x + 1; }

int main(void) {
    const int n = limit;
    int s = 0;
    for (int i = 1; i <= n; ++i)
        s = f(s);
    printf("%d\n", s);
    return 0;
}
