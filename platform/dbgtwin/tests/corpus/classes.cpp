// C++ of each kind the twin names: namespaces (one inside another and an
// anonymous one), classes with a base and a virtual base, member functions
// (const, static, virtual, overloaded, operators, constructors and
// destructors), a static member, a class template's two instances and a
// function template's; a class of two bases (one at an offset), bit fields
// in it and in a member's unnamed structure, bools, static constants and a
// static reference to an object of its class.
namespace ark {

struct Shape {
  explicit Shape(int sides) : sides(sides) {}
  virtual ~Shape() {}
  virtual int area() const { return 0; }
  int sides;
  static int made;
};
int Shape::made = 0;

struct Named : virtual Shape {
  Named() : Shape(0) {}
  const char *name = "named";
};

class Box : public Named {
public:
  Box(int width, int height) : Shape(4), width_(width), height_(height) { ++made; }
  int area() const override { return width_ * height_; }
  Box &operator+=(int grow) {
    width_ += grow;
    return *this;
  }
  static int count() { return made; }
  int scale(int by) { return area() * by; }
  int scale(int by, int plus) { return area() * by + plus; }

private:
  int width_;
  int height_;
};

struct Tagged {
  unsigned kind : 3;
  unsigned live : 1;
  int delta : 4;
};

struct Priced {
  double price = 1.5;
};

class Crate : public Box, public Priced {
public:
  static const int kSlots = 6;
  static constexpr bool kSealed = true;
  static constexpr char kMark = 'C';
  static const Crate &spare;
  Crate() : Shape(4), Box(1, 1) {}
  bool full = false;
  bool flags[2] = {true, false};
  struct {
    unsigned shelf : 5;
    unsigned row : 3;
    short bay;
  } place{};
  Tagged tag{};
  union {
    int whole;
    char parts[4];
  };
};

namespace inner {
template <class T, int N> struct Stack {
  T items[N];
  int used = 0;
  void push(const T &item) { items[used++ % N] = item; }
  T top() const { return items[(used - 1) % N]; }
};

template <class T> T twice(T value) { return value + value; }
} // namespace inner

const Crate spare_crate;
const Crate &Crate::spare = spare_crate;

} // namespace ark

namespace {
int hidden(int x) { return x * 3; }
struct Local {
  int n;
};
int look(const Local &local, const char *const *names, ark::Box *box) {
  return local.n + names[0][0] + box->area();
}
} // namespace

int main() {
  ark::Box box(2, 3);
  box += 1;
  ark::inner::Stack<int, 4> numbers;
  ark::inner::Stack<char, 2> letters;
  numbers.push(box.scale(2));
  letters.push('a');
  int total = numbers.top() + letters.top() + box.scale(1, 2) + ark::Box::count();
  total += ark::inner::twice(total) + static_cast<int>(ark::inner::twice(0.5)) + hidden(1);
  const char *names[] = {"a"};
  total += look(Local{1}, names, &box);
  ark::Crate crate;
  crate.place.shelf = 3;
  crate.tag.delta = -2;
  crate.whole = 7;
  total += crate.kSlots + crate.place.shelf + crate.full + ark::Crate::spare.full + crate.tag.delta +
           crate.whole + (crate.kSealed ? 1 : 0) + crate.kMark;
  return total > 1000 ? 1 : 0;
}
