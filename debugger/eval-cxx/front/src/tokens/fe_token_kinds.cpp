// The spelling table and the mapping from preprocessor tokens to front-end
// kinds.
#include "fe/fe_token_kinds.h"

#include "fe/fe_keywords.h"
#include "fe/fe_message_text.h"

#include "pp/pp_literal.h"

#include <string>
#include <unordered_map>

namespace orx::fe {
namespace {

const char *const kSpellings[kFeKindCount] = {
    "",                            // 0
    "",                            // 1
    "",                            // 2
    "",                            // 3
    "....",                        // 4
    "....",                        // 5
    "....",                        // 6
    "",                            // 7
    "",                            // 8
    "",                            // 9
    "",                            // 10
    "",                            // 11
    "",                            // 12
    "",                            // 13
    "",                            // 14
    "",                            // 15
    "",                            // 16
    "",                            // 17
    "",                            // 18
    "",                            // 19
    "",                            // 20
    "",                            // 21
    "",                            // 22
    "",                            // 23
    "",                            // 24
    "",                            // 25
    "",                            // 26
    "",                            // 27
    "",                            // 28
    "",                            // 29
    "",                            // 30
    "",                            // 31
    "",                            // 32
    "",                            // 33
    "",                            // 34
    "",                            // 35
    "",                            // 36
    "break",                       // 37
    "case",                        // 38
    "continue",                    // 39
    "default",                     // 40
    "do",                          // 41
    "for",                         // 42
    "if",                          // 43
    "goto",                        // 44
    "return",                      // 45
    "switch",                      // 46
    "throw",                       // 47
    "try",                         // 48
    "while",                       // 49
    "__asm",                       // 50
    "",                            // 51
    "",                            // 52
    "",                            // 53
    "char",                        // 54
    "double",                      // 55
    "float",                       // 56
    "int",                         // 57
    "long",                        // 58
    "long long",                   // 59
    "short",                       // 60
    "wchar_t",                     // 61
    "__int32",                     // 62
    "signed",                      // 63
    "unsigned",                    // 64
    "void",                        // 65
    "",                            // 66
    "auto",                        // 67
    "class",                       // 68
    "const",                       // 69
    "enum",                        // 70
    "extern",                      // 71
    "friend",                      // 72
    "inline",                      // 73
    "register",                    // 74
    "static",                      // 75
    "struct",                      // 76
    "typedef",                     // 77
    "union",                       // 78
    "virtual",                     // 79
    "volatile",                    // 80
    "__unaligned",                 // 81
    "",                            // 82
    "asm",                         // 83
    "catch",                       // 84
    "delete",                      // 85
    "else",                        // 86
    "new",                         // 87
    "operator",                    // 88
    "overload",                    // 89
    "#pragma disjoint",            // 90
    "#pragma isolated_call",       // 91
    "#pragma define",              // 92
    "system dependent pragma",     // 93
    "#pragma nonbase",             // 94
    "#pragma IsHome",              // 95
    "#pragma HasHome",             // 96
    "private",                     // 97
    "protected",                   // 98
    "public",                      // 99
    "sizeof",                      // 100
    "offsetof",                    // 101
    "va_start",                    // 102
    "va_arg",                      // 103
    "template",                    // 104
    "this",                        // 105
    "dynamic_cast",                // 106
    "static_cast",                 // 107
    "const_cast",                  // 108
    "reinterpret_cast",            // 109
    "typeid",                      // 110
    "_Packed",                     // 111
    "_exception_handler",          // 112
    "_cancel_handler",             // 113
    "_disable_handler",            // 114
    "__atomic",                    // 115
    "_Optlink",                    // 116
    "_System",                     // 117
    "_Builtin",                    // 118
    "_Far16",                      // 119
    "_Far32",                      // 120
    "_Far16 _Cdecl",               // 121
    "_Pascal",                     // 122
    "_Far16 _Pascal",              // 123
    "_Far32 _Pascal",              // 124
    "_Fastcall",                   // 125
    "_Seg16",                      // 126
    "_Export",                     // 127
    "_Import",                     // 128
    "__FUNCTION__",                // 129
    "__cdecl",                     // 130
    "__stdcall",                   // 131
    "__thread",                    // 132
    "__declspec",                  // 133
    "#pragma TOVAsDefault",        // 134
    "#pragma TOVDefine",           // 135
    "#pragma TOVClassName",        // 136
    "#pragma TOVMetaClass",        // 137
    "#pragma TOVMethodName",       // 138
    "#pragma TOVCallStyle",        // 139
    "#pragma TOVNoMangling",       // 140
    "#pragma TOVClassVersion",     // 141
    "#pragma TOVNoDataDirect",     // 142
    "#pragma TOVAttribute",        // 143
    "#pragma TOVReleaseOrder",     // 144
    "#pragma TOVClassInit",        // 145
    "#pragma TOVIDLDecl",          // 146
    "#pragma TOVAsDefault(on)",    // 147
    "#pragma TOVNonDUZ",           // 148
    "#pragma TOVDataName",         // 149
    "#pragma TOVIDLTypes",         // 150
    "#pragma TOVIDLPass",          // 151
    "#pragma TOVMethodAppend",     // 152
    "#pragma TOVAbiStyle",         // 153
    "#pragma TOVMethodName",       // 154
    "#pragma TOVUnsharedMetadata", // 155
    "#pragma TOVModule",           // 156
    "#pragma TOVNeutral",          // 157
    "__isDUZClass",                // 158
    "#pragma ObjectModel",         // 159
    "",                            // 160
    "",                            // 161
    "",                            // 162
    "*",                           // 163
    "/",                           // 164
    "%",                           // 165
    "+",                           // 166
    "-",                           // 167
    "<<",                          // 168
    ">>",                          // 169
    "&",                           // 170
    "^",                           // 171
    "|",                           // 172
    "=",                           // 173
    "~",                           // 174
    "<",                           // 175
    ">",                           // 176
    ",",                           // 177
    "->",                          // 178
    "++",                          // 179
    "--",                          // 180
    "->*",                         // 181
    "<=",                          // 182
    ">=",                          // 183
    "==",                          // 184
    "!=",                          // 185
    "&&",                          // 186
    "||",                          // 187
    "!",                           // 188
    "*=",                          // 189
    "/=",                          // 190
    "%=",                          // 191
    "+=",                          // 192
    "-=",                          // 193
    "<<=",                         // 194
    ">>=",                         // 195
    "&=",                          // 196
    "^=",                          // 197
    "|=",                          // 198
    "",                            // 199
    "(",                           // 200
    ")",                           // 201
    "{",                           // 202
    "}",                           // 203
    "[",                           // 204
    "]",                           // 205
    "\\",                          // 206
    ";",                           // 207
    "'",                           // 208
    ":",                           // 209
    "\"",                          // 210
    "?",                           // 211
    ".",                           // 212
    ".*",                          // 213
    "::",                          // 214
    "...",                         // 215
    "#",                           // 216
    "##",                          // 217
    "+",                           // 218
    ">",                           // 219
    "",                            // 220
};

// Keywords in both languages. Each word must also stand in kSpellings between 37 and 159, because
// its kind is found there; a word missing there would get kind 0. Words that are in the table but
// in neither list, such as `__cdecl` or `offsetof`, come out of keywordKind as identifiers.
const char *const kCKeywords[] = {
    "break",    "case",   "continue", "default", "do",     "for",      "if",   "goto",
    "return",   "switch", "while",    "char",    "double", "float",    "int",  "long",
    "short",    "signed", "unsigned", "void",    "auto",   "const",    "enum", "extern",
    "register", "static", "struct",   "typedef", "union",  "volatile", "else", "sizeof"};
// Keywords only when the settings ask for C++; in C, `class` or `wchar_t` is an ordinary
// identifier. The same rule holds as for the C list: each word needs its entry between 37 and 159.
// `asm` is kind 83 here, while `__asm` has its own kind 50 and is not in this list.
const char *const kCxxKeywords[] = {
    "throw",    "try",    "class",        "friend",      "inline",     "virtual",          "asm",
    "catch",    "delete", "new",          "operator",    "private",    "protected",        "public",
    "template", "this",   "dynamic_cast", "static_cast", "const_cast", "reinterpret_cast", "typeid",
    "wchar_t"};

// A second spelling for a kind that already has its main one in kSpellings.
struct Alternative {
  // Index into kSpellings. A kind appears at most once among the alternatives, since alternativeOf
  // stops at the first match.
  int kind;
  const char *spelling;
};
// Searched in both directions: from text to kind after the main table has failed, and from kind to
// text when a token is flagged as written in its alternative form. `<%` and `{` therefore share
// kind 202, and only the flag on the token tells them apart.
const Alternative kAlternatives[] = {
    {170, "bitand"}, {171, "xor"}, {172, "bitor"},  {174, "compl"},  {185, "not_eq"}, {186, "and"},
    {187, "or"},     {188, "not"}, {196, "and_eq"}, {197, "xor_eq"}, {198, "or_eq"},  {202, "<%"},
    {203, "%>"},     {204, "<:"},  {205, ":>"},     {216, "%%"},     {217, "%%%%"},
};

// Null means the kind has no second form, and tokenSpelling then falls back to the main one.
const char *alternativeOf(int kind) {
  for (const Alternative &a : kAlternatives)
    if (a.kind == kind)
      return a.spelling;
  return nullptr;
}

int kindBySpelling(std::string_view s, int from, int to) {
  for (int k = from; k <= to; ++k)
    if (s == kSpellings[k])
      return k;
  // Reached only when the main table has no match, and held to the same range: `<%` searched from
  // 163 to 217 fails above and gives 202 here, while a keyword search from 37 to 159 can reach
  // none of these entries.
  for (const Alternative &a : kAlternatives)
    if (a.kind >= from && a.kind <= to && s == a.spelling)
      return a.kind;
  return 0;
}

// Gives the kind of a word from the built-in lists, or kFeIdentifier when it is no keyword in the
// chosen language.
int keywordKind(const std::string &name, bool cplusplus) {
  // Built once, on the first call, so the linear searches are not repeated for each word. The
  // language cannot be fixed at that point because later calls may differ in it; each entry
  // therefore carries a flag that says whether the word belongs to C++ alone.
  static const auto table = [] {
    std::unordered_map<std::string, std::pair<int, bool>> m;
    for (const char *k : kCKeywords)
      m.emplace(k, std::make_pair(kindBySpelling(k, 37, 159), false));
    for (const char *k : kCxxKeywords)
      m.emplace(k, std::make_pair(kindBySpelling(k, 37, 159), true));
    return m;
  }();
  auto it = table.find(name);
  // A C++ word met in C is treated exactly like an unknown one: `new` gives 87 with CPLUSPLUS set
  // and kFeIdentifier without it.
  if (it == table.end() || (it->second.second && !cplusplus))
    return kFeIdentifier;
  return it->second.first;
}

} // namespace

// A kind outside the table gives an empty view instead of a read past its end. Identifiers and
// literals give an empty view too, because their entries are blank, so an empty result does not
// tell the two cases apart.
std::string_view tokenSpellingOf(int kind) {
  if (kind < 0 || kind >= kFeKindCount)
    return {};
  return kSpellings[kind];
}

// The two end markers have no spelling of their own and take a caption from the message texts,
// which is empty while no message source is installed. The view returned points at table entries
// or at captions kept for the process, so callers need not copy it.
std::string_view tokenSpelling(int kind, bool alternative) {
  if (kind == kFeEndOfInput)
    return feMessageText(3017);
  if (kind == kFeEndOfLine)
    return feMessageText(3016);
  // A request for the alternative form of a kind that has none is not an error: kind 166 still
  // gives `+`, while 186 gives `and` instead of `&&`.
  if (alternative)
    if (const char *a = alternativeOf(kind))
      return a;
  return tokenSpellingOf(kind);
}

// Returns 0 when the token has no front-end kind, which feTokenFromPp takes as a sign to skip it.
// Literals are really converted here, because their messages, and for numbers also the kind, come
// out of the conversion.
int feTokenKind(const orx::pp::PpTok &t, const FeLexSettings &settings,
                orx::pp::PpLiteralMessages *messages) {
  orx::pp::PpLiteralMessages local;
  // A caller that passes no list has the messages collected here and dropped. feTokenFromPp relies
  // on this for numbers: it converts them itself first, and the second conversion must not report
  // the same thing twice.
  orx::pp::PpLiteralMessages &msgs = messages ? *messages : local;
  using orx::pp::PpTokKind;
  switch (t.kind) {
  case PpTokKind::Ident:
    // A keyword set in the settings replaces the built-in lists altogether, and the cplusplus
    // setting is then not looked at. Its 0 means that the word is no keyword.
    if (settings.keywords) {
      int k = settings.keywords->kindOf(t.text);
      return k ? k : kFeIdentifier;
    }
    return keywordKind(t.text, settings.cplusplus);
  case PpTokKind::String:
    // The prefix alone decides: L"ab" is wide, "ab" is not.
    return t.text[0] == 'L' ? kFeWideString : kFeString;
  case PpTokKind::Char:
    // Called for its messages only; the value is dropped, since the kind depends on nothing but
    // the prefix.
    orx::pp::ppConvertChar(t.text, msgs);
    return t.text[0] == 'L' ? kFeWideChar : kFeChar;
  case PpTokKind::Number: {
    // The type depends on the size and suffix of the number and on whether long long is allowed,
    // so the text alone cannot give the kind.
    orx::pp::PpNumber n = orx::pp::ppConvertNumber(t.text, settings.longLong, msgs);
    switch (n.type) {
    case orx::pp::PpNumType::Int:
      return kFeInt;
    case orx::pp::PpNumType::Long:
      return kFeLong;
    case orx::pp::PpNumType::LongLong:
      return kFeLongLong;
    case orx::pp::PpNumType::UInt:
      return kFeUnsignedInt;
    case orx::pp::PpNumType::ULong:
      return kFeUnsignedLong;
    case orx::pp::PpNumType::ULongLong:
      return kFeUnsignedLongLong;
    case orx::pp::PpNumType::Float:
      return kFeFloat;
    case orx::pp::PpNumType::Double:
      return kFeDouble;
    case orx::pp::PpNumType::LongDouble:
      return kFeLongDouble;
    default:
      // Still a kind of its own and not 0, so a number that could not be typed stays in the token
      // list as an invalid token.
      return kFeInvalid;
    }
  }
  case PpTokKind::Punct:
    // Tested here because a line end has no entry in the spelling table.
    if (t.text == "\n") // the end of a pushed-back pragma line
      return kFeEndOfLine;
    if (t.text.starts_with("#pragma ")) // a pushed-back pragma word
      return kindBySpelling(t.text, 90, 159);
    // Must come before the search below, which would find both at 216 and 217 and return them as
    // ordinary tokens. Here they are reported and give no token.
    if (t.text == "#" || t.text == "##") {
      msgs.emplace_back(37, t.text);
      return 0;
    }
    // The range stops at 217, so the second `+` and `>` at 218 and 219 are never returned from
    // here: `+` gives 166 and `>` gives 176.
    return kindBySpelling(t.text, 163, 217);
  default:
    // Any other class of token is reported with its text and yields no token.
    msgs.emplace_back(37, t.text);
    return 0;
  }
}

} // namespace orx::fe
