/* Situations in a loop: a handler, a situation of one's own and a division by zero, with the
   unwinding of C. */
#include <setjmp.h>
#include <stdio.h>

static volatile int zero = 0;
static jmp_buf handler;
static int s;

static void stop(void) {
    s = s + 1;
    longjmp(handler, 1);
}

static void divide(void) {
    if (zero == 0)
        longjmp(handler, 1);
    s = s + 1 / zero;
}

int main(void) {
    for (int i = 1; i <= 300000; ++i) {
        if (setjmp(handler) == 0)
            stop();
        if (setjmp(handler) == 0)
            divide();
    }
    printf("%d\n", s);
    return 0;
}
