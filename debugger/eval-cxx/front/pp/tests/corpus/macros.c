/*
 * Exercises pasting, stringizing and rescanning with empty operands and self-reference: AA goes to
 * BB and back to AA, then stops because a name is not expanded inside its own expansion.
 */
#define EMPTY
#define LPAREN (
#define RPAREN )
#define F(x, y) x + y
#define ELLIP_FUNC(x) x
#define CALL(f, a) f(a)
#define SELF SELF + 1
#define AA BB
#define BB AA
#define PASTE(a, b) a ## b
#define PASTE3(a, b, c) a ## b ## c
#define STR(x) #x
#define XSTR(x) STR(x)
#define NOARGS() value
int a = F(1, 2) EMPTY;
int b = CALL(ELLIP_FUNC, 7);
int c = SELF;
int d = AA + BB;
int e = PASTE(, y) + PASTE(x, ) + PASTE(,) 1;
int f = PASTE3(a, , c) + PASTE3(1, 2, 3);
char *g = STR() XSTR(EMPTY) STR( "q\"" '\'' ) STR(a
  b);
int h = NOARGS() + NOARGS ();
int i = PASTE(+, =) 1;
int j = PASTE(<<, =) PASTE(-, >);
/* The parenthesis may follow on a later line; this gives 3 + 4. */
F
(3, 4)
