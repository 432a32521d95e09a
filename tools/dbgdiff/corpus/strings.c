/* Arrays of characters as programs hold them: with and without a zero byte,
   rows of a table, inside a union, and a buffer read full of text, each followed by more
   text. */
#include <stdio.h>
#include <string.h>

union word {
  int i;
  unsigned char b[4];
};

static int shown(const signed char *unended, const unsigned char *after, const union word *w) {
  return unended[0] + after[0] + w->b[0];
}

int main(void) {
  unsigned char after[4] = {'h', 'i', 0, 0};
  signed char unended[3] = {9, 10, 65};
  char table[2][4] = {{'a', 'b', 'c', 'd'}, {'x', 0, 'y', 0}};
  char ended[6] = "word";
  union word w;
  char read[4096];
  w.i = 0x01020304;
  for (int i = 0; i < (int)sizeof read; ++i)
    read[i] = (char)('a' + i % 26);
  printf("%d %s %c %c\n", shown(unended, after, &w), ended, table[0][0], read[4095]);
  return 0;
}
