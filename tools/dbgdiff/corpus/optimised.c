/* What an optimising compiler makes of small functions: a recursion, a
   comparator qsort calls, a double in an x87 register, a value that moves
   from register to register, and a function only ever inlined. */
#include <stdio.h>
#include <stdlib.h>

struct item {
  int key;
  const char *name;
};

static struct item items[] = {{7, "seven"}, {3, "three"}, {9, "nine"}, {1, "one"}, {5, "five"}};

/* The sign of the difference gives qsort an ascending order. Plain subtraction holds here because
   the keys are small; keys far apart, such as INT_MIN and 1, would overflow. */
static int __attribute__((noinline)) by_key(const void *a, const void *b) {
  const struct item *left = a;
  const struct item *right = b;
  int order = left->key - right->key;
  return order;
}

/* Halves the range until one value is left, adds the level reached to it, and returns the largest
   such sum. The count must be at least 1, because a leaf reads values[0]. For 1, 3, 5, 7, 9 from
   level 1, the 9 is reached at level 4 and gives 13. */
static int __attribute__((noinline)) depth(const int *values, int count, int level) {
  if (count <= 1)
    return level + values[0];
  int half = count / 2;
  int low = depth(values, half, level + 1);
  int high = depth(values + half, count - half, level + 1);
  return low > high ? low : high;
}

/* Each value is halved before it is added, so the result is half the usual average: the five keys
   sum to 25, giving 12.5 / 5 = 2.5. A count of 0 would divide zero by zero. */
static double __attribute__((noinline)) mean(const int *values, int count) {
  double sum = 0;
  for (int i = 0; i < count; ++i)
    sum += values[i] * 0.5;
  return sum / count;
}

static inline __attribute__((always_inline)) int vowels(const char *text) {
  int count = 0;
  for (const char *at = text; *at != 0; ++at)
    if (*at == 'a' || *at == 'e' || *at == 'i' || *at == 'o' || *at == 'u')
      ++count;
  return count;
}

/* Unsigned arithmetic wraps on overflow, which the multiplication relies on. With rounds at 0 or
   below, the seed comes back unchanged. */
static unsigned __attribute__((noinline)) mix(unsigned seed, int rounds) {
  unsigned state = seed;
  for (int round = 0; round < rounds; ++round) {
    unsigned next = state * 1103515245u + 12345u;
    state = next ^ (next >> 7);
  }
  return state;
}

int main(int argc, char **argv) {
  int keys[5];
  /* Sorting comes first, since the copy into keys and the later lookup by index both use the
     sorted order. */
  qsort(items, 5, sizeof items[0], by_key);
  for (int i = 0; i < 5; ++i)
    keys[i] = items[i].key;
  int deepest = depth(keys, 5, argc);
  double average = mean(keys, 5);
  int low = vowels(argv[0]);
  /* The remainder keeps the index inside the five items. Run without arguments, deepest is 13, so
     items[3], "seven", is read and high is 2. */
  int high = vowels(items[deepest % 5].name);
  unsigned mixed = mix((unsigned)argc, deepest);
  printf("%d %g %d %d %u %s\n", deepest, average, low, high, mixed, argv[0]);
  return 0;
}
