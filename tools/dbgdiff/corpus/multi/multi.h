/* What the units of the multi-file program share: the structures of its
   tables and the names each unit defines for the others. */
#ifndef MULTI_H
#define MULTI_H

struct item {
  int id;
  char name[8];
  double weight;
};

struct config {
  int level;
  const char *label;
  struct item *current;
};

typedef int (*op_fn)(int, int);

/* main.c */
extern int gcount;
/* table.c */
extern struct item items[3];
extern struct config gconf;
extern char title[16];
extern op_fn ops[3];
int op_add(int a, int b);
int op_sub(int a, int b);
int op_mul(int a, int b);
int table_sum(void);
/* shape.c */
int shape_area(int w, int h);

#endif
