/* A small C program for the debugger: build it with gcc -m32 -g -O0. */
#include <stdio.h>

struct square {
  int side;
  int area;
};

static struct square squares[4];

static int area_of(int side) {
  int area = side * side;
  return area;
}

int main(void) {
  int total = 0;
  for (int i = 0; i < 4; ++i) {
    squares[i].side = i + 1;
    squares[i].area = area_of(i + 1);
    total += squares[i].area;
  }
  printf("%d\n", total);
  return 0;
}
