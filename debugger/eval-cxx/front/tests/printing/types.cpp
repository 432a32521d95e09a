// The types the printing test builds, as the compiler spells them.
struct A {};
template <class T> struct Foo {};
typedef int (*t1)[10];
typedef int *t2[10];
typedef const int *t3;
typedef int *const t4;
typedef int (*(*t5)(char))(int);
typedef int (&t6)[3][4];
typedef int A::*t7;
typedef int (A::*t8)(int) const;
typedef Foo<Foo<int> > t9;
typedef const volatile char *volatile t10;
typedef unsigned long t11;
typedef long double t12[];
