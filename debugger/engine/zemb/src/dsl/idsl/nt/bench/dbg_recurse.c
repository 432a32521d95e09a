/* Recurses 1000 calls deep and calls bottom there, then returns. */
volatile int sink;

__attribute__((noinline)) void bottom(void) { sink = 1; }

__attribute__((noinline)) int down(int n) {
  if (n == 0) {
    bottom();
    return 0;
  }
  return down(n - 1) + 1;
}

int main(void) {
  sink = down(999);
  return 0;
}
