/* "__decimal_program", the interpreter of the decimal programs that
   generated code calls:
   - called with eax = the program's address and edx = the caller's frame
     base; answers in eax and keeps every other register;
   - an instruction is a word (byte 0 the operation, byte 1 the flags: 0x08
     round, 0x10/0x20/0x40 operand 1/2/3 reached through a frame word that
     holds its address), one descriptor word per operand (bits 14-17 the
     format, 18-23 the digit count or, for binary items, the byte count,
     24-30 a signed scale, 31 a frame item) and one displacement per operand
     (a static item's address, else its offset from the frame base);
   - a source operand's value is its stored integer times 10**scale; a
     result stores its value times 10**scale, truncated toward zero or, with
     the round flag, rounded half away from zero, keeping its low digits;
   - a division keeps its remainder (of the truncated quotient) for
     "eRemainder1" and "eMODA1" (made non-negative, as the back end's binary
     modulo is); a comparison keeps the sign of operand 2 - operand 1;
   - a division by zero raises the divide error, as a binary division by
     zero does (ZERODIVIDE under the PL/I run time); when a handler resumes,
     its quotient, remainder and modulo are 0, so that the items the program
     reads later (its temporaries among them) hold packed values;
   - "eReturnControl" answers that sign, "eRetStateIndicators" answers 2
     when a result lost digits, else that sign; "eCauseException" raises the
     overflow exception (int 4) when a result lost digits (counted in
     __decimal_exceptions; answering 2 when a handler resumes), else
     answers that sign;
   - values are computed exactly, in integers of up to 192 digits (items
     have up to 63; a value past 192 stops the program);
   - binary items (formats 0 and 8) are 1, 2, 4 or 8 bytes, the 8-byte ones
     the low word first;
   - a long form (flags 0x01/0x02/0x04) names an element of an array: its
     item's address plus (index - lower bound) times the item's length, the
     index read from the index item; the lower bound is 0 (bound flag 0x20),
     1 (0x40) or the word after the bound; with bound flag 0x10 an index
     outside lower bound .. bound stops the program. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static void fail(const char *why) {
  fprintf(stderr, "decimal program: %s\n", why);
  exit(2);
}

/* ---- work integers ----
   Items hold up to 63 digits and scales reach 63, so products and aligned
   sums need far more than 64 bits (the i386 compiler has no wider type): a
   sign and a magnitude of fixed 32-bit limbs, the low limb first. 640 bits
   hold 192 digits, more than any product of two items or sum of two
   aligned ones. */
#define LIMBS 20

typedef struct {
  uint32_t w[LIMBS];
  int neg;
} Big;

static const uint32_t P10[10] = {1u,      10u,      100u,      1000u,      10000u,
                                 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

static int big_is_zero(const Big *a) {
  for (int i = 0; i < LIMBS; ++i)
    if (a->w[i] != 0)
      return 0;
  return 1;
}

/* Zero has no sign. */
static Big norm(Big a) {
  if (big_is_zero(&a))
    a.neg = 0;
  return a;
}

static Big big_of_u64(uint64_t v) {
  Big a = {{0}, 0};
  a.w[0] = (uint32_t)v;
  a.w[1] = (uint32_t)(v >> 32);
  return a;
}

static Big big_of_i64(int64_t v) {
  Big a = big_of_u64(v < 0 ? 0 - (uint64_t)v : (uint64_t)v);
  a.neg = v < 0;
  return a;
}

/* The low 64 bits of the two's complement. */
static int64_t big_low64(const Big *a) {
  uint64_t m = (uint64_t)a->w[1] << 32 | a->w[0];
  return (int64_t)(a->neg ? 0 - m : m);
}

static int mag_cmp(const Big *a, const Big *b) {
  for (int i = LIMBS - 1; i >= 0; --i)
    if (a->w[i] != b->w[i])
      return a->w[i] < b->w[i] ? -1 : 1;
  return 0;
}

static Big mag_add(const Big *a, const Big *b) {
  Big r = {{0}, 0};
  uint64_t carry = 0;
  for (int i = 0; i < LIMBS; ++i) {
    carry += (uint64_t)a->w[i] + b->w[i];
    r.w[i] = (uint32_t)carry;
    carry >>= 32;
  }
  if (carry != 0)
    fail("value out of range");
  return r;
}

/* a - b for a >= b. */
static Big mag_sub(const Big *a, const Big *b) {
  Big r = {{0}, 0};
  uint32_t borrow = 0;
  for (int i = 0; i < LIMBS; ++i) {
    uint64_t d = (uint64_t)a->w[i] - b->w[i] - borrow;
    r.w[i] = (uint32_t)d;
    borrow = (uint32_t)(d >> 63);
  }
  return r;
}

/* a + sign * b */
static Big big_add(const Big *a, const Big *b, int sign) {
  int bneg = sign < 0 ? !b->neg : b->neg;
  Big r;
  if (a->neg == bneg) {
    r = mag_add(a, b);
    r.neg = a->neg;
  } else if (mag_cmp(a, b) >= 0) {
    r = mag_sub(a, b);
    r.neg = a->neg;
  } else {
    r = mag_sub(b, a);
    r.neg = bneg;
  }
  return norm(r);
}

/* a = a * m + add */
static void mag_mul_small(Big *a, uint32_t m, uint32_t add) {
  uint64_t carry = add;
  for (int i = 0; i < LIMBS; ++i) {
    carry += (uint64_t)a->w[i] * m;
    a->w[i] = (uint32_t)carry;
    carry >>= 32;
  }
  if (carry != 0)
    fail("value out of range");
}

static Big big_mul(const Big *a, const Big *b) {
  Big r = {{0}, a->neg != b->neg};
  for (int i = 0; i < LIMBS; ++i) {
    if (a->w[i] == 0)
      continue;
    uint64_t carry = 0;
    for (int j = 0; j < LIMBS; ++j) {
      if (i + j >= LIMBS) {
        if (b->w[j] != 0)
          fail("value out of range");
        continue;
      }
      carry += (uint64_t)a->w[i] * b->w[j] + r.w[i + j];
      r.w[i + j] = (uint32_t)carry;
      carry >>= 32;
    }
    if (carry != 0)
      fail("value out of range");
  }
  return norm(r);
}

/* a * 10**n, n >= 0 */
static Big times_pow10(Big a, int n) {
  if (n < 0)
    fail("scale out of range");
  for (; n > 0; n -= 9)
    mag_mul_small(&a, P10[n < 9 ? n : 9], 0);
  return a;
}

static Big pow10_big(int n) { return times_pow10(big_of_u64(1), n); }

/* a = a / d (magnitudes), answering the remainder. */
static uint32_t mag_div_small(Big *a, uint32_t d) {
  uint64_t rest = 0;
  for (int i = LIMBS - 1; i >= 0; --i) {
    rest = rest << 32 | a->w[i];
    a->w[i] = (uint32_t)(rest / d);
    rest %= d;
  }
  return (uint32_t)rest;
}

static int bit_length(const Big *a) {
  for (int i = LIMBS - 1; i >= 0; --i)
    if (a->w[i] != 0) {
      int b = 32;
      while (!(a->w[i] >> (b - 1) & 1))
        --b;
      return 32 * i + b;
    }
  return 0;
}

static Big mag_shl(Big a, int bits) {
  for (; bits > 0; --bits) {
    if (a.w[LIMBS - 1] >> 31)
      fail("value out of range");
    for (int i = LIMBS - 1; i > 0; --i)
      a.w[i] = a.w[i] << 1 | a.w[i - 1] >> 31;
    a.w[0] <<= 1;
  }
  return a;
}

/* Quotient truncated toward zero and its remainder (the sign of n). */
static void big_divmod(const Big *n, const Big *d, Big *q, Big *r) {
  if (big_is_zero(d))
    fail("division by zero");
  Big qm = *n, rm = {{0}, 0};
  qm.neg = 0;
  if (bit_length(d) <= 32) {
    rm.w[0] = mag_div_small(&qm, d->w[0]);
  } else {
    Big dm = *d;
    dm.neg = 0;
    Big zero = {{0}, 0};
    qm = zero;
    for (int i = bit_length(n) - 1; i >= 0; --i) {
      rm = mag_shl(rm, 1);
      rm.w[0] |= n->w[i / 32] >> (i % 32) & 1;
      if (mag_cmp(&rm, &dm) >= 0) {
        rm = mag_sub(&rm, &dm);
        qm.w[i / 32] |= 1u << (i % 32);
      }
    }
  }
  qm.neg = n->neg != d->neg;
  rm.neg = n->neg;
  *q = norm(qm);
  *r = norm(rm);
}

static double big_to_double(const Big *a) {
  double f = 0;
  for (int i = LIMBS - 1; i >= 0; --i)
    f = f * 4294967296.0 + a->w[i];
  return a->neg ? -f : f;
}

/* The whole number f (already without a fraction, or truncated here). */
static Big big_of_double(double f) {
  if (f != f || f - f != 0) /* not a number, or infinite */
    fail("value out of range");
  int neg = f < 0;
  if (neg)
    f = -f;
  int halvings = 0;
  while (f >= 18446744073709551616.0) { /* exact: a power of two */
    f *= 0.5;
    ++halvings;
  }
  Big a = mag_shl(big_of_u64((uint64_t)f), halvings);
  a.neg = neg;
  return norm(a);
}

/* ---- packed decimal items ---- */

/* v's low digits (the pad half byte of an even count 0); 1 when digits
   were lost on the left. */
static int pack(unsigned char *p, int digits, Big v) {
  int bytes = digits / 2 + 1;
  unsigned char nibble[2 * 32] = {0};
  int nonzero = 0;
  for (int i = 0; i < digits; ++i) {
    nibble[i] = (unsigned char)mag_div_small(&v, 10);
    nonzero |= nibble[i];
  }
  int lost = !big_is_zero(&v);
  p[bytes - 1] = (unsigned char)(nibble[0] << 4 | (v.neg && nonzero ? 0xD : 0xC));
  for (int i = bytes - 2, k = 1; i >= 0; --i, k += 2)
    p[i] = (unsigned char)(nibble[k + 1] << 4 | nibble[k]);
  return lost;
}

static Big unpack(const unsigned char *p, int digits) {
  int bytes = digits / 2 + 1;
  Big m = {{0}, 0};
  for (int i = 0; i < bytes; ++i) {
    int hi = p[i] >> 4, lo = p[i] & 0xF;
    if (hi > 9 || (i < bytes - 1 && lo > 9))
      fail("bad packed digit");
    mag_mul_small(&m, 10, (uint32_t)hi);
    if (i < bytes - 1)
      mag_mul_small(&m, 10, (uint32_t)lo);
  }
  int sign = p[bytes - 1] & 0xF;
  if (sign < 0xA)
    fail("bad packed sign");
  m.neg = sign == 0xB || sign == 0xD;
  return norm(m);
}

/* ---- the interpreter ---- */

typedef struct {
  Big m; /* the value is m * 10**e */
  int e;
} Num;

typedef struct {
  unsigned char *at;
  int format, digits, scale;
} Item;

/* n / dv truncated, or rounded half away from zero; the remainder of the
   truncated quotient into *rest. */
static Big divide(const Big *n, const Big *dv, int round, Big *rest) {
  Big qt, rt;
  big_divmod(n, dv, &qt, &rt);
  if (rest != NULL)
    *rest = rt;
  if (round) {
    Big twice = mag_add(&rt, &rt);
    if (mag_cmp(&twice, dv) >= 0) {
      Big one = big_of_u64(1);
      int neg = n->neg != dv->neg;
      qt = mag_add(&qt, &one);
      qt.neg = neg;
    }
  }
  return qt;
}

static Num read_item(const Item *it) {
  Num v = {{{0}, 0}, it->scale};
  switch (it->format) {
  case 0: /* signed binary */
    if (it->digits == 8)
      v.m = big_of_i64(*(int64_t *)it->at);
    else if (it->digits == 4)
      v.m = big_of_i64(*(int32_t *)it->at);
    else if (it->digits == 2)
      v.m = big_of_i64(*(int16_t *)it->at);
    else if (it->digits == 1)
      v.m = big_of_i64(*(int8_t *)it->at);
    else
      fail("binary size");
    break;
  case 8: /* unsigned binary */
    if (it->digits == 8)
      v.m = big_of_u64(*(uint64_t *)it->at);
    else if (it->digits == 4)
      v.m = big_of_u64(*(uint32_t *)it->at);
    else
      fail("binary size");
    break;
  case 1:
    v.m = unpack(it->at, it->digits);
    break;
  case 7: { /* floating: nine decimals below 1e9, whole numbers above */
    double f = it->digits == 8 ? *(double *)it->at : *(float *)it->at;
    if (f > -1e9 && f < 1e9) {
      v.m = big_of_i64((int64_t)(f * 1e9));
      v.e += -9;
    } else {
      v.m = big_of_double(f);
    }
    break;
  }
  default:
    fail("format");
  }
  return v;
}

/* An item's format, digit (or byte) count and scale from its descriptor. */
static Item item_of(uint32_t desc) {
  Item it;
  it.at = NULL;
  it.format = (desc >> 14) & 0xF;
  it.digits = (desc >> 18) & 0x3F;
  it.scale = (int)((desc >> 24) & 0x7F);
  if (it.scale & 0x40)
    it.scale -= 0x80;
  return it;
}

/* A static item's address, a frame item's, or the one a frame word holds. */
static unsigned char *item_address(uint32_t desc, int32_t disp, int through_word,
                                   unsigned char *frame) {
  if (!(desc & 0x80000000u))
    return (unsigned char *)(uintptr_t)(uint32_t)disp;
  if (through_word)
    return *(unsigned char **)(frame + disp);
  return frame + disp;
}

/* Bytes of an item: the element length a long form's index counts in. */
static int item_length(const Item *it) { return it->format == 1 ? it->digits / 2 + 1 : it->digits; }

static int lost_digits;
int __decimal_exceptions;

/* The divide error: the fault of an idiv by a zero register, so that the
   handler finds the divide and its zero divisor at the faulting address and
   may resume after it, as for generated code. The handler may change any
   storage (this file's own among it). */
static void raise_zero_divide(void) {
  int32_t low = 0, high = 0, zero = 0;
  __asm__ volatile("idivl %2" : "+a"(low), "+d"(high) : "c"(zero) : "memory");
}

static double pow10_double(int n) {
  double p = 1;
  while (n-- > 0)
    p *= 10;
  return p;
}

static void write_item(const Item *it, const Num *v, int round) {
  int shift = v->e + it->scale;
  if (it->format == 7) { /* the nearest floating value */
    double f = big_to_double(&v->m);
    f = shift >= 0 ? f * pow10_double(shift) : f / pow10_double(-shift);
    if (it->digits == 8)
      *(double *)it->at = f;
    else
      *(float *)it->at = (float)f;
    return;
  }
  Big m;
  if (shift >= 0) {
    m = times_pow10(v->m, shift);
  } else {
    Big p = pow10_big(-shift);
    m = norm(divide(&v->m, &p, round, NULL));
  }
  switch (it->format) {
  case 0:
  case 8:
    if (it->digits == 8)
      *(int64_t *)it->at = big_low64(&m);
    else if (it->digits == 4)
      *(int32_t *)it->at = (int32_t)big_low64(&m);
    else
      fail("binary size");
    break;
  case 1:
    if (pack(it->at, it->digits, m))
      lost_digits = 1;
    break;
  default:
    fail("format");
  }
}

static Num sum(const Num *l, const Num *rt, int sign) {
  int e = l->e < rt->e ? l->e : rt->e;
  Big a = times_pow10(l->m, l->e - e), b = times_pow10(rt->m, rt->e - e);
  Num s = {big_add(&a, &b, sign), e};
  return s;
}

static int operand_count(int code) {
  switch (code) {
  case 0xC1:
  case 0xC2:
  case 0xC3:
  case 0xC4:
    return 3;
  case 0x81:
  case 0x82:
  case 0x83:
  case 0x84:
  case 0x85:
  case 0x86:
  case 0x87:
  case 0x88:
  case 0x89:
  case 0x8B:
    return 2;
  case 0x46:
  case 0x47:
  case 0x49:
  case 0x4A:
  case 0x4B:
  case 0x4D:
    return 1;
  default:
    fail("operation code");
    return 0;
  }
}

static int32_t __attribute__((used)) dec_run(const uint32_t *p, unsigned char *frame) {
  static const Num one = {{{1}, 0}, 0};
  Num rest = {{{0}, 0}, 0}, divisor = one;
  int32_t sign = 0;
  lost_digits = 0;
  for (;;) {
    uint32_t w = *p++;
    int code = w & 0xFF, flags = (w >> 8) & 0xFF;
    if (code == 0x00)
      return sign;
    if (code == 0x21)
      return lost_digits ? 2 : sign;
    if (code == 0x41) {
      if (!lost_digits)
        return sign;
      ++__decimal_exceptions;
      /* The overflow interrupt, FIXEDOVERFLOW under the PL/I run time: a
         trap, so a handler that returns goes on here. */
      __asm__ volatile("int $4");
      return 2;
    }
    int k = operand_count(code);
    Item it[3];
    const uint32_t *words = p + k; /* the operands' own words */
    for (int i = 0; i < k; ++i) {
      it[i] = item_of(p[i]);
      if (!(flags & (0x01 << i))) {
        it[i].at = item_address(p[i], (int32_t)*words++, flags & (0x10 << i), frame);
        continue;
      }
      /* A long form: the index item, flags, the index item's and the item's
         displacements, the bound, a lower bound word for bound kinds other
         than 0 and 1. */
      uint32_t ix_desc = *words++, lf = *words++;
      int32_t ix_disp = (int32_t)*words++, disp = (int32_t)*words++;
      int bf = (lf >> 8) & 0xFF;
      int64_t bound = bf & 0x80 ? INT64_MAX : (int32_t)*words++;
      int64_t lower = bf & 0x20 ? 0 : bf & 0x40 ? 1 : (int32_t)*words++;
      Item ix = item_of(ix_desc);
      ix.at = item_address(ix_desc, ix_disp, lf & 0x80, frame);
      Num iv = read_item(&ix);
      Big whole;
      if (iv.e >= 0) {
        whole = times_pow10(iv.m, iv.e);
      } else {
        Big p10 = pow10_big(-iv.e);
        whole = divide(&iv.m, &p10, 0, NULL);
      }
      int64_t index = big_low64(&whole);
      if ((bf & 0x10) && (bit_length(&whole) > 63 || index < lower || index > bound))
        fail("subscript out of range");
      it[i].at = item_address(p[i], disp, flags & (0x10 << i), frame) +
                 (index - lower) * item_length(&it[i]);
    }
    p = words;
    int round = (flags & 0x08) != 0;
    /* Left and right operands: operand 3 and 2, or 1 and 2, or 2 alone. */
    Num l = rest, rt = rest, v;
    if (k == 3) {
      l = read_item(&it[2]);
      rt = read_item(&it[1]);
    } else if (k == 2 && (code & 0xF0) == 0x80 && code <= 0x84) {
      l = read_item(&it[0]);
      rt = read_item(&it[1]);
    } else if (k == 2) {
      l = read_item(&it[1]);
    } else if (code != 0x4A && code != 0x4D) {
      l = read_item(&it[0]);
    }
    switch (code & 0x0F) {
    case 0x1: /* add */
      v = sum(&l, &rt, 1);
      break;
    case 0x2: /* subtract */
      v = sum(&l, &rt, -1);
      break;
    case 0x3: /* multiply */
      v.m = big_mul(&l.m, &rt.m);
      v.e = l.e + rt.e;
      break;
    case 0x4: { /* divide: the quotient already at the result's scale */
      if (big_is_zero(&rt.m)) {
        /* An ON-unit may run decimal programs of its own before resuming. */
        int lost = lost_digits;
        raise_zero_divide();
        lost_digits = lost;
        Num zero = {{{0}, 0}, 0};
        v = rest = zero;
        break;
      }
      int t = l.e - rt.e + it[0].scale;
      Big n = l.m, dv = rt.m, left;
      if (t >= 0)
        n = times_pow10(n, t);
      else
        dv = times_pow10(dv, -t);
      Big qt = divide(&n, &dv, 0, &left);
      v.m = divide(&n, &dv, round, NULL);
      v.e = -it[0].scale;
      /* The remainder of the truncated quotient: l - qt * 10**-S * rt. */
      Num back = {big_mul(&qt, &rt.m), rt.e - it[0].scale};
      rest = sum(&l, &back, -1);
      divisor = rt;
      break;
    }
    case 0x5: /* compare, or subtract 2-1 */
      if (code == 0x85) {
        Num a = read_item(&it[1]), b = read_item(&it[0]);
        Num diff = sum(&a, &b, -1);
        sign = big_is_zero(&diff.m) ? 0 : diff.m.neg ? -1 : 1;
        continue;
      }
      fail("operation code");
      break;
    case 0x6:
      v = sum(&l, &one, 1);
      break;
    case 0x7:
      v = sum(&l, &one, -1);
      break;
    case 0x8:
      v = l;
      break;
    case 0x9:
      v = l;
      v.m.neg = !v.m.neg;
      v.m = norm(v.m);
      break;
    case 0xA: /* remainder */
      v = rest;
      break;
    case 0xB:
      v = l;
      v.m.neg = 0;
      break;
    case 0xD: /* modulo: the remainder made non-negative */
      v = rest;
      if (v.m.neg) {
        Num size = divisor;
        size.m.neg = 0;
        v = sum(&v, &size, 1);
      }
      break;
    default:
      fail("operation code");
    }
    write_item(&it[0], &v, round);
  }
}

/* The routine itself: keeps ecx and edx (the C function keeps the rest),
   and the caller's x87 state, whose values may stay on the stack across the
   call: the C function starts from an empty stack. The save area takes 112
   bytes, a multiple of 16, so that the stack keeps its alignment. */
__asm__(".text\n"
        ".globl __decimal_program\n"
        "__decimal_program:\n"
        "  pushl %ecx\n"
        "  pushl %edx\n"
        "  subl $112, %esp\n"
        "  fnsave (%esp)\n"
        "  pushl %edx\n"
        "  pushl %eax\n"
        "  call dec_run\n"
        "  addl $8, %esp\n"
        "  frstor (%esp)\n"
        "  addl $112, %esp\n"
        "  popl %edx\n"
        "  popl %ecx\n"
        "  ret\n");
