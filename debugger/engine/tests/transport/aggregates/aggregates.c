/* Aggregates as programs hold them: arrays of structures and unions,
   unnamed members, typedef'd unnamed structures, nested structures, arrays
   inside structures reached through pointers, and a character array member
   of a structure a null pointer points to. */
#include <stdio.h>
#include <stddef.h>

struct point {
  int x, y;
};

union word {
  int i;
  unsigned char b[4];
  short h[2];
};

typedef struct {
  int a;
  int b;
} pair_t;

struct slot {
  int kind;
  union {
    void *p;
    long off;
  } top;
  struct {
    short lo;
    short hi;
  } range;
};

struct box {
  char tag;
  union {
    int i;
    char c;
  } u;
};

struct outer {
  int before;
  struct {
    int a;
    int b;
  } in;
  union {
    int n;
    unsigned char k;
  };
  struct {
    int x2;
    int y2;
  };
};

struct group {
  int count;
  const char *names[3];
  int arr[5];
};

struct holder {
  int id;
  struct group *g;
  struct point corner[2];
};

struct node {
  int value;
  struct node *next;
};

/* A compiler's section, its name after its data, and the state that points
   to the current one: none before code is made. */
struct section {
  unsigned long data_offset;
  unsigned char *data;
  int sh_num;
  char reserved[64];
  char name[8];
};

struct state {
  struct section *cur_text_section;
  struct section *text_section;
};

struct point pts[3] = {{1, 2}, {3, 4}, {5, 6}};
union word words[2] = {{0x11223344}, {0x55667788}};
pair_t pairs[2] = {{7, 8}, {9, 10}};
pair_t gpair = {21, 22};
struct slot slots[2];
struct box gbox = {'q', {0x41424344}};
struct outer gb = {1, {2, 3}, {0x1234}, {4, 5}};
struct group grp = {3, {"ann", "bob", "cy"}, {10, 20, 30, 40, 50}};
struct holder hold = {9, &grp, {{11, 12}, {13, 14}}};
struct node nodes[3] = {{100, &nodes[1]}, {200, &nodes[2]}, {300, 0}};
struct node *g_head = &nodes[0];
int ia[4] = {5, 6, 7, 8};
void *g_vp;
struct section text_section = {12, 0, 1, {0}, ".text"};
struct state gstate = {0, &text_section};

int visit(struct point *pa, struct slot *s, struct box *b, struct holder *h, struct group *p,
          int i) {
  int total = pa[1].x + s->kind + b->u.i + h->id + p->arr[i];
  return total;
}

int main(void) {
  slots[0].kind = 1;
  slots[0].top.p = &gb;
  slots[0].range.lo = -2;
  slots[0].range.hi = 300;
  slots[1].kind = 2;
  slots[1].top.off = 0x1000;
  g_vp = &pts[2];
  printf("%d\n", visit(pts, &slots[0], &gbox, &hold, &grp, 2));
  return 0;
}
