/* Exercises argument expansion: an argument is expanded before substitution except under #, so
   BOTH(LIMIT) gives "LIMIT" 100. Rescanning goes on into the text after a call, so ID(LIMIT F) (5)
   ends as 100 [5], while F LIMIT stays uncalled. */
#define LIMIT 100
#define EMPTY
#define TWO 1 + 1
#define SELF SELF
#define NAME F
#define AGAIN LIMIT
#define F(x) [x]
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define STR(x) #x
#define BOTH(x) STR(x) x
#define ID(x) x
#define CALL(f, a) f(a)
int a = MAX(LIMIT, count + 1) + MAX(EMPTY, TWO);
int b = MAX( LIMIT , EMPTY LIMIT EMPTY );
int c = ID(SELF) + ID(ID(SELF)) + ID(NAME(3)) + ID(NAME) (4);
int d = BOTH(LIMIT) BOTH( TWO  ) BOTH(EMPTY);
int e = ID(AGAIN) + ID(F) + CALL(F, LIMIT) + CALL(ID, TWO * LIMIT);
int f = ID(
  LIMIT
  TWO) + MAX(ID(LIMIT), ID(TWO));
int g = ID(F LIMIT) ID(LIMIT F) (5);
#define SHOW(x) #x = x
#define SHOW2(x) x = #x
#define SHOW3(x, y) #x y x #y
char *h = SHOW(count + 1) SHOW2(a * b) SHOW3(p, q) SHOW(LIMIT) SHOW( ) SHOW3(, r);
