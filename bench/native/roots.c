/* A sum of square roots. */
#include <math.h>
#include <stdio.h>

static volatile int count = 20000000;

int main(void) {
    const int n = count;
    double s = 0.0;
    for (int i = 1; i <= n; ++i)
        s = s + sqrt((double)i);
    printf("%f\n", s);
    return 0;
}
