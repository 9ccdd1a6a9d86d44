/* A product of matrices kept as rows: the row taken from the array of rows in the inner loop.
   32-bit integers that wrap, as Kavro's. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static volatile int size = 200;

int main(void) {
    const int n = size;
    int32_t** a = malloc(sizeof(int32_t*) * (size_t)n);
    int32_t** b = malloc(sizeof(int32_t*) * (size_t)n);
    for (int i = 0; i < n; ++i) {
        a[i] = malloc(sizeof(int32_t) * (size_t)n);
        b[i] = malloc(sizeof(int32_t) * (size_t)n);
        for (int j = 0; j < n; ++j) {
            a[i][j] = i + j;
            b[i][j] = i - j;
        }
    }
    uint32_t t = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t* ra = a[i];
        for (int j = 0; j < n; ++j) {
            uint32_t s = 0;
            for (int k = 0; k < n; ++k) {
                const int32_t* r = b[k];
                s += (uint32_t)ra[k] * (uint32_t)r[j];
            }
            t += s;
        }
    }
    printf("%d\n", (int32_t)t);
    return 0;
}
