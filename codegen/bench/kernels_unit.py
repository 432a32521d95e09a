#!/usr/bin/python3
"""Three small kernels for comparing generated code: a loop that sums an
array of ints, a loop of string copies, and a loop of 64-bit multiplications.
Without an argument: the kernels as W-code text for wcasm (level 3: the back
end runs at -I 2). With --c: the same kernels in C. With --driver: the C
program that sets up the data, runs one kernel (named by its first argument)
and prints a checksum of what it computed."""
import sys


def k(v, size=4):
    if size == 8:
        return "const/value v1=%d v2=%d dtype=5 size=8" % (v, -1 if v < 0 else 0)
    return "const/value v1=%d dtype=5 size=%d" % (v, size)


def counted(last, body):
    """i = first; do { body; i += 1 } while (i <= last)."""
    return (["label/labelref label=1"] + body +
            ["load/sym sym=$i", k(1), "add/plain", "store/sym sym=$i",
             "load/sym sym=$i", "load/sym sym=$%s" % last, "op21/plain", "jt/jump v1=1",
             "ret/plain", "exit/plain"])


def wcode():
    out = ["options lang=5 level=3",
           "type type=&p4 size=4 dtype=4"]
    for p in ("ksum", "kcopy", "kmul"):
        out.append('declare sym=$%s class=10 dtype=14 name="%s"' % (p, p))
    out.append('declare sym=$strcpy class=11 dtype=14 attr=64 name="__strcpy"')
    for name in ("i", "r", "last", "reps"):
        out.append('declare sym=$%s class=4 dtype=5 size=4 align=4 name="%s"' % (name, name))
    for name in ("p_dst", "p_src", "r_ptr"):
        out.append('declare sym=$%s class=4 dtype=4 size=4 align=4 name="%s"' % (name, name))
    for name in ("acc", "x"):
        out.append('declare sym=$%s class=4 dtype=5 size=8 align=8 name="%s"' % (name, name))
    out.append('declare sym=$a class=4 dtype=13 size=%d align=4 name="a"' % (4 * ELEMENTS))
    for p in ("ksum", "kcopy", "kmul"):
        out.append("entry sym=$%s linkage=31" % p)
    out.append("entry sym=$strcpy linkage=31 type=&p4")
    out.append("file w")
    # r = 0; i = 0; do { r += a[i]; i++ } while (i <= last)
    out += ["entry/sym sym=$ksum", k(0), "store/sym sym=$r", k(0), "store/sym sym=$i"]
    out += counted("last", ["load/sym sym=$r", "addr/sym sym=$a", "load/sym sym=$i", k(4),
                            "mul/plain", "aadd/plain", "iload/value dtype=5 size=4",
                            "add/plain", "store/sym sym=$r"])
    # i = 1; do { r_ptr = strcpy(p_dst, p_src); i++ } while (i <= reps)
    out += ["entry/sym sym=$kcopy", k(1), "store/sym sym=$i"]
    out += counted("reps", ["load/sym sym=$p_src", "load/sym sym=$p_dst",
                            "call/call callee=$strcpy args=2", "store/sym sym=$r_ptr"])
    # i = 1; do { acc = acc * x + i; i++ } while (i <= reps)
    out += ["entry/sym sym=$kmul", k(1), "store/sym sym=$i"]
    out += counted("reps", ["load/sym sym=$acc", "load/sym sym=$x", "mul/plain",
                            "load/sym sym=$i", "cvt/convert word=8 byte=5", "add/plain",
                            "store/sym sym=$acc"])
    return "\n".join(out)


ELEMENTS = 100000

C_KERNELS = """#include <string.h>
int i, r, last, reps;
char *p_dst, *p_src, *r_ptr;
long long acc, x;
int a[%d];
void ksum(void) {
  r = 0;
  i = 0;
  do {
    r += a[i];
    i++;
  } while (i <= last);
}
void kcopy(void) {
  i = 1;
  do {
    r_ptr = strcpy(p_dst, p_src);
    i++;
  } while (i <= reps);
}
void kmul(void) {
  i = 1;
  do {
    acc = acc * x + i;
    i++;
  } while (i <= reps);
}
""" % ELEMENTS

DRIVER = """#include <stdio.h>
#include <string.h>
extern int i, r, last, reps;
extern char *p_dst, *p_src, *r_ptr;
extern long long acc, x;
extern int a[%d];
void ksum(void);
void kcopy(void);
void kmul(void);
static char src[1001], dst[1001];
int main(int argc, char **argv) {
  const char *kernel = argc > 1 ? argv[1] : "";
  int passes = argc > 2 ? atoi(argv[2]) : 1;
  unsigned sum = 0;
  if (strcmp(kernel, "sum") == 0) {
    for (int j = 0; j < %d; ++j)
      a[j] = j * 7 - 3;
    last = %d - 1;
    for (int p = 0; p < passes; ++p) {
      ksum();
      sum += (unsigned)r;
    }
  } else if (strcmp(kernel, "copy") == 0) {
    for (int j = 0; j < 1000; ++j)
      src[j] = (char)('a' + j %% 26);
    p_dst = dst;
    p_src = src;
    reps = passes;
    kcopy();
    sum = (unsigned)strlen(dst) + (unsigned)(r_ptr - dst) + (unsigned char)dst[999];
  } else if (strcmp(kernel, "mul") == 0) {
    acc = 1;
    x = 6364136223846793005LL;
    reps = passes;
    kmul();
    sum = (unsigned)acc ^ (unsigned)(acc >> 32);
  } else {
    return 2;
  }
  printf("%%s %%u\\n", kernel, sum);
  return 0;
}
""" % (ELEMENTS, ELEMENTS, ELEMENTS)

if "--c" in sys.argv:
    print(C_KERNELS)
elif "--driver" in sys.argv:
    print("#include <stdlib.h>\n" + DRIVER)
else:
    print(wcode())
