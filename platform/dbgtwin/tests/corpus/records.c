/* Arrays of structures, enumerations, unions, typedefs, long double and
   function pointers. */
#include <stdio.h>

enum color { red, green = 5, blue, black = -1 };
typedef enum color color_t;

typedef struct item {
  char name[8];
  color_t color;
  long double weight;
  unsigned short count;
  union {
    int whole;
    float part;
  } amount;
} item_t;

typedef int (*compare_fn)(const item_t *, const item_t *);

item_t stock[3] = {
    {"apple", red, 1.5L, 3, {7}}, {"leaf", green, 0.25L, 9, {1}}, {"sky", blue, 100.0L, 1, {2}}};
long double total_weight;
int grid[2][3] = {{1, 2, 3}, {4, 5, 6}};
volatile unsigned long long ticks = 123456789012345ull;

static int heavier(const item_t *a, const item_t *b) { return a->weight > b->weight; }

static const item_t *heaviest(const item_t *items, int count, compare_fn compare) {
  const item_t *best = &items[0];
  for (int i = 1; i < count; ++i)
    if (compare(&items[i], best))
      best = &items[i];
  return best;
}

int main(void) {
  for (int i = 0; i < 3; ++i)
    total_weight += stock[i].weight * stock[i].count;
  const item_t *best = heaviest(stock, 3, heavier);
  enum color shade = best->color;
  printf("%s %d %.2Lf %d %llu\n", best->name, shade, total_weight, grid[1][2], ticks);
  return 0;
}
