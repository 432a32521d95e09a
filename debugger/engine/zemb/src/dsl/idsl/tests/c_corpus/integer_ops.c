/* Integer code: conditional moves and sets, 64-bit shifts and division, switch tables,
   block copies and fills, bit scans, byte swaps and 16-bit data. */

typedef unsigned long long u64;
typedef long long s64;

int max_int(int a, int b) { return a > b ? a : b; }
unsigned min_unsigned(unsigned a, unsigned b) { return a < b ? a : b; }
int select_ptr(const int *p, int fallback) { return p ? *p : fallback; }
int is_less(int a, int b) { return a < b; }
int is_below(unsigned a, unsigned b) { return a < b; }
int is_equal_ll(s64 a, s64 b) { return a == b; }
/* Each comparison is 0 or 1, so -5 gives 0 - 1 = -1 and 0 gives 0. */
int signum(int x) { return (x > 0) - (x < 0); }
/* True for an odd number of set bits: 7 gives 1, 3 gives 0. */
_Bool parity_set(unsigned x) { return __builtin_parity(x); }

/* In these three shifts n must be 0 to 63; C leaves other counts undefined. */
u64 shl64(u64 x, int n) { return x << n; }
u64 shr64(u64 x, int n) { return x >> n; }
s64 sar64(s64 x, int n) { return x >> n; }
/* The masks keep both counts below 64. For n = 0 the right count is 64 & 63 = 0, and x | x is x. */
u64 rotl64(u64 x, int n) { return (x << (n & 63)) | (x >> ((64 - n) & 63)); }
/* b must not be 0, and the lowest s64 divided by -1 overflows. */
s64 div64(s64 a, s64 b) { return a / b; }
u64 udiv64(u64 a, u64 b) { return a / b; }
/* The remainder takes the sign of the dividend: -7 % 3 is -1. */
s64 mod64(s64 a, s64 b) { return a % b; }
u64 mul64(u64 a, u64 b) { return a * b; }
/* The cast widens a before multiplying; without it the product would wrap at 32 bits. */
u64 mulhi32(unsigned a, unsigned b) { return (u64)a * b; }
unsigned rotr32(unsigned x, int n) { return (x >> (n & 31)) | (x << ((32 - n) & 31)); }

/* The count is undefined for x = 0, here and in clz and ctz64. */
int ctz(unsigned x) { return __builtin_ctz(x); }
int clz(unsigned x) { return __builtin_clz(x); }
int ctz64(u64 x) { return __builtin_ctzll(x); }
int popcount(unsigned x) { return __builtin_popcount(x); }
unsigned bswap32(unsigned x) { return __builtin_bswap32(x); }
u64 bswap64(u64 x) { return __builtin_bswap64(x); }
unsigned short bswap16(unsigned short x) { return __builtin_bswap16(x); }

/* 8 has no case, so it returns -1 from inside the range of the table. */
int classify(int c) {
  switch (c) {
  case 0:
    return 10;
  case 1:
    return 21;
  case 2:
    return 32;
  case 3:
    return 43;
  case 4:
    return 54;
  case 5:
    return 65;
  case 6:
    return 76;
  case 7:
    return 87;
  case 9:
    return 99;
  default:
    return -1;
  }
}

extern void on_event(int code);
/* 'd' reports 3 and then 4, 'z' reports nothing, and codes without a case are passed on negated. */
void dispatch(int code) {
  switch (code) {
  case 'a':
    on_event(1);
    break;
  case 'b':
    on_event(7);
    break;
  case 'd':
    on_event(3);
  /* fall through */
  case 'e':
    on_event(4);
    break;
  case 'g':
    on_event(9);
    break;
  case 'h':
    on_event(11);
    break;
  case 'z':
    return;
  default:
    on_event(-code);
  }
}

/* 96 bytes of words and 9 of tail make 105, padded to 108 where int is 4 bytes; the copy and the
   clear cover the padding too. */
struct block {
  int words[24];
  char tail[9];
};

void copy_block(struct block *d, const struct block *s) { __builtin_memcpy(d, s, sizeof *d); }
void clear_block(struct block *d) { __builtin_memset(d, 0, sizeof *d); }
/* d must have room for 77 bytes. */
void fill_bytes(char *d, int c) { __builtin_memset(d, c, 77); }
void copy_bytes(char *d, const char *s) { __builtin_memcpy(d, s, 63); }

/* The sum is formed in int but narrowed to short on each turn, so it is kept to 16 bits
   throughout. */
short add_shorts(const short *v, int n) {
  short s = 0;
  for (int i = 0; i < n; ++i)
    s = (short)(s + v[i] * 3);
  return s;
}

/* Both operands promote to int before the sum turns unsigned: 1 + -2 gives 0xFFFFFFFF. */
unsigned widen(const unsigned short *w, const signed char *b, int i) { return w[i] + b[i]; }
void store_short(unsigned short *p, unsigned v) { *p = (unsigned short)(v >> 3); }

int string_length(const char *s) {
  int n = 0;
  while (s[n])
    ++n;
  return n;
}

typedef int (*binary_fn)(int, int);
int apply(binary_fn f, int a, int b) { return f(a, b); }
/* The mask limits the index to 0 to 3, but the callee gets i unmasked: i = 5 calls table[1](a, 5). */
int apply_table(binary_fn *table, int i, int a) { return table[i & 3](a, i); }

int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

/* With x = 0 and y = 8, x becomes 256, then 257, then 1 once bit 8 is cleared; 37 / 7 + 1 % 13
   gives 6. */
int bits(unsigned x, unsigned y) {
  x ^= y << 5;
  x |= y >> 3;
  x &= ~(1u << (y & 31));
  return (int)(x * 37u) / 7 + (int)(x % 13u);
}

unsigned char saturate(int v) { return v < 0 ? 0 : v > 255 ? 255 : (unsigned char)v; }

/* i = 37 tests bit 5 of word 1. */
int test_bit(const unsigned *set, unsigned i) { return (set[i / 32] >> (i % 32)) & 1; }

/* volatile makes each turn of spin load and store counter, so the loop can't be folded away. */
static volatile int counter;
void spin(int n) {
  for (int i = 0; i < n; ++i)
    counter += i;
}

/* n must not exceed the number of int arguments that follow it. */
int sum_varargs(int n, ...) {
  __builtin_va_list ap;
  __builtin_va_start(ap, n);
  int s = 0;
  for (int i = 0; i < n; ++i)
    s += __builtin_va_arg(ap, int);
  __builtin_va_end(ap);
  return s;
}

/* Returns the value after the addition, while atomic_swap returns the one before the exchange. */
int atomic_bump(int *p) { return __atomic_add_fetch(p, 5, __ATOMIC_SEQ_CST); }
int atomic_swap(int *p, int v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
/* On a mismatch the value found is written to e, which is a local copy, so the caller learns only
   that the exchange failed. */
_Bool atomic_cas(int *p, int e, int v) {
  return __atomic_compare_exchange_n(p, &e, v, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
