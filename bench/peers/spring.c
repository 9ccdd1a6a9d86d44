/* A chain of weights on springs: positions and velocities in arrays of reals. */
#include <stdio.h>

static volatile int size = 1000;
static double x[1000], v[1000];

int main(void) {
    const int n = size;
    const double dt = 0.01;
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        x[i] = (double)(i % 7) * 0.1;
        v[i] = 0.0;
    }
    for (int t = 1; t <= 10000; ++t) {
        for (int i = 1; i <= n - 2; ++i) {
            const double f = x[i - 1] - 2.0 * x[i] + x[i + 1];
            v[i] = v[i] + f * dt;
        }
        for (int i = 1; i <= n - 2; ++i)
            x[i] = x[i] + v[i] * dt;
    }
    for (int i = 0; i < n; ++i)
        s = s + x[i] * x[i] + v[i] * v[i];
    printf("%f\n", s);
    return 0;
}
