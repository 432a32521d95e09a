// Reading a fixture file into a fake engine.
#include "fixture_file.h"

#include "readers/debug_records.hpp"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace orx::cxfake {

namespace {

using Words = std::vector<std::string>;

// Parses the whole word with base 0, so "16", "0x10" and "020" all give 16. A word with anything
// left over after its digits is refused, and *out is written just before a true return.
bool number(const std::string &word, int64_t *out) {
  // Without this test an empty word would pass as 0: strtoll stops at the terminator, which looks
  // the same as a fully read number.
  if (word.empty())
    return false;
  // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
  // reject a good number.
  errno = 0;
  char *end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, 0);
  if (*end != 0 || errno != 0) {
    // Unsigned 32-bit values written in hexadecimal.
    errno = 0;
    const unsigned long long u = std::strtoull(word.c_str(), &end, 0);
    if (*end != 0 || errno != 0 || u > 0xffffffffull)
      return false;
    *out = static_cast<int64_t>(u);
    return true;
  }
  *out = v;
  return true;
}

// Accepts -2147483648 to 4294967295 and keeps the low 32 bits, so signed offsets and high
// addresses share one parser: "-8" and "0xfffffff8" both give 0xfffffff8. On false, *out is
// unchanged.
bool u32(const std::string &word, uint32_t *out) {
  int64_t v = 0;
  if (!number(word, &v) || v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX))
    return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// Joins the words from FROM to the end into one byte run: "0102 03" gives 01 02 03. Pairs do not
// cross words, so each word needs an even length, and a "0x" prefix is refused because strtoul
// stops at the x. With no words left the result is true and empty, which callers that need data
// must test for. After a failure *out may hold the bytes read so far.
bool hexBytes(const Words &words, size_t from, std::vector<unsigned char> *out) {
  out->clear();
  for (size_t i = from; i < words.size(); ++i) {
    const std::string &w = words[i];
    if (w.size() % 2 != 0)
      return false;
    for (size_t k = 0; k < w.size(); k += 2) {
      char *end = nullptr;
      const std::string pair = w.substr(k, 2);
      const unsigned long b = std::strtoul(pair.c_str(), &end, 16);
      if (*end != 0)
        return false;
      out->push_back(static_cast<unsigned char>(b));
    }
  }
  return true;
}

// The word after KEY among WORDS from FROM, or null.
const std::string *after(const Words &words, const char *key, size_t from = 0) {
  // Stops one word early: a key that ends the line has no value, and the caller gets null as if
  // the key were absent.
  for (size_t i = from; i + 1 < words.size(); ++i)
    if (words[i] == key)
      return &words[i + 1];
  return nullptr;
}

bool has(const Words &words, const char *key) {
  for (const std::string &w : words)
    if (w == key)
      return true;
  return false;
}

// Codes for the built-in names. typeRef ORs 0x20 into one of these for a trailing "*", so "int*"
// is 130 | 32 = 162.
const std::map<std::string, uint32_t> &builtIns() {
  static const std::map<std::string, uint32_t> codes = {
      {"char", 128},  {"schar", 128}, {"short", 129},  {"int", 130},
      {"long", 130},  {"uchar", 132}, {"ushort", 133}, {"uint", 134},
      {"ulong", 134}, {"float", 136}, {"double", 137}, {"ldouble", 138},
      {"void", 151},  {"llong", 155}, {"ullong", 156}, {"wstring", 80}};
  return codes;
}

} // namespace

// The engine's own context is known as "probe" from the start, so a fixture can use it undeclared
// and a "context probe" line is refused as a duplicate. It is also the evaluation context until an
// evaluate line changes it.
FixtureFile::FixtureFile(FakeEngine &engine) : engine_(engine), evaluate_(engine.context()) {
  contexts_["probe"] = engine.context();
}

FixtureFile::~FixtureFile() = default;

// Tries a declared name first, then a built-in name, then a code number. An identity with a null
// first part is a built-in; declared types carry what addType answered. *out is unchanged on
// false.
bool FixtureFile::typeRef(const std::string &word, DbgTypeId *out) const {
  if (auto it = types_.find(word); it != types_.end()) {
    *out = it->second;
    return true;
  }
  std::string base = word;
  uint32_t pointer = 0;
  // One star is taken off, after the lookup of declared names. "int*" and "0x82*" work; "int**"
  // and a star after a declared name do not, and such pointers need a pointer type line.
  if (!base.empty() && base.back() == '*') {
    base.pop_back();
    pointer = 0x20;
  }
  if (auto it = builtIns().find(base); it != builtIns().end()) {
    *out = DbgTypeId{nullptr, it->second | pointer};
    return true;
  }
  uint32_t code = 0;
  // Code 0 is refused, so a typed 0 cannot stand for a type.
  if (u32(base, &code) && code != 0) {
    *out = DbgTypeId{nullptr, code | pointer};
    return true;
  }
  return false;
}

bool FixtureFile::contextRef(const std::string &word, DbgContext *out) const {
  auto it = contexts_.find(word);
  if (it == contexts_.end())
    return false;
  *out = it->second;
  return true;
}

// Works in three steps: split the text into words, give each type name an identity, then apply the
// lines in file order. Only types get the early step, so a context must be declared above the
// lines that use it. Loading stops at the first bad line, and what earlier lines put into the
// engine stays there.
bool FixtureFile::load(std::istream &in, std::string *error) {
  std::vector<Words> lines;
  std::vector<int> numbers;
  std::string text;
  // Counts blank and comment lines too, so the number in a message matches the fixture as seen in
  // an editor.
  for (int n = 1; std::getline(in, text); ++n) {
    if (const size_t hash = text.find('#'); hash != std::string::npos)
      text.erase(hash);
    std::istringstream split(text);
    Words words;
    for (std::string w; split >> w;)
      words.push_back(w);
    // Dropping empty lines lets line() read its first word unchecked. The two vectors grow
    // together: numbers[i] belongs to lines[i].
    if (!words.empty()) {
      lines.push_back(std::move(words));
      numbers.push_back(n);
    }
  }
  // Types may name types declared further down: every name gets its identity first.
  for (size_t i = 0; i < lines.size(); ++i) {
    const Words &w = lines[i];
    if (w[0] != "type")
      continue;
    // A built-in's name is refused because typeRef looks at declared names first and the new type
    // would hide it. The length test also covers the words typeLine reads without checking.
    if (w.size() < 3 || types_.count(w[1]) != 0 || builtIns().count(w[1]) != 0) {
      *error = "line " + std::to_string(numbers[i]) + ": a type needs a new name and a kind";
      return false;
    }
    // An empty entry holds the place. typeLine later replaces the record behind the same identity,
    // so identities already copied into other records stay good.
    types_[w[1]] = engine_.addType(Bare_Type{});
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string why;
    if (!line(lines[i], &why)) {
      *error = "line " + std::to_string(numbers[i]) + ": " + why;
      return false;
    }
  }
  return true;
}

// Picks the branch by the first word. On failure *error gets the usage text alone; load puts the
// line number in front.
bool FixtureFile::line(const Words &w, std::string *error) {
  const std::string &what = w[0];
  if (what == "type")
    return typeLine(w, error);
  if (what == "symbol")
    return symbolLine(w, error);
  if (what == "context") {
    DbgContext outer = nullptr;
    // OUTER is looked up among the contexts made so far, so the enclosing one has to come first.
    // Without it, outer stays null.
    if (w.size() < 3 || (w[2] != "function" && w[2] != "block") || contexts_.count(w[1]) != 0 ||
        (w.size() > 3 && !contextRef(w[3], &outer))) {
      *error = "context NAME function|block [OUTER]";
      return false;
    }
    contexts_[w[1]] = engine_.addContext(w[2] == "function" ? 1 : 2, outer);
    return true;
  }
  if (what == "evaluate") {
    // contextRef writes straight into evaluate_, and just on success. With several evaluate lines
    // the last one counts.
    if (w.size() != 2 || !contextRef(w[1], &evaluate_)) {
      *error = "evaluate CONTEXT";
      return false;
    }
    return true;
  }
  uint32_t a = 0, b = 0;
  if (what == "section") {
    if (w.size() != 3 || !u32(w[1], &a) || !u32(w[2], &b)) {
      *error = "section N ADDRESS";
      return false;
    }
    engine_.sections[a] = b;
    return true;
  }
  if (what == "shortreads") {
    if (w.size() != 2 || !u32(w[1], &a)) {
      *error = "shortreads N";
      return false;
    }
    engine_.shortReads(a);
    return true;
  }
  if (what == "modulebase" || what == "mode") {
    if (w.size() != 2 || !u32(w[1], &a)) {
      *error = what + " N";
      return false;
    }
    // The mode is kept in 16 bits, while the module base keeps all 32.
    if (what == "mode")
      engine_.contextMode = static_cast<uint16_t>(a);
    else
      engine_.moduleBase = a;
    return true;
  }
  // Entries are appended in file order, so the innermost frame has to be the first frame line. The
  // last two words change places: "frame probe 0x1000 0x2000" is stored as probe, 0x2000, 0x1000.
  if (what == "frame") {
    DbgContext c = nullptr;
    if (w.size() != 4 || !contextRef(w[1], &c) || !u32(w[2], &a) || !u32(w[3], &b)) {
      *error = "frame CONTEXT LOWEST_ADDRESS FRAME_BASE";
      return false;
    }
    // The frame base is the entry's second word, the one offsets count from.
    engine_.callStack.push_back({c, b, a});
    return true;
  }
  if (what == "register") {
    FakeRegister r;
    std::vector<unsigned char> bytes;
    // The bytes are passed as a one-word list, so unlike memory data they cannot be split by
    // spaces; what follows is searched for options.
    if (w.size() < 4 || !u32(w[2], &a) || !hexBytes(Words{w[3]}, 0, &bytes)) {
      *error = "register NAME BITS HEXBYTES [class N] [code N]";
      return false;
    }
    r.name = w[1];
    r.bits = static_cast<uint16_t>(a);
    r.bytes = bytes;
    // Starting at word 4 keeps the register's own name from being taken for an option. Left out,
    // class stays 1 and code stays 0.
    if (const std::string *v = after(w, "class", 4); v && u32(*v, &b))
      r.valueClass = static_cast<uint16_t>(b);
    if (const std::string *v = after(w, "code", 4); v && u32(*v, &b))
      r.readCode = static_cast<uint16_t>(b);
    engine_.addRegister(r);
    return true;
  }
  if (what == "memory") {
    std::vector<unsigned char> bytes;
    // All words from the third on are data, so a long dump may be spaced freely: "memory 0x1000 01
    // 0203" pokes three bytes.
    if (w.size() < 3 || !u32(w[1], &a) || !hexBytes(w, 2, &bytes)) {
      *error = "memory ADDRESS HEXBYTES";
      return false;
    }
    engine_.poke(a, bytes);
    return true;
  }
  *error = "unknown declaration \"" + what + "\"";
  return false;
}

// Relies on load having registered the name and checked for three words; types_.at would throw for
// an unknown name. Each branch fills a fresh record and hands it to setType at the end, so after a
// failed line the entry is still the empty one.
bool FixtureFile::typeLine(const Words &w, std::string *error) {
  const DbgTypeId self = types_.at(w[1]);
  const std::string &kind = w[2];
  uint32_t n = 0;
  DbgTypeId t;
  const auto fail = [&](const char *usage) {
    *error = std::string("type NAME ") + usage;
    return false;
  };
  // Takes the result of after() directly: a missing key arrives as null and counts as a failed
  // reference.
  const auto ref = [&](const std::string *word, DbgTypeId *out) {
    return word != nullptr && typeRef(*word, out);
  };
  if (kind == "class") {
    Class_Type c;
    if (w.size() < 6 || w[4] != "size" || !u32(w[5], &c.byte_size))
      return fail("class TAG|- size N [items LIST] [objectmodel]");
    c.byte_size_copy = c.byte_size;
    // A "-" stands for a class without a tag and leaves both name fields at their defaults.
    if (w[3] != "-")
      c.name = c.display_name = engine_.text(w[3]);
    if (const std::string *items = after(w, "items", 6)) {
      if (!typeRef(*items, &c.item_list))
        return fail("class ... items LIST (a declared list)");
    }
    if (has(w, "objectmodel"))
      c.flags |= 2;
    engine_.setType(self, c);
    return true;
  }
  if (kind == "struct") {
    Structure_Type s;
    uint32_t count = 0;
    // The keyed words may come in any order, as after() scans the line for each. Every key is
    // tested for null before its value is read.
    if (!after(w, "size") || !u32(*after(w, "size"), &s.byte_size) || !after(w, "count") ||
        !u32(*after(w, "count"), &count) || !ref(after(w, "types"), &s.member_type_list) ||
        !ref(after(w, "names"), &s.member_name_list))
      return fail("struct size N count N types LIST names LIST");
    s.member_count = static_cast<uint16_t>(count);
    engine_.setType(self, s);
    return true;
  }
  // Builds a linked list in the order of the words. The entry holds just a pointer to the first
  // cell, and the cells belong to this FixtureFile, which therefore has to outlive the engine's
  // use of the type.
  if (kind == "list") {
    List_Type l;
    l.form = 3;
    Type_List_Element *last = nullptr;
    for (size_t i = 3; i < w.size(); ++i) {
      if (!typeRef(w[i], &t))
        return fail("list TYPE ... (declared or built-in types)");
      // A deque keeps its elements in place when it grows at the end; in a vector the next links
      // would dangle. The first cell hangs on l.first, later ones on the cell before.
      Type_List_Element &cell = typeCells_.emplace_back();
      cell.type = t;
      (last != nullptr ? last->next : reinterpret_cast<Type_List_Element *&>(l.first)) = &cell;
      last = &cell;
    }
    engine_.setType(self, l);
    return true;
  }
  if (kind == "values" || kind == "enumerators") {
    List_Type l;
    l.form = kind == "values" ? 1 : 2;
    Value_List_Element *last = nullptr;
    for (size_t i = 3; i < w.size(); ++i) {
      const size_t eq = w[i].find('=');
      int64_t v = 0;
      // "x=" fails here too, since number refuses the empty text after the sign.
      if (eq == std::string::npos || !number(w[i].substr(eq + 1), &v))
        return fail("values NAME=N ...");
      Value_List_Element &cell = valueCells_.emplace_back();
      cell.name = engine_.text(w[i].substr(0, eq));
      // Stores the low 32 bits and a second word that is 1 for values from zero up: "a=4" becomes
      // {4, 1} and "a=-1" becomes {0xffffffff, 0}.
      cell.value = {static_cast<uint32_t>(v), v >= 0 ? 1u : 0u};
      (last != nullptr ? last->next : reinterpret_cast<Value_List_Element *&>(l.first)) = &cell;
      last = &cell;
    }
    engine_.setType(self, l);
    return true;
  }
  if (kind == "member") {
    Data_Member_Type m;
    if (w.size() < 4 || !typeRef(w[3], &m.member_type) || !after(w, "offset") ||
        !u32(*after(w, "offset"), &n) || !after(w, "name"))
      return fail("member TYPE offset N name NAME [static] [flags N]");
    // The offset has to be stored before the flags option is read, because that reuses n.
    m.offset = {n, 1};
    m.name = m.second_name = engine_.text(*after(w, "name"));
    if (has(w, "static"))
      m.flags |= 1;
    // These bits are added to those already set, so "static" and "flags" can be combined.
    if (const std::string *f = after(w, "flags"); f && u32(*f, &n))
      m.flags |= n;
    engine_.setType(self, m);
    return true;
  }
  if (kind == "base") {
    Base_Class_Type b;
    if (w.size() < 4 || !typeRef(w[3], &b.base_type) || !after(w, "offset") ||
        !u32(*after(w, "offset"), &n))
      return fail("base TYPE offset N [virtual]");
    b.offset = {n, 1};
    if (has(w, "virtual"))
      b.flags |= 1;
    engine_.setType(self, b);
    return true;
  }
  if (kind == "pointer") {
    Pointer_Type p;
    p.flags = 1; // a near 32-bit pointer
    if (w.size() < 4 || !typeRef(w[3], &p.target_type))
      return fail("pointer TYPE [flags N]");
    // Here N replaces the default 1 instead of adding to it, so the fixture must spell out the
    // full flags word.
    if (const std::string *f = after(w, "flags"); f && u32(*f, &n))
      p.flags = n;
    engine_.setType(self, p);
    return true;
  }
  if (kind == "reference") {
    Single_Ref_Type r;
    if (w.size() != 4 || !typeRef(w[3], &r.target_type))
      return fail("reference TYPE");
    engine_.setType(self, r);
    return true;
  }
  // The size is in bytes, not elements: ten 4-byte ints need "size 40". The index type is fixed to
  // the built-in int.
  if (kind == "array") {
    Array_Type a;
    if (w.size() != 6 || !typeRef(w[3], &a.element_type) || w[4] != "size" ||
        !u32(w[5], &a.byte_size))
      return fail("array TYPE size N");
    a.index_type = DbgTypeId{nullptr, 130};
    engine_.setType(self, a);
    return true;
  }
  // The offset is limited to 255 because the record keeps it in one byte; the width has a full
  // word.
  if (kind == "bits") {
    Bit_Field_Type b;
    uint32_t offset = 0, width = 0;
    if (!after(w, "offset") || !u32(*after(w, "offset"), &offset) || !after(w, "width") ||
        !u32(*after(w, "width"), &width) || offset > 255)
      return fail("bits offset N width N [unsigned]");
    b.bit_offset = static_cast<uint8_t>(offset);
    b.bit_length = {width, 1};
    if (has(w, "unsigned"))
      b.flags |= 8;
    engine_.setType(self, b);
    return true;
  }
  if (kind == "enum") {
    Enumeration_Type e;
    if (w.size() < 4 || !typeRef(w[3], &e.element_type) || !after(w, "name") ||
        !ref(after(w, "values"), &e.enumerator_list))
      return fail("enum TYPE name NAME values LIST");
    e.name = engine_.text(*after(w, "name"));
    engine_.setType(self, e);
    return true;
  }
  if (kind == "typedef") {
    User_Type u;
    if (w.size() < 4 || !typeRef(w[3], &u.target_type) || !after(w, "name"))
      return fail("typedef TYPE name NAME");
    // This is the name the record carries. The word after "type" only links lines of the fixture
    // and does not reach the record.
    u.name = engine_.text(*after(w, "name"));
    engine_.setType(self, u);
    return true;
  }
  *error = "unknown type kind \"" + kind + "\"";
  return false;
}

// Checks the words shared by all kinds first. The context must be declared above this line, but
// the type may come anywhere in the file, as load has already given it an identity.
bool FixtureFile::symbolLine(const Words &w, std::string *error) {
  DbgContext c = nullptr;
  DbgTypeId type;
  if (w.size() < 5 || !contextRef(w[1], &c) || !typeRef(w[4], &type)) {
    *error = "symbol CONTEXT KIND NAME TYPE ... (a known context and type)";
    return false;
  }
  const std::string &kind = w[2];
  const std::string &name = w[3];
  uint32_t a = 0, b = 0;
  if (kind == "static" || kind == "public") {
    Static_Variable_Record s;
    if (kind == "public")
      s.kind = symbol_public;
    // The search starts after TYPE, so a symbol or type that is itself called "segment" or
    // "offset" is not mistaken for the key.
    if (!after(w, "segment", 5) || !u32(*after(w, "segment", 5), &a) || !after(w, "offset", 5) ||
        !u32(*after(w, "offset", 5), &b)) {
      *error = "symbol CONTEXT static NAME TYPE segment N offset N";
      return false;
    }
    s.segment = a;
    s.offset = b;
    s.type = type;
    s.name = s.display_name = engine_.text(name);
    engine_.declare(c, name, s);
    return true;
  }
  // Both kinds take one offset. A negative one arrives wrapped: "offset -8" gives 0xfffffff8.
  if (kind == "frame" || kind == "offset") {
    if (!after(w, "offset", 5) || !u32(*after(w, "offset", 5), &a)) {
      *error = "symbol CONTEXT " + kind + " NAME TYPE offset N";
      return false;
    }
    if (kind == "frame") {
      Frame_Variable_Record f;
      f.name = engine_.text(name);
      f.frame_offset = a;
      f.type = type;
      engine_.declare(c, name, f);
    } else {
      Offset_Variable_Record o;
      o.name = o.display_name = engine_.text(name);
      o.offset = a;
      o.type = type;
      engine_.declare(c, name, o);
    }
    return true;
  }
  if (kind == "register") {
    // The register is kept by name and not looked up here, so its register line may follow later.
    if (w.size() != 6) {
      *error = "symbol CONTEXT register NAME TYPE REGISTER";
      return false;
    }
    Register_Variable_Record r;
    r.name = engine_.text(name);
    r.type = type;
    r.register_name = engine_.text(w[5]);
    engine_.declare(c, name, r);
    return true;
  }
  if (kind == "udt" || kind == "typedef") {
    Named_Type_Record t;
    t.kind = kind == "udt" ? symbol_udt : symbol_typedef;
    t.name = engine_.text(name);
    t.type = type;
    engine_.declare(c, name, t);
    return true;
  }
  if (kind == "constant") {
    std::vector<unsigned char> bytes;
    // hexBytes succeeds with no words at all, hence the separate test for a constant without a
    // value.
    if (!hexBytes(w, 5, &bytes) || bytes.empty()) {
      *error = "symbol CONTEXT constant NAME TYPE HEXBYTES";
      return false;
    }
    Constant_Record k;
    k.name = engine_.text(name);
    k.type = type;
    // Ends the value with a zero byte: "2a000000" becomes 2a 00 00 00 00. The string is built from
    // iterators, so zeros inside the value do not cut it short.
    bytes.push_back(0);
    k.value = engine_.text(std::string(bytes.begin(), bytes.end()));
    engine_.declare(c, name, k);
    return true;
  }
  *error = "unknown symbol kind \"" + kind + "\"";
  return false;
}

} // namespace orx::cxfake
