// The mathematical entries of the PL/I base library: elementary functions,
// powers, ceiling, floor and scaling for single (S, T), double (D, E) and
// extended (Q, R) operands; T, E and R take and give complex values.
#pragma once

#include <cstdint>

extern "C" {

struct KBR_COMPLEX_S {
  float re, im;
};
struct KBR_COMPLEX_D {
  double re, im;
};
struct KBR_COMPLEX_Q {
  long double re, im;
};

// Codes of the real functions of one operand and of two operands.
#define KBR_REAL1_CODES(X)                                                                         \
  X(SQT)                                                                                           \
  X(LOG) X(LG1) X(LG2) X(EXP) X(SIN) X(COS) X(TAN) X(CTN) X(SND) X(CSD) X(TND) X(CTD) X(SNH)       \
      X(CSH) X(TNH) X(ASN) X(ACS) X(ATN) X(ATD) X(ATH) X(ERF) X(ERC) X(GMA) X(LGM) X(INT)
#define KBR_REAL2_CODES(X) X(AT2) X(A2D) X(MOD)
// Complex codes of every letter, and the two only the E and R letters have.
#define KBR_COMPLEX_CODES(X) X(LOG) X(EXP) X(SIN) X(TAN) X(SNH) X(CSH) X(TNH) X(ATH) X(ATN)
#define KBR_COMPLEX_WIDE_CODES(X) X(SQT) X(COS)

#define KBR_DECLARE_REAL1(code)                                                                    \
  float OKTS##code(float x);                                                                       \
  double OKTD##code(double x);                                                                     \
  long double OKTQ##code(long double x);
#define KBR_DECLARE_REAL2(code)                                                                    \
  float OKTS##code(float x, float y);                                                              \
  double OKTD##code(double x, double y);                                                           \
  long double OKTQ##code(long double x, long double y);
#define KBR_DECLARE_COMPLEX(code)                                                                  \
  KBR_COMPLEX_S OKTT##code(float a, float b);                                                      \
  KBR_COMPLEX_D OKTE##code(double a, double b);                                                    \
  KBR_COMPLEX_Q OKTR##code(long double a, long double b);
#define KBR_DECLARE_COMPLEX_WIDE(code)                                                             \
  KBR_COMPLEX_D OKTE##code(double a, double b);                                                    \
  KBR_COMPLEX_Q OKTR##code(long double a, long double b);

KBR_REAL1_CODES(KBR_DECLARE_REAL1)
KBR_REAL2_CODES(KBR_DECLARE_REAL2)
KBR_COMPLEX_CODES(KBR_DECLARE_COMPLEX)
KBR_COMPLEX_WIDE_CODES(KBR_DECLARE_COMPLEX_WIDE)

// Moduli of complex values.
float OKTTABS(float a, float b);
double OKTEABS(double a, double b);
long double OKTRABS(long double a, long double b);

// Powers: x ** n, x ** y, z ** n and z ** w.
float OKTSXPI(float x, int32_t n);
double OKTDXPI(double x, int32_t n);
long double OKTQXPI(long double x, int32_t n);
float OKTSXPS(float x, float y);
double OKTDXPD(double x, double y);
long double OKTQXPQ(long double x, long double y);
KBR_COMPLEX_S OKTTXPI(float a, float b, int32_t n);
KBR_COMPLEX_D OKTEXPI(double a, double b, int32_t n);
KBR_COMPLEX_Q OKTRXPI(long double a, long double b, int32_t n);
KBR_COMPLEX_S OKTTXPT(float a, float b, float c, float d);
KBR_COMPLEX_D OKTEXPE(double a, double b, double c, double d);
KBR_COMPLEX_Q OKTRXPR(long double a, long double b, long double c, long double d);

// Ceiling, floor and x * 2 ** n.
float OK2SCEL(float x);
double OK2DCEL(double x);
long double OK2QCEL(long double x);
float OK2SFLR(float x);
double OK2DFLR(double x);
long double OK2QFLR(long double x);
float OK2SLXP(float x, int32_t n);
double OK2DLXP(double x, int32_t n);
long double OK2QLXP(long double x, int32_t n);

// Test switch: while on, every call of a mathematical entry is counted.
void kbrSetMathCounting(int on);
// Calls of the named entry ("OKTDSIN") counted so far; -1 for an unknown name.
int32_t kbrMathCalls(const char *entry);
void kbrResetMathCalls();
// Number of mathematical entries.
int32_t kbrMathEntryCount();

#undef KBR_DECLARE_REAL1
#undef KBR_DECLARE_REAL2
#undef KBR_DECLARE_COMPLEX
#undef KBR_DECLARE_COMPLEX_WIDE
}
