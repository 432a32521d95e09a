/* What the units of the frames program share: a tally the recursion fills,
   and two functions gcc inlines even at -O0, one calling the other. */
struct tally {
  int count;
  long sum;
};

static inline __attribute__((always_inline)) int clamp(int v, int low, int high) {
  int r = v;
  if (r < low)
    r = low;
  if (r > high)
    r = high;
  return r;
}

static inline __attribute__((always_inline)) int scaled(int v) {
  int c = clamp(v, 0, 40);
  return c * 2;
}

int descend(int n, struct tally *t);
void note(struct tally *t, int value);
