// A small zoo of C++ classes of each kind a debugger shows: bases (two, and a
// virtual one), static, nested, union and reference members, a string and a
// vector, a scoped enumeration, a template's two instances, a class declared
// here and defined in one unit only.
#pragma once

#include <string>
#include <vector>

namespace zoo {

enum class Mood : unsigned char { calm, cross, asleep };
enum Size { small = 1, medium, large };

struct Named {
  std::string name;
  explicit Named(const std::string &text) : name(text) {}
  virtual ~Named() {}
  virtual int legs() const { return 0; }
};

struct Counted {
  static int made;
  int serial;
  Counted() : serial(++made) {}
};

class Pen; // defined in animals.cpp only

class Animal : public Named, public Counted {
public:
  struct Diet {
    int grams;
    double water;
  };
  union Tag {
    int code;
    char letters[4];
  };

  Animal(const std::string &text, Mood mood);
  int legs() const override { return 4; }
  int feed(int grams);
  int weigh(Diet diet) const;
  int describe(int &count) const;
  static int count() { return made; }
  Mood mood() const { return mood_; }

  Size size = medium;
  Diet diet{250, 0.5};
  Tag tag;
  Pen *pen = nullptr;

private:
  Mood mood_;
  int eaten_ = 0;
};

struct Base {
  int id = 7;
};
struct Left : virtual Base {
  int left = 1;
};
struct Right : virtual Base {
  int right = 2;
};
struct Both : Left, Right {
  int both = 3;
  int sum() const;
};

template <class T, int N> struct Ring {
  T items[N] = {};
  int used = 0;
  void put(const T &item) {
    items[used % N] = item;
    ++used;
  }
};

struct Keeper {
  std::string label;
  std::vector<int> weights;
  Animal &favourite;
  Ring<int, 4> numbers;
  Ring<char, 3> letters;
  int tend(const Named &named, int &total);
};

Animal born(const std::string &text);
Pen *new_pen(int width);
int pen_width(const Pen *pen);

} // namespace zoo
