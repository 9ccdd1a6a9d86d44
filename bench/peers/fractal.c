/* The Mandelbrot set: for every point of a grid, the steps z := z * z + c until |z| exceeds 2
   (at most a limit); the sum of the steps over all points. Real numbers, evaluated in the order
   the other languages evaluate them (no contraction into fused multiply-adds). */
#include <stdio.h>

static volatile int width = 320, height = 240, most = 200;

int main(void) {
    const int w = width, h = height, limit = most;
    int total = 0;
    for (int py = 0; py <= h - 1; ++py) {
        const double y0 = (double)py * 2.5 / (double)h - 1.25;
        for (int px = 0; px <= w - 1; ++px) {
            const double x0 = (double)px * 3.5 / (double)w - 2.5;
            double x = 0.0, y = 0.0;
            int n = 0;
            for (int k = 1; k <= limit; ++k) {
                const double xx = x * x, yy = y * y;
                if (xx + yy > 4.0)
                    break;
                y = 2.0 * x * y + y0;
                x = xx - yy + x0;
                n = k;
            }
            total = total + n;
        }
    }
    printf("%d\n", total);
    return 0;
}
