// String comparison without regard to case (ASCII letters only).
#include "win32/debug.h"

namespace {

int folded(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

} // namespace

extern "C" int WINAPI lstrcmpiA(LPCSTR first, LPCSTR second) {
  if (!first || !second)
    return first ? 1 : second ? -1 : 0; // a null string sorts first
  for (;; ++first, ++second) {
    int a = folded(static_cast<unsigned char>(*first));
    int b = folded(static_cast<unsigned char>(*second));
    if (a != b)
      return a < b ? -1 : 1;
    if (a == 0)
      return 0;
  }
}
