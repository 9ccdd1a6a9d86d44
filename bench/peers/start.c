/* Start: a program that prints one number, the cost of starting. */
#include <stdio.h>

int main(void) {
    printf("0\n");
    return 0;
}
