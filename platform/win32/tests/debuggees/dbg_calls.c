/* Calls f 20,000 times: conditional breakpoints and hit counts at f. */
volatile int total;

__attribute__((noinline)) void f(int i) {
  total += i;
}

int main(void) {
  for (int i = 0; i < 20000; ++i)
    f(i);
  return total == 199990000 ? 0 : 1;
}
