/* A main that takes no arguments, holds a double and calls nothing: gcc
   realigns its stack and keeps its locals relative to ESP. What it calls is
   inlined, one inlined function inside another. */
typedef double ratio_t;

static int doublings;

static inline __attribute__((always_inline)) int twice(int v) {
  int t = v + v;
  ++doublings;
  return t;
}

static inline __attribute__((always_inline)) int quad(int v) {
  int q = twice(v);
  return twice(q);
}

int main(void) {
  ratio_t ratio = 1.5;
  int count = 2;
  {
    int inner = count * 3;
    count = quad(inner);
  }
  return count + (int)ratio + doublings;
}
