/* Functions inlined into a loop at -O2, their code in pieces interleaved
   with the loop's: each piece's record says where its call is entered. */
int table[64];

static inline __attribute__((always_inline)) int twist(int a, int b) {
  int t = a * 7 + b;
  return t ^ (t >> 3);
}

static inline __attribute__((always_inline)) int blend(const char *text, int i, int scale) {
  int w = text[i & 3] * scale;
  table[w & 63] += scale;
  if (__builtin_expect(w > 1000, 0))
    w = w % 1000 + table[scale & 63];
  w += twist(scale, i);
  w += text[(i + 1) & 3];
  return w;
}

int blend_word(char **argv, int argc) {
  int sum = 0;
  for (int i = 0; i < 6; ++i)
    sum += blend(argv[0], i, argc + i);
  return sum;
}

int main(int argc, char **argv) { return blend_word(argv, argc) & 1; }
