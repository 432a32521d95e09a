// Declarations scanned for host variables: names, levels, dimensions and the SQL type the PL/I
// attributes give.
#include "sqlpp_state.hpp"

#include <cstdlib>

namespace sqlpp {

namespace {

enum : uint32_t {
  A_CHAR = 1 << 1,
  A_GRAPHIC = 1 << 2,
  A_FIXED = 1 << 3,
  A_FLOAT = 1 << 4,
  A_BIN = 1 << 5,
  A_DEC = 1 << 6,
  A_VAR = 1 << 7,
  A_BITDATA = 1 << 8,
};

struct Keyword {
  const char *name;
  int16_t code;
};

constexpr Keyword kKeywords[] = {
    {"CHAR", 1},      {"CHARACTER", 1}, {"G", 2},         {"GRAPHIC", 2},    {"FIXED", 3},
    {"FLOAT", 4},     {"BIN", 5},       {"BINARY", 5},    {"DEC", 6},        {"DECIMAL", 6},
    {"VAR", 7},       {"VARYING", 7},   {"BITDATA", 8},   {"BLOB", 9},       {"CLOB", 10},
    {"DBCLOB", 11},   {"FILE", 12},     {"LOCATOR", 13},  {"LARGE", 14},     {"ALIGNED", 0},
    {"UNAL", 0},      {"UNALIGNED", 0}, {"INT", 0},       {"INTERNAL", 0},   {"AUTO", 0},
    {"AUTOMATIC", 0}, {"STATIC", 0},    {"CTL", 0},       {"CONTROLLED", 0}, {"AS", 0},
    {"BASED", 128},   {"DEF", 129},     {"DEFINED", 129}, {"POS", 130},      {"POSITION", 130},
    {"INIT", 131},    {"INITIAL", 131}, {"REAL", 132},    {"EXT", 133},      {"EXTERNAL", 133},
    {"SQL", 134},     {"OBJECT", 136},
};

int keywordCode(const std::string &upper) {
  for (const Keyword &k : kKeywords)
    if (upper == k.name)
      return k.code;
  return -1;
}

bool endOfItem(const SQLPP_TOKEN &t) {
  return t.kind == TK_COMMA || t.kind == TK_SEMICOLON || t.kind == TK_END;
}

class Declaration {
public:
  Declaration(SQLPP_STATE &s, bool diagnostics) : s_(s), diagnostics_(diagnostics) {}

  void run() {
    for (;;) {
      nextSignificantDecl(s_);
      if (s_.token.kind == TK_END || s_.token.kind == TK_SEMICOLON)
        return;
      if (!item())
        skipItem();
      if (s_.token.kind == TK_END || s_.token.kind == TK_SEMICOLON)
        return;
    }
  }

private:
  // Skips a parenthesised group whose "(" is current; leaves the token after it.
  void skipGroup() {
    int depth = 1;
    while (depth > 0 && s_.token.kind != TK_END) {
      nextSignificantDecl(s_);
      if (s_.token.kind == TK_LPAREN)
        ++depth;
      else if (s_.token.kind == TK_RPAREN)
        --depth;
    }
    nextSignificantDecl(s_);
  }

  void skipItem() {
    int depth = 0;
    while (s_.token.kind != TK_END) {
      if (depth == 0 && (s_.token.kind == TK_COMMA || s_.token.kind == TK_SEMICOLON))
        return;
      if (s_.token.kind == TK_LPAREN)
        ++depth;
      else if (s_.token.kind == TK_RPAREN)
        --depth;
      nextSignificantDecl(s_);
    }
  }

  // "(" number ["," number] ")" with the "(" current; answers false when malformed.
  bool numbers(std::string &first, std::string &second) {
    nextSignificantDecl(s_);
    if (s_.token.kind != TK_NUMBER)
      return false;
    first = std::string(s_.token.view());
    nextSignificantDecl(s_);
    if (s_.token.kind == TK_COMMA) {
      nextSignificantDecl(s_);
      if (s_.token.kind != TK_NUMBER)
        return false;
      second = std::string(s_.token.view());
      nextSignificantDecl(s_);
    }
    if (s_.token.kind != TK_RPAREN)
      return false;
    nextSignificantDecl(s_);
    return true;
  }

  bool item() {
    HostVariable v;
    v.line = s_.line;
    v.file = s_.file;
    if (s_.token.kind == TK_NUMBER) {
      v.level = static_cast<int16_t>(std::atoi(std::string(s_.token.view()).c_str()));
      nextSignificantDecl(s_);
    }
    if (!s_.token.identifier())
      return false; // a factored list or something else: not a host variable here
    v.name = s_.name_buffer;
    nextSignificantDecl(s_);
    if (s_.token.kind == TK_LPAREN) {
      std::string bound, unused;
      if (!numbers(bound, unused) || std::atoi(bound.c_str()) == 0)
        return reject(v);
      v.bound = static_cast<int16_t>(std::atoi(bound.c_str()));
    }
    if (v.name.size() > 30 || v.name.rfind("WZD", 0) == 0 || v.name.rfind("ORX", 0) == 0 ||
        v.name.find("SQLDAID") != std::string::npos) {
      if (diagnostics_ && v.name.size() > 30)
        issueCode(s_, -107, v.name + "\xFF" + "30");
      v.not_usable = true;
      if (v.name.find("SQLDAID") != std::string::npos && v.level > 1 && s_.tail)
        s_.tail->sqlda = true;
      addDeclared(s_, v);
      return false;
    }
    uint32_t pattern = 0;
    std::string first = "0", second;
    bool have_numbers = false;
    while (!endOfItem(s_.token)) {
      if (!s_.token.identifier())
        return reject(v);
      const int code = keywordCode(s_.name_buffer);
      if (code < 0)
        return reject(v);
      nextSignificantDecl(s_);
      if (code >= 128) {
        if (code == 128 || code == 130 || code == 131 || code == 129) {
          if (s_.token.kind == TK_LPAREN)
            skipGroup();
          else if (code == 129 && s_.token.identifier())
            nextSignificantDecl(s_);
          else if (code != 128)
            return reject(v);
        }
        continue;
      }
      if (code >= 1 && code <= 8)
        pattern |= 1u << code;
      else if (code > 8)
        return reject(v); // large objects are not host variables of this build
      if (s_.token.kind == TK_LPAREN) {
        std::string a, b;
        if (!numbers(a, b))
          return reject(v);
        if (!have_numbers) {
          first = a;
          second = b;
          have_numbers = true;
        }
      }
    }
    if (first.size() > 10)
      return reject(v);
    const long n = std::atol(first.c_str());
    const long scale = second.empty() ? 0 : std::atol(second.c_str());
    const uint32_t base = pattern & ~A_BITDATA;
    v.bit_data = (pattern & A_BITDATA) != 0;
    if (base == A_CHAR) {
      if (n > 254)
        return reject(v);
      v.sql_type = 452;
      v.length = n == 0 ? 1 : static_cast<int32_t>(n);
    } else if (base == (A_CHAR | A_VAR)) {
      if (n > 32767)
        return reject(v);
      v.sql_type = n <= 4000 ? 448 : 456;
      v.length = n == 0 ? 1 : static_cast<int32_t>(n);
    } else if (base == A_GRAPHIC && !v.bit_data) {
      if (n > 127)
        return reject(v);
      v.sql_type = 468;
      v.length = n == 0 ? 1 : static_cast<int32_t>(n);
    } else if (base == (A_GRAPHIC | A_VAR) && !v.bit_data) {
      if (n > 16383)
        return reject(v);
      v.sql_type = n <= 2000 ? 464 : 472;
      v.length = n == 0 ? 1 : static_cast<int32_t>(n);
    } else if ((base == (A_FIXED | A_BIN) || (base == A_BIN && !second.empty())) && !v.bit_data) {
      if (n > 31)
        return reject(v);
      v.sql_type = n <= 15 ? 500 : 496;
      v.length = n <= 7 ? 1 : n <= 15 ? 2 : 4;
    } else if ((base == A_FIXED || base == (A_FIXED | A_DEC)) && !v.bit_data) {
      if (n > 31 || scale > n)
        return reject(v);
      v.sql_type = 484;
      v.length = static_cast<int32_t>(n | (scale << 8));
    } else if ((base == (A_FLOAT | A_BIN) || base == A_BIN) && !v.bit_data) {
      v.sql_type = 480;
      v.length = n <= 21 ? 4 : n <= 53 ? 8 : 16;
    } else if ((base == A_FLOAT || base == (A_FLOAT | A_DEC)) && !v.bit_data) {
      v.sql_type = 480;
      v.length = n <= 6 ? 4 : n <= 16 ? 8 : 16;
    } else if (pattern != 0) {
      return reject(v);
    }
    addDeclared(s_, v);
    return true;
  }

  // An item in error: a message inside a declare section, else entered as not usable.
  bool reject(HostVariable &v) {
    if (diagnostics_) {
      issueCode(s_, -314, v.name.empty() ? std::string(s_.token.view()) : v.name);
    } else if (!v.name.empty()) {
      v.not_usable = true;
      addDeclared(s_, v);
    }
    return false;
  }

  SQLPP_STATE &s_;
  bool diagnostics_;
};

} // namespace

void scanDeclaration(SQLPP_STATE &s, bool diagnostics) { Declaration(s, diagnostics).run(); }

} // namespace sqlpp
