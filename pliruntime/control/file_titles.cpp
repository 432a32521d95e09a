// Title resolution: a TITLE or the declared name becomes a DD name, the DD
// variable's value (or a '/' title, or a standard file's default) is parsed
// into a file name and options, and the access method is chosen.
#include "control.h"
#include "orxws20.h"
#include "pli_files.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Bounds the text of one token. The parser compares after an ordinary character or a whole quoted
// run, so the limit stops runaway input but does not size a buffer.
constexpr int32_t kMaxToken = 1022;

// The state is the number that apply() switches on. It must not be 0, because pliFindOptionKeyword
// returns 0 for an unknown word. Two spellings may share a state, as LRECL and RECSIZE do with 10.
struct Keyword {
  std::string_view word;
  int32_t state;
};
constexpr Keyword kKeywords[] = {
    {"TYPE", 7},       {"AMTHD", 8},     {"ASYNC", 9},      {"LRECL", 10},  {"RECSIZE", 10},
    {"SHARE", 11},     {"APPEND", 12},   {"CHGKEY", 13},    {"MEMORY", 14}, {"BLKSIZE", 15},
    {"RECCOUNT", 16},  {"TERMLBUF", 17}, {"WRITETHRU", 18}, {"ASA", 19},    {"CHARSET", 20},
    {"KEYLENGTH", 21}, {"KEYLOC", 22},   {"PUTPAGE", 23},   {"EA", 24},     {"BUFSIZE", 25},
    {"SKIP0", 26},     {"PROMPT", 27},   {"RETRY", 28},     {"DELAY", 29},  {"SAMELINE", 30},
    {"LRMSKIP", 31},   {"DELIMIT", 32},  {"AUTOPAGE", 33},
};

struct Device {
  std::string_view name;
  int32_t code;
};
// Names are stored in upper case, with and without the colon. The longest, "SCREEN$:", has 8
// characters, and set_file_name relies on that when it skips the lookup for longer names. A code
// of 0 would read as "not a device".
constexpr Device kDevices[] = {
    {"NUL", 1},     {"NUL:", 1},  {"PRN", 2},     {"PRN:", 2},     {"LPT1", 3},    {"LPT2", 3},
    {"LPT3", 3},    {"LPT1:", 3}, {"LPT2:", 3},   {"LPT3:", 3},    {"CON", 4},     {"CON:", 4},
    {"KBD$", 5},    {"KBD$:", 5}, {"STDIN:", 6},  {"0:", 6},       {"STDOUT:", 7}, {"1:", 7},
    {"STDERR:", 8}, {"2:", 8},    {"SCREEN$", 9}, {"SCREEN$:", 9},
};

// The position is the value: apply() stores index + 1, so LF is 1, CRLF is 3 and U is 13.
// Reordering or inserting in the middle changes the stored codes, including the fixed 3 used for
// TEXT.
constexpr std::string_view kTypes[] = {"LF",       "LFEOF", "CRLF", "CRLFEOF", "FIXED",
                                       "VARMS",    "VARLS", "LL",   "LLZZ",    "VARLS4X4",
                                       "VARMS4X4", "LLLS",  "U"};

std::string upper(std::string_view text) {
  std::string out(text.size(), ' ');
  pliUppercase(out.data(), text.data(), static_cast<int32_t>(text.size()));
  return out;
}

// One token of an option string: its text and the character that ended it
// (0 at the end of the string).
struct Token {
  std::string text;
  char end = 0;
};

// Skips blanks and commas, then reads one token; false on a malformed token.
bool next_token(std::string_view s, size_t &at, Token &token) {
  token = {};
  // Leading separators are dropped, so runs of them are harmless and ",TYPE(LF)" starts directly
  // with the keyword.
  while (at < s.size() && (s[at] == ' ' || s[at] == ','))
    ++at;
  bool quoted_last = false;
  while (at < s.size()) {
    const char c = s[at];
    // The delimiter is consumed and reported in token.end. parse() uses it to tell a keyword,
    // which ends with '(', from a value, which ends with ')'.
    if (c == ',' || c == '(' || c == ')') {
      token.end = c;
      ++at;
      return true;
    }
    // A blank ends the token at once, so "TYPE (LF)" yields TYPE ended by a blank and parse()
    // rejects it. "LRECL( 80)" passes because leading blanks are skipped, but "LRECL(80 )" does
    // not.
    if (c == ' ') {
      token.end = ' ';
      ++at;
      return true;
    }
    if (c == '\'' || c == '"') {
      // A quote may only open a token. Text before it, or a second quoted run after it, makes the
      // token malformed.
      if (quoted_last || !token.text.empty())
        return false;
      const char quote = c;
      ++at;
      for (;;) {
        if (at >= s.size())
          return false;
        if (s[at] == quote) {
          // A doubled quote stands for one quote character: 'it''s' becomes it's. Blanks, commas
          // and parentheses inside quotes are plain text, which is how a file name can contain
          // them.
          if (at + 1 < s.size() && s[at + 1] == quote) {
            token.text += quote;
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        token.text += s[at++];
      }
      quoted_last = true;
    } else {
      if (quoted_last)
        return false; // text directly after a closing quote
      token.text += c;
      ++at;
    }
    if (static_cast<int32_t>(token.text.size()) > kMaxToken)
      return false;
  }
  // An empty text with end 0 is how parse() learns that nothing is left.
  token.end = 0;
  return true;
}

// Accepts unsigned decimal digits only. Ten digits at most reach 9999999999, which fits the 64-bit
// sum, so the range test can wait until after the loop: 2147483647 passes and 2147483648 fails. On
// failure value is left unchanged.
bool number(const std::string &text, int32_t &value) {
  if (text.empty() || text.size() > 10)
    return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    v = v * 10 + (c - '0');
  }
  if (v > INT32_MAX)
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

// Y/N of codes that take exactly one character, or (loose) only the first.
bool yes_no(const std::string &value, bool loose, bool &yes) {
  if (value.empty() || (!loose && value.size() != 1))
    return false;
  if (value[0] != 'Y' && value[0] != 'N')
    return false;
  yes = value[0] == 'Y';
  return true;
}

// Sets or clears the given bits and leaves the rest of the byte as it was, so a later N undoes an
// earlier Y.
void put(uint8_t &byte, uint8_t bit, bool on) {
  byte = static_cast<uint8_t>(on ? (byte | bit) : (byte & ~bit));
}

// Stores one option value. The value must already be upper case, since the comparisons are exact.
// False means the value does not suit the keyword and parse() then gives up; options stored before
// that point stay in o.
bool apply(PLI_TITLE_OPTIONS &o, int32_t state, const std::string &value) {
  bool yes = false;
  int32_t n = 0;
  switch (state) {
  case 7:
    for (size_t i = 0; i < std::size(kTypes); ++i)
      if (value == kTypes[i]) {
        o.type = static_cast<uint8_t>(i + 1);
        return true;
      }
    if (value == "TEXT") {
      o.type = 3;
      return true;
    }
    return false;
  case 8:
    if (value == "KVX") {
      o.option2 |= 0x10;
      return true;
    }
    if (value != "FSYS" && value != "RDX" && value != "REMOTE" && value != "BTRIEVE" &&
        value != "ISAM")
      return false;
    // Clears the bits of an earlier choice first, so that of two methods in this group the last
    // one given holds.
    o.option3 &= static_cast<uint8_t>(~0xC0);
    o.option1 &= static_cast<uint8_t>(~0x12);
    if (value == "FSYS")
      o.option3 |= 0x80;
    else if (value == "RDX" || value == "REMOTE")
      o.option3 |= 0x40;
    else if (value == "BTRIEVE")
      o.option1 |= 0x10;
    else
      o.option1 |= 0x02;
    return true;
  case 9:
  case 12:
  case 14:
  case 18:
  case 24: {
    if (!yes_no(value, false, yes))
      return false;
    const uint8_t bit = state == 9    ? 0x10
                        : state == 12 ? 0x40
                        : state == 14 ? 0x02
                        : state == 18 ? 0x20
                                      : 0x80;
    put(o.option4, bit, yes);
    return true;
  }
  case 13:
    if (!yes_no(value, false, yes))
      return false;
    // The bit is stored inverted: CHGKEY(N) sets 0x01 and CHGKEY(Y) clears it.
    put(o.option4, 0x01, !yes);
    return true;
  case 19:
    if (!yes_no(value, false, yes))
      return false;
    o.option4 |= yes ? 0x04 : 0x08;
    return true;
  case 11:
    // SHARE, CHARSET and PUTPAGE share this byte with separate masks, 0x07, 0x38 and 0xC0. Each
    // clears only its own group before setting one bit of it.
    o.option5 &= static_cast<uint8_t>(~0x07);
    if (value == "ALL")
      o.option5 |= 0x01;
    else if (value == "READ")
      o.option5 |= 0x02;
    else if (value == "NONE")
      o.option5 |= 0x04;
    else
      return false;
    return true;
  case 20:
    o.option5 &= static_cast<uint8_t>(~0x38);
    if (value == "ASIS")
      o.option5 |= 0x08;
    else if (value == "EBCDIC")
      o.option5 |= 0x10;
    else if (value == "ASCII")
      o.option5 |= 0x20;
    else
      return false;
    return true;
  case 23:
    o.option5 &= static_cast<uint8_t>(~0xC0);
    if (value == "NOCR")
      o.option5 |= 0x40;
    else if (value == "CR")
      o.option5 |= 0x80;
    else
      return false;
    return true;
  case 10:
  case 15:
  case 16:
  case 17:
  case 21:
  case 22:
  case 25:
  case 28:
  case 29:
    if (!number(value, n))
      return false;
    // A number is stored together with a flag bit that says it was given, so an explicit 0 differs
    // from an absent option.
    switch (state) {
    case 10:
      o.lrecl = n, o.option3 |= 0x10;
      break;
    case 15:
      o.blksize = n, o.option3 |= 0x20;
      break;
    case 16:
      o.reccount = n, o.option3 |= 0x08;
      break;
    case 17:
      o.termlbuf = n, o.option3 |= 0x04;
      break;
    case 21:
      o.keylength = n, o.option3 |= 0x01;
      break;
    case 22:
      // The title counts key positions from 1 and the field from 0: KEYLOC(1) is stored as 0,
      // KEYLOC(9) as 8.
      o.keyloc = n - 1, o.option3 |= 0x02;
      break;
    case 25:
      o.bufsize = n, o.option1 |= 0x80;
      break;
    case 28:
      o.retry = n, o.option1 |= 0x08;
      break;
    default:
      o.delay = n, o.option1 |= 0x04;
      break;
    }
    return true;
  default: { // 26, 27, 30-33: only the first character counts
    if (!yes_no(value, true, yes))
      return false;
    switch (state) {
    case 26:
      put(o.option1, 0x40, yes);
      break;
    case 27:
      put(o.option1, 0x20, yes);
      break;
    case 30:
      put(o.option1, 0x01, yes);
      break;
    case 31:
      put(o.option2, 0x80, yes);
      break;
    case 32:
      put(o.option2, 0x40, yes);
      break;
    default:
      put(o.option2, 0x20, yes);
      break;
    }
    return true;
  }
  }
}

// Looks for a device under the upper-cased name but stores the name as written, minus a device's
// trailing colon: "lpt1:" gives device 3 and file name "lpt1".
void set_file_name(PLI_TITLE_OPTIONS &o, std::string name) {
  if (name.size() <= 8) {
    const std::string up = upper(name);
    if (const int32_t device = pliFindDeviceName(static_cast<int32_t>(up.size()), up.data())) {
      o.device = static_cast<uint8_t>(device);
      if (!name.empty() && name.back() == ':')
        name.pop_back();
    }
  }
  // A name that is too long is cut to the capacity without an error. The terminator can land at
  // index capacity, so the buffer must hold capacity + 1 bytes.
  const size_t capacity = o.capacity > 0 ? static_cast<size_t>(o.capacity) : 0;
  if (name.size() > capacity)
    name.resize(capacity);
  std::memcpy(o.file_name, name.data(), name.size());
  o.file_name[name.size()] = 0;
  o.file_name_length = static_cast<int16_t>(name.size());
  o.f1 |= 0x02;
}

// Parses an option string from the file-name state.
bool parse(std::string_view s, PLI_TITLE_OPTIONS &o) {
  size_t at = 0;
  Token token;
  if (!next_token(s, at, token))
    return false;
  // An empty string is valid and sets no file name. The caller decides whether one was required.
  if (token.text.empty() && token.end == 0)
    return true;
  bool have_keyword = false;
  if (token.end == '(') {
    have_keyword = true; // no file name: the first keyword
  } else if (token.end == ',' || token.end == ' ' || token.end == 0) {
    set_file_name(o, token.text);
  } else {
    return false;
  }
  for (;;) {
    // The first keyword may already have been read while looking for a file name. In that case it
    // is used as it is instead of reading another token.
    if (!have_keyword) {
      if (!next_token(s, at, token))
        return false;
      if (token.text.empty() && token.end == 0)
        return true;
    }
    have_keyword = false;
    if (token.end != '(' || token.text.empty() || token.text.size() > 10)
      return false;
    const std::string keyword = upper(token.text);
    const int32_t state =
        pliFindOptionKeyword(static_cast<int32_t>(keyword.size()), keyword.data());
    if (state == 0)
      return false;
    // A keyword takes exactly one value of 1 to 10 characters. Both keyword and value are
    // upper-cased, so "type(crlf)" works like "TYPE(CRLF)".
    if (!next_token(s, at, token) || token.end != ')' || token.text.empty() ||
        token.text.size() > 10)
      return false;
    if (!apply(o, state, upper(token.text)))
      return false;
  }
}

// The title's characters, ASCII, without trailing blanks.
std::string title_text(const PLI_OPEN_OPTIONS *options) {
  if (options == nullptr || options->title == nullptr || options->title_descriptor == nullptr)
    return {};
  const PLI_DESCRIPTOR *d = options->title_descriptor;
  const uint32_t length = pli::string_operand_length(options->title, d);
  const uint8_t *text = pli::string_operand_text(options->title, d);
  std::string out(reinterpret_cast<const char *>(text), length);
  if (d->str.flags & PLI_STR_EBCDIC)
    pliEbcdicToAscii(out.data(), out.data(), static_cast<int32_t>(out.size()));
  // Blanks are trimmed after the conversion, because an EBCDIC blank is a different byte from ' '.
  // A title of blanks alone therefore counts as no title.
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

std::string declared_name(const PLI_FILE_DCL *file) {
  if (file->name == nullptr)
    return {};
  int16_t length;
  // The name is a 2-byte length followed by the characters. Copying the length avoids assuming
  // alignment, and a negative length counts as empty.
  std::memcpy(&length, file->name, 2);
  return std::string(static_cast<const char *>(file->name) + 2, length > 0 ? length : 0);
}

} // namespace

extern "C" {

// Changes only a to z, writes no terminator, and works in place when target equals source.
void pliUppercase(char *target, const char *source, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    const char c = source[i];
    target[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

int32_t pliFindOptionKeyword(int32_t length, const char *text) {
  const std::string_view word(text, length > 0 ? static_cast<size_t>(length) : 0);
  for (const Keyword &k : kKeywords)
    if (k.word == word)
      return k.state;
  return 0;
}

int32_t pliFindDeviceName(int32_t length, const char *text) {
  const std::string_view name(text, length > 0 ? static_cast<size_t>(length) : 0);
  for (const Device &d : kDevices)
    if (d.name == name)
      return d.code;
  return 0;
}

// Takes the first source that exists: the '/' title, the environment variable, then the standard
// file's default. Returns 1 when the text was accepted or there was none, and 0 when it was
// malformed. f1 bit 0x01 records that the text came from the title or the variable, not from a
// default.
int32_t pliParseFileOptions(const char *variable, PLI_TITLE_OPTIONS *o) {
  std::string_view text;
  std::string holder;
  if (o->f2 & 0x40) {
    text = std::string_view(o->slash_title, static_cast<size_t>(o->slash_length));
    o->f1 |= 0x01;
  } else if (const char *value = std::getenv(variable); value != nullptr) {
    // A variable that is set but empty ends the search: the standard default is not used, and bit
    // 0x01 is not set here.
    if (*value == 0) {
      o->parsed = 1;
      return 1;
    }
    holder = value;
    text = holder;
    o->f1 |= 0x01;
  } else {
    // The index is o->standard. For SYSIN the text parses to device 6, file name "STDIN" and lrecl
    // 80. Slot 0 is a filler that the range test keeps out of reach.
    static constexpr const char *kDefaults[] = {nullptr, "STDOUT:", "STDIN:,RECSIZE(80)",
                                                "STDERR:"};
    if (o->standard < 1 || o->standard > 3) {
      o->parsed = 1;
      return 1;
    }
    text = kDefaults[o->standard];
  }
  if (!parse(text, *o))
    return 0;
  o->parsed = 1;
  return 1;
}

void pliResolveTitle(PLI_OPEN_CONTEXT *c) {
  PLI_TITLE_OPTIONS &o = *c->title;
  // dd_name is blank-padded and has no terminator. With a '/' title it stays blank, since no DD
  // name is involved.
  std::memset(o.dd_name, ' ', sizeof o.dd_name);
  o.file_name = o.file_name_field;
  o.f2 &= static_cast<uint8_t>(~0x40);
  const PLI_OPEN_OPTIONS *options = c->request != nullptr ? c->request->options : nullptr;
  std::string title = title_text(options);
  // A lone '/' names nothing, so it is treated as no title and the declared name supplies the DD
  // name.
  if (title == "/")
    title.clear();
  std::string dd;
  if (!title.empty() && title[0] == '/') {
    o.f2 |= 0x40;
    o.slash_title = title.data() + 1; // lives until the parse below is done
    o.slash_length = static_cast<int32_t>(title.size() - 1);
  } else if (!title.empty()) {
    dd = title.substr(0, sizeof o.dd_name);
  }
  const std::string declared = declared_name(c->file);
  if (title.empty())
    dd = declared.substr(0, sizeof o.dd_name);
  std::memcpy(o.dd_name, dd.data(), dd.size());
  o.standard = 0;
  // SYSPRINT gets its default only when no title was given. SYSIN and PLIDUMP keep theirs even
  // under another DD name, as long as that variable does not exist.
  if (declared == "SYSPRINT" && title.empty())
    o.standard = 1;
  else if (declared == "SYSIN")
    o.standard = 2;
  else if (declared == "PLIDUMP")
    o.standard = 3;
  const std::string variable = "DD:" + dd;
  // Defaults must be in place before parsing so that options can override them: SKIP0 off,
  // AUTOPAGE on, APPEND on, ASA off.
  o.option1 &= static_cast<uint8_t>(~0x40);
  o.option2 |= 0x20;
  o.option4 = static_cast<uint8_t>((o.option4 | 0x40 | 0x08) & ~0x04);
  // Text that came from a title or variable must name a file: "/TYPE(LF)" parses but ends with
  // subcode 176.
  if (pliParseFileOptions(variable.c_str(), &o) == 0 || ((o.f1 & 0x01) && !(o.f1 & 0x02))) {
    c->subcode = 176;
    return;
  }
  // Without any text and without a standard file there is nothing to open, which is subcode 4.
  if (!(o.f1 & 0x01) && o.standard == 0) {
    c->subcode = 4;
    return;
  }
  o.parsed = 1;
  if (ORXPPTCA[0] & 0x01)
    c->flags |= PLI_OPEN_MANAGER;
  const uint8_t organization = c->environment->organization;
  uint8_t code;
  const bool btrieve = o.option1 & 0x10, isam = o.option1 & 0x02, kvx = o.option2 & 0x10,
             rdx = o.option3 & 0x40;
  // A device or organization 16 gets 4 whatever AMTHD said. The three organizations tested next
  // fall back to 32 when no method was chosen, the others to 4. RDX is tested before KVX, so it
  // wins if both bits are set.
  if (o.device != 0 || organization == 16)
    code = 4;
  else if (organization == 32 || organization == 64 || organization == 224)
    code = btrieve ? 28 : rdx ? 8 : kvx ? 36 : 32;
  else
    code = rdx ? 8 : btrieve ? 28 : isam ? 32 : kvx ? 36 : 4;
  c->access_code = code;
}

} // extern "C"
