/* Calls add in a loop, prints its arguments and VRQ4ZOLT, and exits with N
   given as exit=N (else 7). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int add(int a, int b) {
  int sum = a + b;
  return sum;
}

int main(int argc, char **argv) {
  int code = 7;
  for (int i = 1; i < argc; i++) {
    printf("argument %d: [%s]\n", i, argv[i]);
    if (strncmp(argv[i], "exit=", 5) == 0)
      code = atoi(argv[i] + 5);
  }
  const char *value = getenv("VRQ4ZOLT");
  printf("VRQ4ZOLT=%s\n", value ? value : "(unset)");
  int total = 0;
  for (int i = 0; i < 10; i++)
    total = add(total, i);
  printf("total %d\n", total);
  return code;
}
