/* Values easily shown wrongly: each kind of pointer's address, bit fields of
   64-bit types, of enumerations and of one signed bit, flexible array members,
   a character array member and locals in the order they are declared. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum color { RED, GREEN, BLUE, WHITE = 7 };
typedef enum { NEGATIVE = -2, NONE, POSITIVE } sign_t;

struct owner {
  const char *name;
  int id;
};

struct fields {
  int on : 1;
  unsigned int ready : 1;
  enum color col : 4;
  sign_t sign : 3;
  unsigned long long wide : 40;
  long long swide : 33;
  unsigned long long whole : 64;
  _Bool yes : 1;
  int after;
};

struct message {
  int length;
  char text[];
};

struct series {
  short count;
  int values[];
};

const char *g_msg = "global";
struct owner g_owner = {"keeper", 7};
struct fields g_fields = {-1,   1, BLUE, NEGATIVE, 0x123456789aULL, -4294967295LL,
                          0xfedcba9876543210ULL, 1, 5};

static int twice(int x) { return 2 * x; }

static int pointers(const char *s, char **argv, struct owner *o) {
  char buffer[8] = "buf";
  char *b = buffer;
  unsigned char *ub = (unsigned char *)buffer;
  signed char *sb = (signed char *)buffer;
  int number = 3;
  int *ip = &number;
  void *vp = &number;
  int (*fp)(int) = twice;
  int(*row)[2] = 0;
  const char **names = (const char **)argv;
  struct owner **oo = &o;
  return s[0] + b[0] + ub[1] + sb[2] + *ip + (vp != 0) + fp(1) + (row == 0) + (names != 0) +
         (*oo)->id;
}

static int flags(struct fields *f, int round) {
  struct fields held = *f;
  int seen = held.on + f->ready + f->col + f->sign + (int)f->wide + (int)f->swide + f->after;
  return seen + round;
}

static int flexible(struct message *m, struct series *sr) {
  int last = sr->values[sr->count - 1];
  return m->length + last;
}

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

struct section g_text = {12, 0, 1, {0}, ".text"};
struct state g_state = {0, &g_text};

int main(int argc, char **argv) {
  struct fields local = g_fields;
  struct message *m = malloc(sizeof *m + 6);
  struct series *sr = malloc(sizeof *sr + 3 * sizeof(int));
  int total = 0;
  m->length = 5;
  strcpy(m->text, "hello");
  sr->count = 3;
  sr->values[0] = 10;
  sr->values[1] = -20;
  sr->values[2] = 30;
  /* Only the second round holds -1 in the one-bit field, only the third GREEN. */
  for (int round = 0; round < 3; ++round) {
    local.on = round == 1 ? -1 : 0;
    local.col = round == 2 ? GREEN : WHITE;
    local.sign = (sign_t)(round - 1);
    local.wide += round;
    total += flags(&local, round);
  }
  total += flags(&g_fields, 3);
  total += pointers(g_msg, argv, &g_owner);
  total += flexible(m, sr);
  printf("%d\n", total);
  free(m);
  free(sr);
  return argc > 1;
}
