/* Lines of Russian text printed, one to a line. */
#include <stdio.h>

static volatile int count = 200000;

int main(void) {
    const int n = count;
    for (int i = 1; i <= n; ++i)
        puts("Съешь же ещё этих мягких французских булок, да выпей чаю.");
    return 0;
}
