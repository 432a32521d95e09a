/* A called function over a linked list and a global, for the window
   program's road: main's locals, sum_list's parameters and locals. */
#include <stdio.h>

struct node {
  int value;
  struct node *next;
};

int counter = 0x1234;

int sum_list(struct node *p, int bias) {
  int total = bias;
  while (p != 0) {
    total += p->value;
    p = p->next;
  }
  counter += total;
  return total;
}

int main(void) {
  struct node last = {7, 0};
  struct node first = {5, &last};
  int result = sum_list(&first, 1);
  printf("result %d\n", result);
  return 0;
}
