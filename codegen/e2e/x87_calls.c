/* The x87 calls program (x87_calls.sh): the callees written in C with the conventions of
   SelFlat (argument in eax, every register but eax kept) and SaveAll (every
   register kept), both keeping the x87 state, and one that keeps none; then
   the loops of xc_keep and xc_none against the same loops in C. */
#include <stdio.h>

#define ROUNDS 20

double xc_v0, xc_v1, xc_v2, xc_v3, xc_v4, xc_v5, xc_v6, xc_v7, xc_v8, xc_v9;
double xc_a, xc_b, xc_c, xc_xs, xc_xs2;
double xc_kA, xc_kB, xc_kC, xc_kA2, xc_kB2, xc_kC2, xc_nA, xc_nB, xc_nC;
int xc_count;
void xc_keep(void);
void xc_none(void);

static double cs, cs2, cn;
static int full_stack_faults;

/* Eight values pushed and summed: only right on an empty x87 stack. */
static void fill_stack(void) {
  double eight;
  __asm__ volatile("fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n fld1\n"
                   "faddp\n faddp\n faddp\n faddp\n faddp\n faddp\n faddp\n fstpl %0"
                   : "=m"(eight)
                   :
                   : "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  if (eight != 8.0)
    ++full_stack_faults;
}

static int __attribute__((used)) csel_body(int n) {
  fill_stack();
  cs += n * 0.5;
  return 3 * n;
}

static void __attribute__((used)) csave_body(void) {
  fill_stack();
  cs2 += 1.5;
}

/* The C functions keep ebx, esi and edi; the entries keep the rest and the
   x87 state (112 bytes keep the stack's alignment). */
__asm__(".text\n"
        ".globl xc_csel\n"
        "xc_csel:\n"
        "  pushl %ecx\n"
        "  pushl %edx\n"
        "  subl $112, %esp\n"
        "  fnsave (%esp)\n"
        "  pushl %eax\n"
        "  call csel_body\n"
        "  addl $4, %esp\n"
        "  frstor (%esp)\n"
        "  addl $112, %esp\n"
        "  popl %edx\n"
        "  popl %ecx\n"
        "  ret\n"
        ".globl xc_csave\n"
        "xc_csave:\n"
        "  pushl %eax\n"
        "  pushl %ecx\n"
        "  pushl %edx\n"
        "  subl $112, %esp\n"
        "  fnsave (%esp)\n"
        "  call csave_body\n"
        "  frstor (%esp)\n"
        "  addl $112, %esp\n"
        "  popl %edx\n"
        "  popl %ecx\n"
        "  popl %eax\n"
        "  ret\n");

/* An ordinary C function: it finds the x87 stack empty. */
int xc_cnone(int n) {
  fill_stack();
  cn += n;
  return n + 7;
}

static int compare(const char *name, double got, double want) {
  printf("%s %.17g\n", name, got);
  if (got == want)
    return 0;
  printf("MISMATCH: %s %.17g, the C loop %.17g\n", name, got, want);
  return 1;
}

int main(void) {
  double v[10] = {3, 9, 1, 12, 5, 2, 8, 4, 7, 6};
  double *vars[10] = {&xc_v0, &xc_v1, &xc_v2, &xc_v3, &xc_v4,
                      &xc_v5, &xc_v6, &xc_v7, &xc_v8, &xc_v9};
  double deep = v[9];
  for (int k = 8; k >= 0; --k)
    deep = v[k] - deep;
  for (int k = 0; k < 10; ++k)
    *vars[k] = v[k];
  xc_a = 2.0;
  xc_b = 0.75;
  xc_c = 1.5;
  /* The loops in C. */
  double xs = 0, xs2 = 0, kA = 0, kB = 0, kC = 0, kA2 = 0, kB2 = 0, kC2 = 0;
  double nA = 0, nB = 0, nC = 0, want_cs = 0, want_cs2 = 0, want_cn = 0;
  int count = 0;
  for (int i = 0; i < ROUNDS; ++i) {
    double d = i;
    kB = d * d + d;
    xs2 += deep;
    ++count;
    kC += d * d + d;
    xs += deep + i;
    kA += (d * 1.5 + 2.0) * 0.75 + (2 * i + 1);
    want_cs += i * 0.5;
    kA2 += (d * 1.5 + 2.0) * 0.75 + 3 * i;
    kB2 = d * d + d;
    want_cs2 += 1.5;
    kC2 += d * d + d;
  }
  for (int i = 0; i < ROUNDS; ++i) {
    double d = i;
    nB = d * d + d;
    want_cn += i;
    nC += d * d + d;
    want_cn += i;
    nA += (d * 1.5 + 2.0) * 0.75 + (i + 7);
  }
  xc_keep();
  xc_none();
  int bad = 0;
  bad += compare("kA", xc_kA, kA);
  bad += compare("kB", xc_kB, kB);
  bad += compare("kC", xc_kC, kC);
  bad += compare("kA2", xc_kA2, kA2);
  bad += compare("kB2", xc_kB2, kB2);
  bad += compare("kC2", xc_kC2, kC2);
  bad += compare("nA", xc_nA, nA);
  bad += compare("nB", xc_nB, nB);
  bad += compare("nC", xc_nC, nC);
  bad += compare("xs", xc_xs, xs);
  bad += compare("xs2", xc_xs2, xs2);
  bad += compare("count", xc_count, count);
  bad += compare("cs", cs, want_cs);
  bad += compare("cs2", cs2, want_cs2);
  bad += compare("cn", cn, want_cn);
  bad += compare("full stack faults", full_stack_faults, 0);
  return bad != 0;
}
