// Conversions and decimal arithmetic keep every intermediate on the stack: a
// batch of calls allocates nothing from the heap.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {
// The hooks below consult this flag before they count, so test-framework and set-up allocations
// stay out of the totals. Both variables are constant-initialized, which matters because malloc
// may run before any dynamic initializer.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
// Runs inside malloc itself, so it must touch nothing but the two atomics. An allocation here
// would call back into the hook without end.
void note() {
  if (g_counting)
    ++g_allocations;
}
} // namespace

#if !defined(__SANITIZE_ADDRESS__)
// glibc's own entry points do the real work for the hooks. Calling plain malloc from the
// replacement would recurse. Under AddressSanitizer this block is left out, as the sanitizer
// brings its own malloc, and only operator new counts.
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
// A definition in the program takes precedence over the C library's, so allocations made through C
// calls are seen as well as those made by new. free needs no twin, because the memory still comes
// from glibc's allocator.
extern "C" void *malloc(size_t n) {
  note();
  return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m) {
  note();
  return __libc_calloc(n, m);
}
// Each call counts, even one that shrinks a block or resizes it in place.
extern "C" void *realloc(void *p, size_t n) {
  note();
  return __libc_realloc(p, n);
}
#endif

// The replacements pair new with malloc and delete with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(size_t n) {
  // Without the sanitizer one new is counted twice, here and in the malloc hook it goes through.
  // That is harmless where the expected total is zero, but exact nonzero totals would depend on
  // the build.
  note();
  // malloc(0) may return null, which would look like exhaustion on the next line, whereas operator
  // new must return a non-null pointer for size zero.
  void *p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr)
    throw std::bad_alloc();
  return p;
}
// Goes through the scalar form, so arrays are counted and report failure in the same way.
void *operator new[](size_t n) { return operator new(n); }
// The four delete forms must all end in free, since the matching memory came from malloc. A null
// pointer is fine for free.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }

using namespace plitest;

namespace {

// The pattern shared with the next three tests is to build operands, zero the counter, count
// through 20 rounds, stop, then assert. Results are not compared here; only the absence of heap
// use is.
TEST(Allocation, ConversionsAndArithmeticUseNoHeap) {
  // Operands are built before counting starts.
  Bytes a31 = pack("-1234567890123456789012345678901", 31);
  Bytes b31 = pack("9876543210987654321098765432109", 31);
  Bytes b15 = pack("123456789012345", 15);
  Bytes a5 = pack("123.45", 5, 2);
  PLI_DESCRIPTOR d5 = fixedDec(5, 2), d9 = fixedDec(9, 3), d15 = fixedDec(15, 2);
  PLI_DESCRIPTOR b31d = fixedBin(31, 2), b15d = fixedBin(15),
                 u32 = fixedBin(32, 0, PLI_FLAG_UNSIGNED);
  PLI_DESCRIPTOR fl = floatDesc(FloatFormat::Long), fs = floatDesc(FloatFormat::Short);
  PLI_DESCRIPTOR fx = floatDesc(FloatFormat::Extended), hl = floatDesc(FloatFormat::HexLong);
  PLI_DESCRIPTOR hx = floatDesc(FloatFormat::HexExtended);
  // Shared scratch for every result. The largest packed one has 62 digits and takes 62 / 2 + 1 =
  // 32 bytes.
  uint8_t out[80];
  int32_t bin = 12345;
  double dbl = 1234.5678;
  long double ext = 1.0L / 3;
  char text[40];
  // The working record belongs to the caller, so the two-step conversion at the end of the loop
  // can keep its state on the stack.
  PLI_BCD_WORK work;

  // Clears whatever an earlier test left behind, before the flag goes on.
  g_allocations = 0;
  g_counting = true;
  // Counting begins before the first call, so an allocation made once on first use fails the test
  // just as a repeated one does.
  for (int i = 0; i < 20; ++i) {
    ORXPCYXX(&bin, &b31d, out, &b15d);
    ORXPCYXX(&bin, &b31d, out, &u32);
    ORXPCNF(&bin, &b31d, out, &fl);
    ORXPCEFX(&dbl, &fl, out, &b31d);
    ORXPCKDD(a5.data(), &d5, out, &d9);
    ORXPCDN(a5.data(), &d5, out, &b31d);
    ORXPCEDF(a5.data(), &d5, out, &fx);
    ORXPCEDF(a5.data(), &d5, out, &fs);
    ORXPCND(&bin, &b31d, out, &d15);
    ORXPCHFD(&dbl, &fl, out, &d15);
    ORXPCHFD(&ext, &fx, out, &d15);
    ORXPCYFF(&dbl, &fl, out, &hl);
    ORXPCYFF(&dbl, &fl, out, &hx);
    // Reads the value the preceding call stored in out, so the two must stay in this order. The
    // result goes to a separate place 32 bytes on.
    ORXPHYFF(out, &hx, out + 32, &fx);
    ORXPXDAD(a31.data(), 31, b31.data(), 31, out, 33);
    ORXPXDSD(a31.data(), 31, b15.data(), 15, out, 31);
    ORXPXDMD(a31.data(), 31, b31.data(), 31, out, 62);
    ORXPXDMD(a5.data(), 5, b15.data(), 15, out, 21);
    ORXPXDDD(a31.data(), 31, b15.data(), 15, out, 31);
    ORXPXDDD(a31.data(), 31, a5.data(), 5, out, 31);
    ORXPXDMN(a31.data(), 31, -2147483647, out, 41);
    ORXPXDDN(a31.data(), 31, 7, out, 31);
    ORXPXDFN(a31.data(), 31, 7, out, 11);
    ORXPXDEN(a31.data(), 31, 7, out, 11);
    ORXPXDFD(a31.data(), 31, b15.data(), 15, out, 15);
    ORXPXDED(b31.data(), 31, a31.data(), 31, out, 31);
    ORXPXDZA(a31.data(), 31, out, 31, -3, ORXPEFWT);
    ORXPXDRR(a31.data(), 31, out, 29, 3);
    ORXPXDLT(b15.data(), 15, out, 31, 5);
    ORXPMPMN(a5.data(), a5.data(), out, 5);
    // Fills work, which the next call turns into packed decimal.
    pliFloatToBcd(&ext, &work);
    pliBcdToFixedDec(&work, out, &d15);
    pliDigitsToFixedDec("-12.345", 7, 0, &d5, out);
    ORXPCI2C(-123456, text);
    ORXPCI2D(-123456, out);
    // Source and target are the same buffer, so this covers translation in place.
    pliAsciiToEbcdic(text, text, 14);
  }
  // Must precede the assertion, because building a failure message allocates.
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
}

TEST(Allocation, CharacterConversionsAndStringBuiltinsUseNoHeap) {
  PLI_KIND_RECORD ck{8, 0, 0, 0, 0}, bk{9, 0, 0, 0, 0}, gk{13, 0, 0, 0, 0};
  PLI_DESCRIPTOR c12 = stringDesc(PLI_FORM_CHAR, 12), c24 = stringDesc(PLI_FORM_CHAR, 24);
  PLI_DESCRIPTOR d15 = fixedDec(15, 2), fl = floatDesc(FloatFormat::Long);
  PLI_DESCRIPTOR b31 = fixedBin(31), bits = stringDesc(PLI_FORM_BIT, 12);
  PLI_DESCRIPTOR g6 = stringDesc(PLI_FORM_GRAPHIC, 6), ci = stringDesc(PLI_FORM_CHAR, 4);
  uint8_t pic[] = {5, 0x04, 6, 130, 9, 8, 0, 0, 0x58, 0x58, 0x58, 0x54, 0, 0x84, 0x74, 0, 0, '$'};
  // The picture descriptor is laid out by hand as bytes and handed over through the general
  // descriptor type.
  const auto *picd = reinterpret_cast<const PLI_DESCRIPTOR *>(pic);
  Bytes a15 = pack("-1234.56", 15, 2);
  const char *text = " -1234.5E+1 ";
  char etext[12];
  // Exactly as long as the 12 characters of text, with no terminator, so each use has to pass the
  // length.
  pliAsciiToEbcdic(etext, text, 12);
  uint8_t out[128], table[256];
  double dbl = 0;
  int32_t bin = -77;
  int32_t length = 0;
  const void *address = nullptr;

  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 20; ++i) {
    ORXPCCAA(text, &ck, &c12, out, &d15);
    // Stores -12345 in dbl, which the conversion to CHARACTER three calls further down then reads.
    ORXPCCAA(text, &ck, &c12, &dbl, &fl);
    ORXPHCAA(etext, &ck, &c12, out, &b31);
    ORXPCACA(a15.data(), &d15, out, &ck, &c24);
    ORXPCACA(&dbl, &fl, out, &ck, &c24);
    ORXPHACA(&bin, &b31, out, &ck, &c24);
    ORXPCODP(a15.data(), &d15, out, picd);
    // Reads back the picture value just written to out, so it depends on the call before it.
    ORXPCMPF(out, picd, &dbl, &fl);
    ORXPCCBA("101101011101", &ck, &c12, out, &bk, &bits);
    // Takes the 12 bits just stored at out and writes the characters 16 bytes on, clear of its own
    // source.
    ORXPCBCA(out, &bk, &bits, out + 16, &ck, &c12);
    ORXPCCGA("AB12", &ck, &ci, out, &gk, &g6);
    ORXPCGCA(out, &gk, &g6, out + 32, &ck, &c12);
    ORXPCCCA(text, &ck, &c12, out, &ck, &c24);
    ORXPBCIN(text, 12, "34", 2, 1);
    ORXPBCTY(text, 12, " ", 1);
    // table holds nothing useful until this call has filled it; the next call takes it twice.
    ORXPBCVB(" ", 1, 0, 1, table);
    ORXPBCTM(text, 12, 0, table, table, &length, &address);
    ORXPBBB6(out, 40, 3, out + 8, 40, 5, out + 64, 40);
    ORXPBCHX(text, 12, reinterpret_cast<char *>(out), pliHexDigitPairs);
  }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
}

TEST(Allocation, MathServicesAndEvaluatorArithmeticUseNoHeap) {
  PLI_DESCRIPTOR fl = floatDesc(FloatFormat::Long), flc = floatDesc(FloatFormat::Long, true);
  PLI_DESCRIPTOR b31 = fixedBin(31), b31c = fixedBin(31, 0, PLI_FLAG_COMPLEX);
  PLI_DESCRIPTOR d15 = fixedDec(15, 2), d31 = fixedDec(31, 4);
  PLI_DESCRIPTOR d5c = fixedDec(5, 1, PLI_FLAG_COMPLEX), d15c = fixedDec(15, 6, PLI_FLAG_COMPLEX);
  // r must hold FIXED DECIMAL(31), which is 31 / 2 + 1 = 16 bytes.
  Bytes a = pack("-1234.56", 15, 2), b = pack("7.25", 15, 2), r(16);
  Bytes z = pack("12.5", 5, 1), zi = pack("-3.5", 5, 1);
  // A complex value is its real part followed directly by its imaginary part, here 3 + 3 bytes.
  z.insert(z.end(), zi.begin(), zi.end());
  // Room for two 15-digit parts of 8 bytes each.
  Bytes zr(16);
  // Each pair serves as one complex element under a complex descriptor, and its first number alone
  // as a real one.
  double x[2] = {1.5, -2.5}, y[2] = {0.5, 4}, out[2] = {};
  int32_t p[2] = {3, -4}, q[2] = {2, 1}, pr[2] = {};
  double acc = 0;

  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 20; ++i) {
    acc += JOKTDSIN(0.5) + JOKTQLGM(3.5L) + JOKTSGMA(4.5f) + JOKTEATN(0.5, 0.25).re;
    acc += JOKTRCOS(1, 2).im + JOKTDXPD(2, 0.5) + JOKTTXPT(1, 1, 2, 0).re + JOKTDSND(30);
    acc += ORXPMDRR(0.625, 2) + ORXPMQSR(1) + ORXPMEAP(x, 1, 16).re; // x holds one complex element
    ORXPZFPI(out, &flc, x, &flc, 4, y, &flc);
    ORXPZFPI(out, &fl, x, &fl, 5, y, &fl);
    ORXPZXBI(pr, &b31c, p, &b31c, 4, q, &b31c, 0);
    ORXPZXBI(pr, &b31, p, &b31, 3, q, &b31, 0);
    ORXPZXDI(r.data(), &d31, a.data(), &d15, 4, b.data(), &d15, 0);
    ORXPZXDI(r.data(), &d31, a.data(), &d15, 3, b.data(), &d15, 1);
    ORXPMVVB(z.data(), &d5c, z.data(), &d5c, zr.data(), &d15c);
    ORXPMRVA(z.data(), &d5c, r.data(), &d15);
    acc += ORXPMRUA(3, 4);
  }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  // Uses the summed results; it says nothing about their accuracy.
  EXPECT_NE(acc, 0);
}

TEST(Allocation, DatesAggregatesAndMappingUseNoHeap) {
  PLI_DESCRIPTOR d8 = stringDesc(PLI_FORM_CHAR, 8), d6 = stringDesc(PLI_FORM_CHAR, 6),
                 d9 = stringDesc(PLI_FORM_CHAR, 9);
  char out[24] = {};
  std::string parts = "ab cdeghi";
  Bytes array = arrayDesc({{3, 3}}, stringDesc(PLI_FORM_CHAR, 3));
  Bytes bits = {0xC0, 0x60};
  Bytes bit_array = arrayDesc({{2, 1}}, stringDesc(PLI_FORM_BIT, 3));
  PLI_DESCRIPTOR bit_target = stringDesc(PLI_FORM_BIT, 3);
  const uint8_t op_or = 0x70, contiguous = 0;
  // A structure of a 2-byte, a 4-byte and a 1-byte member.
  const uint8_t list[] = {1, 0, 0, 0x20, 2, 1, 2, 0, 2, 3, 4, 0, 2, 0, 1, 0, 1, 0, 0, 0x80};
  Bytes area(32);
  int32_t subscripts[1] = {1}, step = 0, length = 0, offset = 0;
  Bytes picture(64);
  ORXPBDE1("YYYYMmmDD", &d9, out, &d9); // the zone is read once, outside the count
  int32_t acc = 0;

  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 20; ++i) {
    acc += ORXPBDD3("491231", &d6, "YYMMDD", &d6, 1950);
    acc += ORXPBDV3("19991231", &d8, "YYYYMMDD", &d8, 0);
    ORXPBDC2(152385, "YYYYMMDD", &d8, out, &d8);
    // The same day as in the call above, given in seconds: 152385 days of 86400 seconds.
    ORXPBDR2(86400.0 * 152385, "YYMMDD", &d6, out, &d6);
    ORXPBD4D("991231", &d6, 1950, out);
    ORXPBDE1("YYYYMmmDD", &d9, out, &d9);
    ORXPBDE0(out);
    acc += ORXPANCA(parts.data(), array.data(), out, 7);
    acc += ORXPANCC(parts.data(), array.data(), "abcdefg", 7, ' ');
    ORXPAAHA(bits.data(), bit_array.data(), &op_or, out, &bit_target, &contiguous);
    ORXPAIDA(array.data(), subscripts, &step);
    // The subscript array is passed as writable, so it is put back to 1 to give the next round the
    // same input.
    subscripts[0] = 1;
    ORXPADMA(&length, &offset, area.data(), list);
    ORXPBPIC("$$$,$$9V.99CR", 13, picture.data(), 15);
    acc += length;
  }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_NE(acc, 0);
}

// The control for the other tests: if the hooks were not linked in, their zero totals would hold
// for the wrong reason.
TEST(Allocation, TheCounterSeesAllocations) {
  g_allocations = 0;
  g_counting = true;
  // A compiler may drop an unneeded new and delete or malloc and free pair, so the checks below
  // are lower bounds. In full, the two allocations count 3 with the malloc hook and 1 without it.
  auto *p = new int(5);
  void *q = std::malloc(16);
  g_counting = false;
  delete p;
  std::free(q);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_GE(g_allocations.load(), 1);
#else
  EXPECT_GE(g_allocations.load(), 2);
#endif
}

} // namespace
