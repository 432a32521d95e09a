/*
 * Calls sum, then twice, and prints the external r afterwards.
 */
#include <stdio.h>
int n = 5;
extern int r;
void sum(void);
void twice(void);
int main(void) {
  sum();
  twice();
  printf("%d\n", r);
  return 0;
}
