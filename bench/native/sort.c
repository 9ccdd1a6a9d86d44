/* Bubble sort: comparisons and exchanges of the elements of an array. */
#include <stdio.h>

static volatile int size = 3000;
static int a[3000];

int main(void) {
    const int n = size;
    int x = 12345;
    for (int i = 0; i < n; ++i) {
        x = (x * 1103 + 12345) % 65536;
        a[i] = x;
    }
    for (int i = 0; i <= n - 2; ++i)
        for (int j = 0; j <= n - 2 - i; ++j)
            if (a[j] > a[j + 1]) {
                const int t = a[j];
                a[j] = a[j + 1];
                a[j + 1] = t;
            }
    printf("%d %d\n", a[0], a[n - 1]);
    return 0;
}
