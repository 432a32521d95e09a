/* Calls whose value is a pair of floating halves: pair2 (below, in
   assembler) leaves re in st(0) and im in st(1); the generated procedures
   must take each half from its place. */
#include <stdio.h>

double pair_re, pair_im, v, w, r_re, r_im, r_a, r_b;
void take(void), mix(void), take_pass(void);

__asm__(".text\n"
        ".globl pair2\n"
        "pair2:\n"
        "\tfldl pair_im\n"
        "\tfldl pair_re\n"
        "\tret\n");

int main(void) {
  static const double values[][4] = {
      {1.5, -2.25, 3.0, 0.5}, {0.0, 1e300, -7.0, 1e-300}, {-0.0, 3.75, 2.0, -1.0}};
  int bad = 0, checks = 0;
  for (unsigned k = 0; k < sizeof values / sizeof values[0]; ++k) {
    pair_re = values[k][0];
    pair_im = values[k][1];
    v = values[k][2];
    w = values[k][3];
    r_re = r_im = 0;
    take();
    bad += r_re != pair_re || r_im != pair_im;
    mix();
    volatile double want_a = pair_im * v, want_b = pair_re - w; /* rounded to double */
    bad += r_a != want_a || r_b != want_b;
    r_re = r_im = 0;
    take_pass();
    bad += r_re != pair_re || r_im != pair_im;
    checks += 3;
  }
  if (bad)
    printf("MISMATCH %d of %d pairs\n", bad, checks);
  printf("%d pairs taken\n", checks);
  return 0;
}
