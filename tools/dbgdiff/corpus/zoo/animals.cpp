/*
 * Carries out what the zoo's animals and keeper do, and makes pens for callers that see only a
 * declaration of Pen. Each new animal draws its serial from the shared counter made, which weigh
 * and describe then use. A keeper's round adds up legs through the virtual call and records each
 * running total in a vector and two rings.
 */
#include "zoo.h"

namespace zoo {

int Counted::made = 0;

// Complete only here, so other units hold a pointer and go through new_pen and pen_width.
class Pen {
public:
  int width;
  int depth;
  Animal *tenant;
};

Animal::Animal(const std::string &text, Mood mood) : Named(text), mood_(mood) {
  tag.code = 0x41424344;
}

// Returns all the grams eaten so far, not just this meal. The mood turns cross only once the diet
// drops below 0; with the starting 250, a meal of 100 leaves 150.
int Animal::feed(int grams) {
  eaten_ += grams;
  diet.grams -= grams;
  if (diet.grams < 0)
    mood_ = Mood::cross;
  return eaten_;
}

// The parameter hides the member diet, so the animal's own diet plays no part.
int Animal::weigh(Diet diet) const {
  int weight = diet.grams + serial * 10;
  return weight;
}

// Named::legs() is called by its qualified name, which bypasses Animal's override and adds 0. For
// Tom with serial 1, two animals made and count at 0, count becomes 1 + 3 = 4 and the result 42.
int Animal::describe(int &count) const {
  int letters = static_cast<int>(name.size());
  count += serial + letters + Named::legs();
  return count * 10 + zoo::Counted::made;
}

int Both::sum() const { return id + left + right + both; }

int Keeper::tend(const Named &named, int &total) {
  total += named.legs();
  weights.push_back(total);
  numbers.put(total);
  letters.put(static_cast<char>('a' + total % 26));
  return total;
}

Animal born(const std::string &text) {
  Animal young(text, Mood::asleep);
  young.size = small;
  young.diet.grams = 40;
  return young;
}

Pen *new_pen(int width) {
  Pen *pen = new Pen{width, width * 2, nullptr};
  return pen;
}

int pen_width(const Pen *pen) { return pen->width; }

} // namespace zoo
