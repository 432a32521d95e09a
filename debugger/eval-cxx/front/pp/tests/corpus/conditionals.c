#define A 1
#define B(x) ((x) * 2)
#if A && B(2) == 4
taken1
#elif 1/0
bad1
#else
bad2
#endif
#if 0
#if 1
bad3
#else
bad4
#endif
#elif defined A && !defined(C)
taken2
#endif
#ifdef C
bad5
#else
taken3
#endif
#ifndef A
bad6
#elif (A ? 0 : 1)
bad7
#else
taken4 'don't worry
#endif
#if 0
  unterminated ' quote in a skipped group
#endif
#if 'a' == 97 && '\377' > 0 && (3 % 2) && (-1 >> 1) == -1
taken5
#endif
