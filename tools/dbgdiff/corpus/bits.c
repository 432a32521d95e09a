/* Bit fields signed and unsigned, enumerations and char buffers holding
   strings. */
#include <stdio.h>
#include <string.h>

enum Color { RED, GREEN, BLUE, WHITE = 7 };
typedef enum { SMALL = -1, LARGE = 100 } size_kind;

struct flags {
  unsigned int ready : 1;
  /* A plain int bit field is signed under gcc, so this single bit holds only 0 and -1. */
  int on : 1;
  int level : 3;
  unsigned int mode : 4;
  signed int offset : 6;
  unsigned int wide : 17;
  enum Color color;
  char tag;
};

struct label {
  char text[12];
  char code[4];
  const char *name;
};

struct flags gf = {1, -1, -3, 9, -17, 70000, BLUE, 'q'};
char greeting[16] = "hello";
struct label labels[2] = {{"first", "ab", "one"}, {"second", "cd", "two"}};

static int paint(struct flags *f, enum Color c, size_kind k) {
  int score = f->level + f->offset;
  char buf[10];
  strcpy(buf, "paint");
  buf[0] = 'P';
  if (c == BLUE)
    score += 100;
  /* For gf, BLUE and SMALL the score is -3 - 17 + 100 - 1 + 9 = 88, and 'a' in buf[1] makes it
     185. */
  score += (int)k + f->mode;
  return score + buf[1];
}

static void rename_label(struct label *l, const char *to) {
  char old[12];
  strcpy(old, l->text);
  /* At most 11 bytes are written, so the last byte keeps the zero from the static initializer and
     text stays terminated. */
  strncpy(l->text, to, sizeof l->text - 1);
  l->code[0] = old[0];
}

int main(void) {
  struct flags local = gf;
  enum Color c = GREEN;
  size_kind k = LARGE;
  int total = 0;
  local.level = 2;
  /* The largest value six signed bits can hold. */
  local.offset = 31;
  local.on = 0;
  total += paint(&gf, BLUE, SMALL);
  total += paint(&local, c, k);
  rename_label(&labels[1], "renamed");
  printf("%d %s %s\n", total, labels[1].text, greeting);
  return 0;
}
