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
   - "eReturnControl" answers that sign, "eRetStateIndicators" answers 2
     when a result lost digits, else that sign; "eCauseException" raises the
     overflow exception when a result lost digits (counted in
     __decimal_exceptions, answering 2), else answers that sign;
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

static const int64_t P10[19] = {1LL,
                                10LL,
                                100LL,
                                1000LL,
                                10000LL,
                                100000LL,
                                1000000LL,
                                10000000LL,
                                100000000LL,
                                1000000000LL,
                                10000000000LL,
                                100000000000LL,
                                1000000000000LL,
                                10000000000000LL,
                                100000000000000LL,
                                1000000000000000LL,
                                10000000000000000LL,
                                100000000000000000LL,
                                1000000000000000000LL};

static void fail(const char *why) {
  fprintf(stderr, "decimal program: %s\n", why);
  exit(2);
}

/* ---- packed decimal items ---- */

static void pack(unsigned char *p, int digits, int64_t v) {
  int bytes = digits / 2 + 1;
  uint64_t m = v < 0 ? (uint64_t)(-(v + 1)) + 1 : (uint64_t)v;
  p[bytes - 1] = (unsigned char)((m % 10) << 4 | (v < 0 ? 0xD : 0xC));
  m /= 10;
  for (int i = bytes - 2; i >= 0; --i) {
    p[i] = (unsigned char)(m % 10);
    m /= 10;
    p[i] |= (unsigned char)((m % 10) << 4);
    m /= 10;
  }
}

static int64_t unpack(const unsigned char *p, int digits) {
  int bytes = digits / 2 + 1;
  int64_t m = 0;
  for (int i = 0; i < bytes; ++i) {
    int hi = p[i] >> 4, lo = p[i] & 0xF;
    if (hi > 9 || (i < bytes - 1 && lo > 9))
      fail("bad packed digit");
    m = m * 10 + hi;
    if (i < bytes - 1)
      m = m * 10 + lo;
  }
  int sign = p[bytes - 1] & 0xF;
  if (sign < 0xA)
    fail("bad packed sign");
  return sign == 0xB || sign == 0xD ? -m : m;
}

/* ---- the interpreter ---- */

typedef struct {
  int64_t m; /* the value is m * 10**e */
  int e;
} Num;

typedef struct {
  unsigned char *at;
  int format, digits, scale;
} Item;

static int64_t pow10_of(int n) {
  if (n < 0 || n > 18)
    fail("scale out of range");
  return P10[n];
}

/* n / dv truncated, or rounded half away from zero. */
static int64_t divide(int64_t n, int64_t dv, int round, int64_t *rest) {
  if (dv == 0)
    fail("division by zero");
  int64_t qt = n / dv, rt = n % dv;
  if (rest != NULL)
    *rest = rt;
  if (round && 2 * (rt < 0 ? -rt : rt) >= (dv < 0 ? -dv : dv))
    qt += (n < 0) == (dv < 0) ? 1 : -1;
  return qt;
}

static Num read_item(const Item *it) {
  Num v = {0, it->scale};
  switch (it->format) {
  case 0: /* signed binary */
    if (it->digits == 8)
      v.m = *(int64_t *)it->at;
    else if (it->digits == 4)
      v.m = *(int32_t *)it->at;
    else if (it->digits == 2)
      v.m = *(int16_t *)it->at;
    else if (it->digits == 1)
      v.m = *(int8_t *)it->at;
    else
      fail("binary size");
    break;
  case 8: /* unsigned binary */
    if (it->digits == 8)
      v.m = (int64_t) * (uint64_t *)it->at;
    else if (it->digits == 4)
      v.m = *(uint32_t *)it->at;
    else
      fail("binary size");
    break;
  case 1:
    v.m = unpack(it->at, it->digits);
    break;
  case 7: { /* floating: nine decimals below 1e9, whole numbers above */
    double f = it->digits == 8 ? *(double *)it->at : *(float *)it->at;
    if (f > -1e9 && f < 1e9) {
      v.m = (int64_t)(f * 1e9);
      v.e += -9;
    } else {
      v.m = (int64_t)f;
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

static void write_item(const Item *it, Num v, int round) {
  int shift = v.e + it->scale;
  if (it->format == 7) { /* the nearest floating value */
    double f =
        shift >= 0 ? (double)v.m * (double)pow10_of(shift) : (double)v.m / (double)pow10_of(-shift);
    if (it->digits == 8)
      *(double *)it->at = f;
    else
      *(float *)it->at = (float)f;
    return;
  }
  int64_t m = shift >= 0 ? v.m * pow10_of(shift) : divide(v.m, pow10_of(-shift), round, NULL);
  switch (it->format) {
  case 0:
  case 8:
    if (it->digits == 8)
      *(int64_t *)it->at = m;
    else if (it->digits == 4)
      *(int32_t *)it->at = (int32_t)m;
    else
      fail("binary size");
    break;
  case 1: {
    int64_t kept = m % pow10_of(it->digits);
    if (kept != m)
      lost_digits = 1;
    pack(it->at, it->digits, kept);
    break;
  }
  default:
    fail("format");
  }
}

static Num sum(Num l, Num rt, int sign) {
  int e = l.e < rt.e ? l.e : rt.e;
  Num s = {l.m * pow10_of(l.e - e) + sign * rt.m * pow10_of(rt.e - e), e};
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
  Num rest = {0, 0}, divisor = {1, 0};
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
      int64_t index = iv.e >= 0 ? iv.m * pow10_of(iv.e) : iv.m / pow10_of(-iv.e);
      if ((bf & 0x10) && (index < lower || index > bound))
        fail("subscript out of range");
      it[i].at = item_address(p[i], disp, flags & (0x10 << i), frame) +
                 (index - lower) * item_length(&it[i]);
    }
    p = words;
    int round = (flags & 0x08) != 0;
    /* Left and right operands: operand 3 and 2, or 1 and 2, or 2 alone. */
    Num l, rt = {0, 0}, v;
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
      v = sum(l, rt, 1);
      break;
    case 0x2: /* subtract */
      v = sum(l, rt, -1);
      break;
    case 0x3: /* multiply */
      v.m = l.m * rt.m;
      v.e = l.e + rt.e;
      break;
    case 0x4: { /* divide: the quotient already at the result's scale */
      int t = l.e - rt.e + it[0].scale;
      int64_t n = l.m, dv = rt.m, left;
      if (t >= 0)
        n *= pow10_of(t);
      else
        dv *= pow10_of(-t);
      int64_t qt = divide(n, dv, 0, &left);
      v.m = divide(n, dv, round, NULL);
      v.e = -it[0].scale;
      /* The remainder of the truncated quotient: l - qt * 10**-S * rt. */
      Num back = {qt * rt.m, rt.e - it[0].scale};
      rest = sum(l, back, -1);
      divisor = rt;
      (void)left;
      break;
    }
    case 0x5: /* compare, or subtract 2-1 */
      if (code == 0x85) {
        Num diff = sum(read_item(&it[1]), read_item(&it[0]), -1);
        sign = diff.m < 0 ? -1 : diff.m > 0;
        continue;
      }
      fail("operation code");
      break;
    case 0x6:
      v = sum(l, (Num){1, 0}, 1);
      break;
    case 0x7:
      v = sum(l, (Num){1, 0}, -1);
      break;
    case 0x8:
      v = l;
      break;
    case 0x9:
      v.m = -l.m;
      v.e = l.e;
      break;
    case 0xA: /* remainder */
      v = rest;
      break;
    case 0xB:
      v.m = l.m < 0 ? -l.m : l.m;
      v.e = l.e;
      break;
    case 0xD: /* modulo: the remainder made non-negative */
      v = rest;
      if (v.m < 0)
        v = sum(v, (Num){divisor.m < 0 ? -divisor.m : divisor.m, divisor.e}, 1);
      break;
    default:
      fail("operation code");
    }
    write_item(&it[0], v, round);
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
