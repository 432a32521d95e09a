/*
 * Builds two animals, a keeper and a pen, uses them through values, base references and base
 * pointers, and gathers the results in one number. The order matters: serials follow construction,
 * and the pen must be set before its width is read. The sum in secret ends at 307, so the program
 * exits with 0.
 */
#include "zoo.h"

namespace {
int secret = 42;
struct Hidden {
  int inside;
  const char *text;
};
Hidden hidden{5, "hidden"};
int unseen(const Hidden &of) { return of.inside + 1; }
} // namespace

int main() {
  zoo::Animal cat("Tom", zoo::Mood::calm);
  zoo::Animal kitten = zoo::born("Kit");
  cat.pen = zoo::new_pen(3);
  // The keeper holds a reference to cat, not a copy, so cat must outlive it.
  zoo::Keeper keeper{"north", {1, 2}, cat, {}, {}};
  int total = 0;
  keeper.tend(cat, total);
  keeper.tend(kitten, total);
  int eaten = cat.feed(100);
  zoo::Animal::Diet diet{70, 1.25};
  int weight = kitten.weigh(diet);
  zoo::Both both;
  int sum = both.sum();
  zoo::Named &named = cat;
  zoo::Counted *counted = &kitten;
  int width = zoo::pen_width(cat.pen);
  int described = 0;
  // The call first changes described to 4 through its reference parameter; the assignment then
  // replaces that with the result, 42.
  described = cat.describe(described);
  secret +=
      hidden.inside + eaten + weight + sum + width + named.legs() + counted->serial + described;
  secret += unseen(hidden);
  return secret > 1000 ? 1 : 0;
}
