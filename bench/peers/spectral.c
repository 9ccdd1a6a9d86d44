/* The spectral norm: a function of two integers with a real result in the inner loop. */
#include <math.h>
#include <stdio.h>

static volatile int size = 1000;
static double u[1000], v[1000], w[1000];

static double a(int i, int j) {
    return 1.0 / (double)((i + j) * (i + j + 1) / 2 + i + 1);
}

static void times(int n, double* to, const double* from, int transpose) {
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j)
            s = s + (transpose ? a(j, i) : a(i, j)) * from[j];
        to[i] = s;
    }
}

int main(void) {
    const int n = size;
    double vbv = 0.0, vv = 0.0;
    for (int i = 0; i < n; ++i)
        u[i] = 1.0;
    for (int k = 1; k <= 5; ++k) {
        times(n, w, u, 0);
        times(n, v, w, 1);
        times(n, w, v, 0);
        times(n, u, w, 1);
    }
    for (int i = 0; i < n; ++i) {
        vbv = vbv + u[i] * v[i];
        vv = vv + v[i] * v[i];
    }
    printf("%f\n", sqrt(vbv / vv));
    return 0;
}
