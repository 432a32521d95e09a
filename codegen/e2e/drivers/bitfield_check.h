/* The bit-field checks of a driver whose twin.h gives ITEM, FIELD_COUNT and
   the table of fields: a load is the field's bits sign- or zero-extended; a
   store changes the field's bits and no other. */
#include <stdio.h>
#include <string.h>

/* Takes each entry of the fields table through two rounds on the bytes at f->item: loads over 40
   byte patterns, then stores of seven values over three backgrounds. field_of reads the field bit
   by bit as the reference for both rounds, and in_field tells which bits a store must leave alone.
   A mismatch sets bad, the exit status. */
static int bad = 0;

/* Bits are counted from bit 0 of byte k, so a field may run over byte ends: with b = 6 and w = 4
   it takes bits 6 and 7 of byte k, then bits 0 and 1 of byte k + 1. */
static long long field_of(const unsigned char *m, const struct field *f) {
  unsigned long long v = 0;
  for (int i = 0; i < f->w; ++i) {
    int bit = f->b + i;
    v |= (unsigned long long)((m[f->k + bit / 8] >> (bit % 8)) & 1) << i;
  }
  /* With w = 3 the bits 101 read as 5; setting all bits from 3 up makes that -3. */
  if (f->is_signed && (v >> (f->w - 1)) & 1)
    v |= ~0ull << f->w;
  return (long long)v;
}

static int in_field(const struct field *f, int byte, int bit) {
  int at = byte * 8 + bit - (8 * f->k + f->b);
  return at >= 0 && at < f->w;
}

static void fill(unsigned char *m, unsigned seed) {
  for (int i = 0; i < ITEM; ++i) {
    /* The low bits of such a generator repeat quickly, so the byte comes from bits 16 to 23. */
    seed = seed * 1103515245u + 12345u;
    m[i] = (unsigned char)(seed >> 16);
  }
}

int main(void) {
  for (int n = 0; n < FIELD_COUNT; ++n) {
    const struct field *f = &fields[n];
    long long lo = f->is_signed ? -(1ll << (f->w - 1)) : 0;
    long long hi = f->is_signed ? (1ll << (f->w - 1)) - 1 : (1ll << f->w) - 1;
    for (unsigned seed = 0; seed < 40; ++seed) {
      fill(f->item, seed);
      if (seed == 1)
        memset(f->item, 0xFF, ITEM);
      if (seed == 2)
        memset(f->item, 0, ITEM);
      long long want = (int)field_of(f->item, f); /* the 4-byte result */
      int got = f->load();
      if (got != want) {
        printf("MISMATCH load %d (seed %u): %d, C gives %lld\n", n, seed, got, want);
        bad = 1;
      }
    }
    /* Values outside lo..hi are meant to be cut: only their low w bits may arrive in the field. */
    const long long values[] = {0, 1, -1, lo, hi, 0x5A5A5A5A, -0x12345678};
    for (unsigned v = 0; v < sizeof values / sizeof values[0]; ++v)
      for (unsigned seed = 0; seed < 3; ++seed) {
        unsigned char before[ITEM];
        fill(f->item, seed + 100);
        if (seed == 1)
          memset(f->item, 0xFF, ITEM);
        if (seed == 2)
          memset(f->item, 0, ITEM);
        memcpy(before, f->item, ITEM);
        int value = (int)values[v];
        f->store(value);
        /* Going through unsigned zero-extends, so -1 stored in a field wider than 32 bits is
           expected as 0xFFFFFFFF with zeros above. */
        unsigned long long low = (unsigned long long)(unsigned)value;
        if (f->w < 64)
          low &= (1ull << f->w) - 1;
        if (f->is_signed && (low >> (f->w - 1)) & 1)
          low |= ~0ull << f->w;
        if (field_of(f->item, f) != (long long)low) {
          printf("MISMATCH store %d of %d: field %lld, C gives %lld\n", n, value,
                 field_of(f->item, f), (long long)low);
          bad = 1;
        }
        for (int i = 0; i < ITEM; ++i)
          for (int bit = 0; bit < 8; ++bit)
            if (!in_field(f, i, bit) && ((f->item[i] ^ before[i]) >> bit & 1)) {
              printf("MISMATCH store %d of %d changed byte %d bit %d\n", n, value, i, bit);
              bad = 1;
            }
      }
    printf("field %d: %d bits at %d.%d checked\n", n, f->w, f->k, f->b);
  }
  return bad;
}
