// Overload sets and calls. A declaration line ends with its candidate's tag, a call line with its
// case's name; the test builds the same sets in the front end and resolves each call.
struct A {};
struct B : A {};
struct D : B {};

namespace promote {
void f(int);  // @promote.int
void f(long); // @promote.long
void call(short s) { f(s); } // #promote
} // namespace promote

namespace crossed {
void f(int, long); // @crossed.il
void f(long, int); // @crossed.li
void call(int a, int b) { f(a, b); } // #crossed
} // namespace crossed

namespace constness {
struct S {
  void m();       // @constness.plain
  void m() const; // @constness.const
};
void onConst(const S &s) { s.m(); } // #constness.onconst
void onPlain(S &s) { s.m(); }       // #constness.onplain
} // namespace constness

namespace derived {
void g(B *); // @derived.b
void g(A *); // @derived.a
void call(D *d) { g(d); } // #derived
} // namespace derived

namespace voidptr {
void p(void *); // @voidptr.void
void p(A *);    // @voidptr.a
void call(D *d) { p(d); } // #voidptr
} // namespace voidptr

namespace twoconversions {
void f(double); // @twoconversions.double
void f(long);   // @twoconversions.long
void call(int i) { f(i); } // #twoconversions
} // namespace twoconversions

namespace exact {
void f(char); // @exact.char
void f(int);  // @exact.int
void call(char c) { f(c); } // #exact
} // namespace exact

namespace floating {
void f(double); // @floating.double
void f(int);    // @floating.int
void call(float x) { f(x); } // #floating
} // namespace floating

namespace ellipsis {
void f(int); // @ellipsis.int
void f(...); // @ellipsis.dots
void call(double x) { f(x); } // #ellipsis
} // namespace ellipsis

namespace defaults {
void h(int, int = 0); // @defaults.two
void h(int);          // @defaults.one
void call(int i) { h(i); } // #defaults
} // namespace defaults

namespace enumop {
enum E { e1 };
int operator+(E, int); // @enumop.user
int call(E e, int i) { return e + i; } // #enumop
} // namespace enumop

namespace enumtie {
enum E { e1 };
int operator+(E, long); // @enumtie.user
int call(E e, int i) { return e + i; } // #enumtie
} // namespace enumtie

namespace enumbuiltin {
enum E { e1 };
enum F { f1 };
int operator+(F, int); // @enumbuiltin.user
int call(E e, int i) { return e + i; } // #enumbuiltin
} // namespace enumbuiltin

namespace classop {
struct V {};
V operator+(V, V); // @classop.user
V call(V a, V b) { return a + b; } // #classop
} // namespace classop
