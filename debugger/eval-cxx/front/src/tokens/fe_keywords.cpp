// Keyword sets per language setting.
#include "fe/fe_keywords.h"

namespace orx::fe {
namespace {

// Several spellings may share a kind: "char" and "__int8" are both 54, "int" and "__int32" both
// 57. The parser side then sees one token kind for them.
struct Word {
  const char *name;
  int kind;
};

const Word kBaseWords[] = {
    {"do", 41},       {"if", 43},          {"for", 42},           {"int", 57},
    {"auto", 67},     {"case", 38},        {"char", 54},          {"else", 86},
    {"enum", 70},     {"goto", 44},        {"long", 58},          {"void", 65},
    {"break", 37},    {"const", 69},       {"float", 56},         {"short", 60},
    {"union", 78},    {"while", 49},       {"double", 55},        {"extern", 71},
    {"return", 45},   {"signed", 63},      {"sizeof", 100},       {"static", 75},
    {"struct", 76},   {"switch", 46},      {"default", 40},       {"typedef", 77},
    {"wchar_t", 61},  {"continue", 39},    {"register", 74},      {"unsigned", 64},
    {"volatile", 80}, {"__offsetof", 101}, {"__FUNCTION__", 129},
};

const Word kCxxWords[] = {
    {"asm", 83},           {"new", 87},           {"try", 48},
    {"this", 105},         {"catch", 84},         {"class", 68},
    {"throw", 47},         {"delete", 85},        {"friend", 72},
    {"inline", 73},        {"public", 99},        {"private", 97},
    {"virtual", 79},       {"operator", 88},      {"template", 104},
    {"protected", 98},     {"dynamic_cast", 106}, {"typeid", 110},
    {"static_cast", 107},  {"const_cast", 108},   {"reinterpret_cast", 109},
    {"__isDUZClass", 158},
};

const Word kSizedWords[] = {{"__int8", 54}, {"__int16", 60}, {"__int32", 57}, {"__int64", 59}};

const Word kExtendedWords[] = {{"__asm", 50},   {"_asm", 50},       {"_int8", 54},
                               {"_int16", 60},  {"_int32", 57},     {"_int64", 59},
                               {"_cdecl", 130}, {"_declspec", 133}, {"_stdcall", 131}};

// The target's own keywords.
const Word kTargetWords[] = {{"__vastart", 102}};

// The array size is deduced, so a word added to a table above is picked up here and in removeAll
// without further change.
template <size_t N> void addAll(FeKeywordTable &t, const Word (&words)[N]) {
  for (const Word &w : words)
    t.add(w.name, w.kind);
}

template <size_t N> void removeAll(FeKeywordTable &t, const Word (&words)[N]) {
  for (const Word &w : words)
    t.remove(w.name);
}

} // namespace

// Answers 0 for a name that is not a keyword, so 0 must not be used as the kind of a word.
int FeKeywordTable::kindOf(std::string_view name) const {
  auto it = kinds_.find(std::string(name));
  return it == kinds_.end() ? 0 : it->second;
}

// Adds the whole C++ word set, "class" and "template" as well as "asm". Neither this nor its
// counterpart touches cppWordsOn_; sync alone keeps that flag.
void FeKeywordSet::enableAsmKeywords() { addAll(table_, kCxxWords); }
void FeKeywordSet::disableAsmKeywords() { removeAll(table_, kCxxWords); }

// Brings the table in line with the settings by applying differences: the On_ flags record which
// optional groups went in, so a repeated call with the same settings leaves those groups alone.
// The base and target words go in on the first call and are not removed by later ones.
void FeKeywordSet::sync(const FeKeywordSettings &s) {
  if (firstSync_)
    addAll(table_, kBaseWords);
  // Going from C to C++ adds the words once; a second sync with cplusplus still set takes neither
  // branch.
  if (cppWordsOn_ && !s.cplusplus) {
    disableAsmKeywords();
    cppWordsOn_ = false;
  } else if (!cppWordsOn_ && s.cplusplus) {
    enableAsmKeywords();
    cppWordsOn_ = true;
  }
  if (overloadOn_ && !s.overload) {
    table_.remove("overload");
    overloadOn_ = false;
  } else if (!overloadOn_ && s.overload) {
    table_.add("overload", 89);
    overloadOn_ = true;
  }
  // Must come before the addAll below, which puts "__int32" back with kind 57; in the other order
  // the word would be missing after the second sync.
  if (!firstSync_)
    table_.remove("__int32");
  addAll(table_, kSizedWords);
  // The single-underscore spellings and "__asm" exist at this language level alone, whereas the
  // sized words above are added at every level.
  const bool extended = s.languageLevel == kFeLevelExtended;
  if (extendedWordsOn_ && !extended) {
    removeAll(table_, kExtendedWords);
    extendedWordsOn_ = false;
  } else if (!extendedWordsOn_ && extended) {
    addAll(table_, kExtendedWords);
    extendedWordsOn_ = true;
  }
  if (firstSync_)
    feRegisterTargetKeywords(table_);
  // Cleared last, since the base words, the "__int32" step and the target words all test it during
  // the same call.
  firstSync_ = false;
}

void feRegisterTargetKeywords(FeKeywordTable &table) { addAll(table, kTargetWords); }

namespace {

// The table must be declared before the set, which is built with a reference to it; members are
// initialised in declaration order.
struct ProcessKeywords {
  FeKeywordTable table;
  FeKeywordSet set{table};
};

// Built on first use and shared by the four functions below. The table has no words until
// feSyncKeywords or feEnableAsmKeywords has run.
ProcessKeywords &processKeywords() {
  static ProcessKeywords k;
  return k;
}

} // namespace

const FeKeywordTable &feKeywordTable() { return processKeywords().table; }
void feSyncKeywords(const FeKeywordSettings &settings) { processKeywords().set.sync(settings); }
void feEnableAsmKeywords() { processKeywords().set.enableAsmKeywords(); }
void feDisableAsmKeywords() { processKeywords().set.disableAsmKeywords(); }

} // namespace orx::fe
