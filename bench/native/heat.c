/* Heat on a segment: arrays of reals, step by step. */
#include <stdio.h>

static volatile int size = 2000;
static double a[2000], b[2000];

int main(void) {
    const int n = size;
    double *u = a, *v = b, s = 0.0;
    u[n / 2] = 1000.0;
    for (int k = 1; k <= 500; ++k) {
        for (int i = 1; i <= n - 2; ++i)
            v[i] = u[i] + 0.25 * (u[i - 1] - 2.0 * u[i] + u[i + 1]);
        double* t = u;
        u = v;
        v = t;
    }
    for (int i = 0; i < n; ++i)
        s = s + u[i] * u[i];
    printf("%f\n", s);
    return 0;
}
