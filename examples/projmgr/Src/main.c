/*
 * Greets "world" through greet and exits with 0.
 */
#include "greet.h"

int main(void) {
  greet("world");
  return 0;
}
