// C++ of each kind the twin names: namespaces (one inside another and an
// anonymous one), classes with a base and a virtual base, member functions
// (const, static, virtual, overloaded, operators, constructors and
// destructors), a static member, a class template's two instances and a
// function template's.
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

namespace inner {
template <class T, int N> struct Stack {
  T items[N];
  int used = 0;
  void push(const T &item) { items[used++ % N] = item; }
  T top() const { return items[(used - 1) % N]; }
};

template <class T> T twice(T value) { return value + value; }
} // namespace inner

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
  return total > 1000 ? 1 : 0;
}
