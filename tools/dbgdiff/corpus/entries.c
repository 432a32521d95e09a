/* Functions as gcc -O2 makes them: one split in two (its test inlined into
   its callers, the rest a clone of its own, lex.part.0) beside its whole
   copy, one cloned with its parameters passed otherwise
   (score.constprop.0.isra.0), and a structure of two pointers passed in two
   registers; entries_blend.c has a function inlined into a loop in pieces. */
#include <stdio.h>

struct token {
  int kind;
  int value;
  const char *text;
};

struct span {
  const char *start;
  const char *end;
};

int table[64];

int blend_word(char **argv, int argc);

/* Its test is small and its rest big: gcc inlines the test into each caller
   and moves the rest apart. */
static int lex(const char *text, struct token *out) {
  if (text[0] == '#')
    return 0;
  int total = 0;
  for (const char *at = text; *at != 0; ++at) {
    if (*at >= '0' && *at <= '9')
      total = total * 10 + (*at - '0');
    else
      table[(unsigned char)*at % 64] += total;
    if (table[total & 63] > 1000)
      table[total & 63] /= 3;
  }
  out->kind = 1 + (total & 1);
  out->value = total;
  out->text = text;
  printf("lexed %s as %d\n", text, total);
  return total;
}

/* Called through a pointer too, so that lex is kept whole beside its part. */
int (*volatile lexer)(const char *, struct token *) = lex;

/* Reads two fields of the structure only, and ignores one parameter: gcc
   passes it the fields instead. */
static int __attribute__((noinline)) score(const struct token *t, int unused) {
  int s = t->value * 3 + t->kind;
  for (int i = 0; i < t->kind; ++i)
    s += table[(s + i) & 63];
  return s;
}

static int __attribute__((noinline)) first(const char *a, struct token *t) { return lex(a, t) + 1; }
static int __attribute__((noinline)) second(const char *a, struct token *t) { return lex(a, t) + 2; }

static int __attribute__((noinline)) count_digits(struct span s, int base) {
  int n = 0;
  for (const char *at = s.start; at < s.end; ++at)
    if (*at >= '0' && *at < '0' + base)
      ++n;
  return n;
}

int main(int argc, char **argv) {
  struct token t = {0, 0, 0};
  int sum = lexer("3", &t);
  for (int i = 0; i < argc + 1; ++i) {
    const char *word = i < argc ? argv[i] : "12x";
    sum += lex(word, &t);
    sum += first("#", &t) + second(word, &t);
    sum += score(&t, i);
    const char *end = word;
    while (*end != 0)
      ++end;
    struct span s = {word, end};
    sum += count_digits(s, 10);
  }
  sum += blend_word(argv, argc);
  printf("%d\n", sum);
  return sum & 1;
}
