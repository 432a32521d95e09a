/* 8-byte alignment of floating arguments: each C routine checks that its
   double lies on an 8-byte boundary and has the value passed, and records
   the tag of the call. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "twin.h"

double dval;
int sink;
static int seen[32];
static int bad = 0;

/* The argument slot of the double, found from the address of an integer
   argument beside it (gcc copies a double argument before taking its
   address). */
static int note(const char *slot, double x, int tag) {
  double in_slot;
  memcpy(&in_slot, slot, sizeof in_slot);
  if ((uintptr_t)slot & 7) {
    printf("MISMATCH call %d: the double at %p is not 8-byte aligned\n", tag, (const void *)slot);
    bad = 1;
  }
  if (x != dval || in_slot != dval) {
    printf("MISMATCH call %d: got %g (%g in its slot), want %g\n", tag, x, in_slot, dval);
    bad = 1;
  }
  ++seen[tag];
  return tag;
}

static int plain(int tag) {
  ++seen[tag];
  return tag;
}

static void want_int(int got, int want, int tag) {
  if (got != want) {
    printf("MISMATCH call %d: integer argument %d, want %d\n", tag, got, want);
    bad = 1;
  }
}

int cd(double x, int tag) { return note((const char *)&tag - 8, x, tag); }
int cid(int i, double x, int tag) {
  want_int(i, 100, tag);
  return note((const char *)&i + 4, x, tag);
}
int ciid(int i, int j, double x, int tag) {
  want_int(i, 100, tag);
  want_int(j, 101, tag);
  return note((const char *)&j + 4, x, tag);
}
int cdi(double x, int i, int tag) {
  want_int(i, 101, tag);
  return note((const char *)&i - 8, x, tag);
}
int cnone(int tag) { return plain(tag); }
int cnone2(int i, int tag) {
  want_int(i, 100, tag);
  return plain(tag);
}

int main(void) {
  dval = 1234.5;
  a1();
  a2();
  a3();
  a4();
  a5();
  a6();
  a7();
  for (unsigned k = 0; k < sizeof double_tags / sizeof double_tags[0]; ++k)
    if (seen[double_tags[k]] == 0) {
      printf("MISMATCH call %d never made\n", double_tags[k]);
      bad = 1;
    }
  printf("%d calls checked\n", (int)(sizeof double_tags / sizeof double_tags[0]));
  return bad;
}
