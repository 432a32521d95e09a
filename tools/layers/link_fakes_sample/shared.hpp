// What both sides include: an inline function is defined, weak, in each object that uses it.
inline int twice(int n) { return 2 * n; }
int f();
int g();
