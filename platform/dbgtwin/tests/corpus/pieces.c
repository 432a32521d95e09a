/* A block whose code is in two pieces: an early return's jump lies apart. */
typedef int tally;
tally hits;

void note(int *s, int n) {
  if (n) {
    int w = s[n];
    s[0] = 0;
    if (w == 0)
      return;
    s[1] = w;
  }
  s[2] = 1;
  hits++;
}

int main(void) {
  int s[4] = {5, 6, 0, 8};
  note(s, 2);
  note(s, 3);
  return s[1] + hits;
}
