/* A function gcc inlines at -O0 and a recursion five calls deep, each
   level with its own values, as a step over and the call stack show them. */
static inline __attribute__((always_inline)) int twice(int v) {
  int t = v + v;
  return t;
}

int descend(int n) {
  int here = n * 10;
  if (n == 5)
    return here;
  return descend(n + 1) + here;
}

int main(void) {
  int start = 4;
  int doubled = twice(start);
  int total = descend(1);
  return total + doubled == 0;
}
