/* The Mandelbrot set: a loop of reals left by a flag, n by n points. */
#include <stdio.h>

static volatile int size = 600;

int main(void) {
    const int n = size;
    int s = 0;
    for (int i = 0; i <= n - 1; ++i) {
        const double cy = (double)i * (2.0 / (double)n) - 1.0;
        for (int j = 0; j <= n - 1; ++j) {
            const double cx = (double)j * (3.0 / (double)n) - 2.0;
            double x = 0.0, y = 0.0;
            int w = 1;
            for (int k = 1; k <= 50; ++k)
                if (w) {
                    const double t = x * x - y * y + cx;
                    y = 2.0 * x * y + cy;
                    x = t;
                    if (x * x + y * y > 4.0)
                        w = 0;
                }
            s = s + w;
        }
    }
    printf("%d\n", s);
    return 0;
}
