// Declarations and definitions whose decorated names the demangler is checked on.
// Identifiers hold no "_": the comparison script tells codes from names that way.
typedef decltype(sizeof 0) size_type;

struct B {};
struct C {};
union U {
  int i;
};
enum E { e0 };
class K {};
struct intList {};
struct character {};
struct constant {};

// Basic types, pointers, references, const and volatile pointees.
void ty(signed char, unsigned char, char, short, unsigned short, int, unsigned int, long,
        unsigned long, float, double, long double) {}
void lng(long, unsigned long, signed char, double *, long double &) {}
void ptrs(int *, const char *, volatile short *, const volatile long *, int &, const int &) {}
void cv(const volatile int *, volatile char *) {}
void cvp(char *const *, const char *const *) {}
// A bound list starts with Y and its dimension count. Values from 1 to 10 are written as the digit
// one lower and larger ones as hex letters A to P ended by "@". So [10] gives Y09, [3][4] gives
// Y123, and [100], hex 64, gives Y0GE@.
void pa(int (*)[10], int (&)[3][4], char (*)[100]) {}
void fptr(void (*)(int), int(__stdcall *)(int)) {}

// Classes, structures, unions and enumerations; repeated arguments and names.
void agg(B, C *, U, E, K &) {}
// Repeats class names and whole argument types so that back-reference digits appear. The second
// int * becomes a digit, whereas a one-letter type such as int is written out each time.
void rep(B *, B *, C, C, int *, int *, U *, U *) {}
void f(int, char *, char *) {}
B *f13(B *) { return 0; }
void tl(intList, character *, constant &) {}

// Variable argument lists and calling conventions.
void *g(const char *, ...) { return 0; }
int va(int, ...) { return 0; }
int __stdcall sc(int, char *) { return 0; }
int __fastcall fc(int, int) { return 0; }

// Nested classes.
struct Q {
  struct R {
    void m(int *, int &);
    static int sn;
  };
};
void Q::R::m(int *, int &) {}
int Q::R::sn;

// Members of every kind, constructors, destructors and operators.
struct A {
  A(B, B *);
  A(const A &);
  virtual ~A();
  A &operator=(const A &);
  int f() const;
  int g();
  int vol() volatile;
  // The two overloads of s differ in return type and arguments, so their names share "?s@A@@SA"
  // and part after it.
  static void s();
  static int s(int);
  int k(B *, B &) const;
  virtual int v(int);
  A operator+(A);
  A &operator+=(int);
  A &operator<<(int);
  int operator!() const;
  int operator[](int);
  A *operator->();
  int operator()(int);
  void *operator new(size_type);
  void operator delete(void *);
  static int *x;
  static const int c;
};
A::A(B, B *) {}
A::A(const A &) {}
A::~A() {}
A &A::operator=(const A &) { return *this; }
int A::f() const { return 0; }
int A::g() { return 0; }
int A::vol() volatile { return 0; }
void A::s() {}
int A::s(int) { return 0; }
int A::k(B *, B &) const { return 0; }
int A::v(int) { return 0; }
A A::operator+(A a) { return a; }
A &A::operator+=(int) { return *this; }
A &A::operator<<(int) { return *this; }
int A::operator!() const { return 0; }
int A::operator[](int) { return 0; }
A *A::operator->() { return this; }
int A::operator()(int) { return 0; }
char pool[16];
// Hands out the same static buffer on each call, and the matching delete does nothing. The bodies
// are there to give the operators a definition, not to allocate.
void *A::operator new(size_type) { return pool; }
void A::operator delete(void *) {}
int *A::x;
const int A::c = 1;

struct V {
  operator int();
};
V::operator int() { return 0; }

// Static data members and global variables.
int x;
const int *p;
// A const object at namespace scope has internal linkage by default; extern gives this pointer an
// external name.
extern int *const pc = 0;
volatile short vs;
void (*fp)(int);
A *pa2;

// Class templates with type and integral arguments.
template <class T> struct Foo {
  Foo();
  Foo(const Foo &);
  Foo &operator=(const Foo &);
  void take(Foo *, T);
  T t;
};
template <class T> Foo<T>::Foo(const Foo &) {}
template <class T> Foo<T> &Foo<T>::operator=(const Foo &) { return *this; }
template <class T> void Foo<T>::take(Foo *, T) {}
// Explicit instantiation makes the compiler emit the members that have a definition, without any
// use of them. Foo's default constructor is declared but not defined, so it is not among them.
template struct Foo<int>;
template struct Foo<B>;
template struct Foo<Foo<int>>;

template <class T, class S> struct Two {
  void m(T, S);
};
template <class T, class S> void Two<T, S>::m(T, S) {}
template struct Two<int, char *>;
template struct Two<Foo<int>, B>;

template <int N> struct Buf {
  void m();
  static int z;
};
template <int N> void Buf<N>::m() {}
template <int N> int Buf<N>::z = N;
// The values cover both number forms: 3 and 10 are single digits ($02, $09), while 0, 16 and 300
// need hex letters ($0A@, $0BA@, $0BCM@).
template struct Buf<0>;
template struct Buf<3>;
template struct Buf<10>;
template struct Buf<16>;
template struct Buf<300>;

void g(Foo<B>, B *, Foo<B> *) {}
void un(U, Foo<int>, Foo<int>) {}

// Kept as the demangler reads them.
namespace N {
int nv;
void nf(int) {}
} // namespace N

struct VB {
  int vb;
};
struct VD : virtual VB {
  VD();
};
// Defining the constructor here makes the compiler emit the virtual base table it has to install.
VD::VD() {}

struct L1 {
  virtual void g();
};
struct L2 {
  virtual void g();
};
struct Cm : L1, L2 {
  // Overrides g of both bases. A call through L2 arrives with a pointer to the second base, so the
  // compiler adds a thunk that adjusts it, with a decorated name of its own.
  void g() override;
};
void L1::g() {}
void L2::g() {}
void Cm::g() {}

template <int N> int tk() { return N; }
template int tk<4>();
// A negative argument is written with a "?" before the digits, here $0?0.
template struct Buf<-1>;

void *operator new[](size_type) { return pool; }
void operator delete[](void *) noexcept {}

void bb(bool, wchar_t, long long) {}
int __vectorcall vc(int) { return 0; }

int loc() {
  static int ls = tk<4>();
  return ls;
}
// The initialiser is a call, so it runs at program start in a function the compiler generates,
// under a special name.
int dyn = loc();
