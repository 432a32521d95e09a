/* Adds up doubled indices through a static helper: sum(4) is 0 + 2 + 4 + 6 = 12, so main returns
   0. */
static int twice(int x) { return x * 2; }

int sum(int n) {
  int total = 0;
  for (int i = 0; i < n; i++)
    total += twice(i);
  return total;
}

int main(void) {
  int r = sum(4);
  return r - 12;
}
