/* Numbers printed one to a line. */
#include <stdio.h>

static volatile int limit = 200000;

int main(void) {
    const int n = limit;
    for (int i = 1; i <= n; ++i)
        printf("%d\n", i);
    return 0;
}
