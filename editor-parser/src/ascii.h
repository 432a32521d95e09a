// Letters, digits and upper case of A-Z only, whatever the locale.
#ifndef PLISCAN_ASCII_H
#define PLISCAN_ASCII_H

#include <string>

inline bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isDigit(int c) { return c >= '0' && c <= '9'; }
inline bool isAlnum(int c) { return isLetter(c) || isDigit(c); }
inline int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
inline char upper(char c) { return static_cast<char>(upper(static_cast<int>(c))); }
inline std::string upperCase(std::string s) {
  for (char &c : s)
    c = upper(c);
  return s;
}

#endif
