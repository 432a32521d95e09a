// The preprocessor's token record.
#pragma once

#include "pp/pp_text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orx::pp {

enum class PpTokKind : uint8_t {
  End,
  Ident,
  Number,
  Char,   // 'x' or L'x'
  String, // "x" or L"x"
  Punct,
  Other, // a stray character
  Placemarker,
};

// A hide set by its number in the preprocessor's table of them; 0 is the empty set.
using PpHideSet = uint32_t;

// The fields of a token besides its spelling: plain words a copy takes in one block.
struct PpTokFields {
  PpTokKind kind = PpTokKind::End;
  bool ws = false;           // white space before it
  bool bol = false;          // first token of a line
  bool fromMacro = false;    // made by a replacement
  bool noExpand = false;     // painted: never replaced again
  bool commentPaste = false; // a comment stood directly between it and the previous token
  bool pasteOp = false;      // a `##` of a macro body
  bool stringizeOp = false;  // a `#` of a function-like macro body
  int param = -1;            // parameter index inside a macro body
  uint32_t file = 0;
  uint32_t line = 0;
  uint32_t column = 0;
  PpHideSet hide = 0;
};

struct alignas(16) PpTok : PpTokFields {
  PpText text;

  bool is(const char *s) const { return kind == PpTokKind::Punct && text.equals(s); }
  // Whether it is the one-character punctuator C.
  bool is(char c) const { return kind == PpTokKind::Punct && text.size() == 1 && text[0] == c; }
};

} // namespace orx::pp
