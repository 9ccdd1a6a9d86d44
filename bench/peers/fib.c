/* Recursive calls: the Fibonacci numbers by their definition. */
#include <stdio.h>

static volatile int start = 32;
static int sum;

static void fib(int n) {
    if (n < 2)
        sum += n;
    else {
        fib(n - 1);
        fib(n - 2);
    }
}

int main(void) {
    fib(start);
    printf("%d\n", sum);
    return 0;
}
