/* main(void) with a double that calls nothing: gcc realigns its stack and
   keeps its locals relative to ESP. What it calls is inlined, twice. */
static inline __attribute__((always_inline)) int twice(int v) {
  int t = v + v;
  return t;
}

int main(void) {
  double d = 1.5;
  int i = 2;
  i = twice(i) * 3;
  {
    double half = d / 2;
    i += (int)half;
  }
  i += twice(i);
  return i + (int)d;
}
