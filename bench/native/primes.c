/* Primes by division: the remainder in the inner loop. As in Kavro, a counted loop runs its body
   at least once, so 2 is taken for divisible by itself. */
#include <stdio.h>

static volatile int size = 15000;

int main(void) {
    const int n = size;
    int count = 0;
    for (int i = 2; i <= n; ++i) {
        int prime = 1, d = 2;
        do {
            if (prime && i % d == 0)
                prime = 0;
            ++d;
        } while (d <= i - 1);
        count = count + prime;
    }
    printf("%d\n", count);
    return 0;
}
