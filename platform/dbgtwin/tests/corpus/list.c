/* A linked list, a structure with bit fields and an array: the program the
   debugger's road test stops in. */
#include <stdio.h>
#include <stdlib.h>

struct node {
  int value;
  struct node *next;
};

struct flags {
  unsigned ready : 1;
  unsigned mode : 3;
  int level : 5;
  unsigned char tag;
  int field;
};

struct flags g = {1, 5, -3, 'x', 42};
int arr[5] = {10, 20, 30, 40, 50};
int steps;

struct node *push(struct node *head, int value) {
  struct node *p = malloc(sizeof *p);
  p->value = value;
  p->next = head;
  return p;
}

int sum(struct node *p) {
  int k = 0;
  while (p != NULL) {
    k += p->value;
    ++steps;
    p = p->next;
  }
  return k;
}

int main(void) {
  struct node *head = NULL;
  for (int i = 1; i <= 3; ++i)
    head = push(head, i * arr[i]);
  int total = sum(head);
  printf("%d %d %d\n", total, g.field, steps);
  return total == 0;
}
