// What both sides include: an inline function is defined, weak, in each object that uses it.
inline int twice(int n) { return 2 * n; }
int f();
int g();
// A constructor has two mangled names, complete and base, for one symbol.
struct Counter {
  Counter();
  int value;
};
