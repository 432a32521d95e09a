/* Runs the empty counting loops and compares the counters they leave with C's. */
#include <stdio.h>

/* Each cl_ routine runs one loop and leaves its final counter in a global, which main compares
   with the same do-while loop run in C. */
int cl_i;
int cl_j;
char cl_buf[32];
char *cl_p;
void cl_up(void);
void cl_le(void);
void cl_down(void);
void cl_once(void);
void cl_ne(void);
void cl_from(void);
void cl_addr(void);

static int bad;

static void check(const char *what, long got, long want) {
  printf("%s = %ld\n", what, got);
  if (got != want) {
    printf("MISMATCH %s: C gives %ld\n", what, want);
    bad = 1;
  }
}

int main(void) {
  int i;
  cl_up();
  i = 3;
  do ++i; while (i < 10);
  check("up", cl_i, i);
  cl_le();
  i = 0;
  do ++i; while (7 >= i);
  check("le", cl_i, i);
  cl_down();
  i = 20;
  do --i; while (!(i <= 5));
  check("down", cl_i, i);
  cl_once();
  i = 12;
  /* The body runs before the test, so a start beyond the limit still steps once, to 13. */
  do ++i; while (i < 10);
  check("once", cl_i, i);
  cl_ne();
  i = -4;
  do ++i; while (i != 6);
  check("ne", cl_i, i);
  /* cl_j is the start value cl_from() reads. Starts -3, 2 and 7 end at 10, but 12 ends at 13. */
  for (cl_j = -3; cl_j <= 12; cl_j += 5) {
    cl_from();
    i = cl_j;
    do ++i; while (i < 10);
    check("from", cl_i, i);
  }
  cl_addr();
  {
    char *p = cl_buf + 2;
    do ++p; while (p < cl_buf + 16);
    check("addr", cl_p - cl_buf, p - cl_buf);
  }
  return bad;
}
