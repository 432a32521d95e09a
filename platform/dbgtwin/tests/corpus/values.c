/* Pointers compared and subtracted, enumerations and casts to them, bit
   fields signed and unsigned, and char buffers holding strings: values the
   debugger shows as numbers, names and strings. */
#include <string.h>

enum color { red, green, blue = 4 };

struct bits {
  int small : 3;
  int wide : 6;
  unsigned nibble : 4;
  int one : 1;
  unsigned flag : 1;
  int whole;
};

struct point {
  int x, y;
};

struct point pts[3] = {{1, 2}, {3, 4}, {5, 6}};
void *vp = &pts[1];
enum color shade = blue;
char name[8] = "hello";
struct bits packed = {-3, 17, 9, -1, 1, -7};
const char *greeting = "good day";

int probe(struct point *p, struct point *q, enum color c) {
  char word[16];
  struct bits b = packed;
  strcpy(word, "hi there");
  b.wide = -20;
  b.nibble = 3;
  return p->x + q->y + c + word[0] + b.small + b.wide;
}

int main(void) { return probe(&pts[0], &pts[2], green) == 0; }
