/* An integral by rectangles: a function of a real argument in the loop. */
#include <stdio.h>

static volatile int count = 2000000;

static double f(double x) {
    return x * x + 1.0 / (1.0 + x);
}

int main(void) {
    const int n = count;
    const double h = 1.0 / (double)n;
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s = s + f((double)i * h);
    printf("%f\n", s * h);
    return 0;
}
