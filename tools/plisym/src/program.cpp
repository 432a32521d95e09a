// Declarations into the symbol tables of a PL/I procedure.
#include "plisym_program.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace plisym {

namespace {

// A cursor over the declaration text. Blanks count for nothing between tokens, because peek(),
// word() and number() skip them first, and what does not fit is thrown as std::invalid_argument.
// The text is held by reference, so the string given to the constructor has to outlive the reader.
class Reader {
public:
  explicit Reader(const std::string &text) : text_(text) {}
  size_t position() const { return pos_; }
  std::string text(size_t from, size_t to) const { return text_.substr(from, to - from); }
  void skip() {
    // The cast matters: the <cctype> functions are defined for unsigned char values and EOF, and a
    // plain char may be negative.
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
      ++pos_;
  }
  bool done() {
    skip();
    return pos_ >= text_.size();
  }
  char peek() {
    skip();
    // The end of the text reads as '\0', so accept() of a real character fails there instead of
    // reading past the string.
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  bool accept(char c) {
    if (peek() != c)
      return false;
    ++pos_;
    return true;
  }
  void expect(char c) {
    if (!accept(c))
      throw std::invalid_argument(std::string("expected '") + c + "' at " + std::to_string(pos_));
  }
  // Takes letters, digits and underscores, and folds them to upper case, which makes keywords and
  // names independent of case. If another character comes next the result is empty and that
  // character stays unread; a loop over words has to test for this or it would stand still.
  std::string word() {
    skip();
    const size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
      ++pos_;
    std::string w = text_.substr(start, pos_ - start);
    for (char &c : w)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w;
  }
  // A signed 32-bit number; one past that range is refused, never wrapped.
  int32_t number() {
    skip();
    const size_t at = pos_;
    // The sign is taken apart from the digits, so blanks may stand between them. word() also
    // swallows letters, which is why 12AB is refused as a whole rather than read as 12 with AB
    // left over.
    const bool negative = accept('-');
    const std::string w = word();
    if (w.empty() || !std::all_of(w.begin(), w.end(), ::isdigit))
      throw std::invalid_argument("expected a number at " + std::to_string(pos_));
    // Parsed in 64 bits and negated before the range test: the digits of -2147483648 alone are one
    // past the largest 32-bit value. Digits too many even for 64 bits come back as an error code,
    // and the same message covers both cases.
    int64_t value = 0;
    const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), value);
    if (error == std::errc{} && negative)
      value = -value;
    if (error != std::errc{} || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
      throw std::invalid_argument("the number " + std::string(negative ? "-" : "") + w + " at " +
                                  std::to_string(at) + " does not fit 32 bits");
    return static_cast<int32_t>(value);
  }
  // A number of LOW to HIGH, WHAT of NAME.
  int32_t number(int32_t low, int32_t high, const char *what, const std::string &name) {
    const size_t at = pos_;
    const int32_t value = number();
    if (value < low || value > high)
      throw std::invalid_argument(std::string(what) + " " + std::to_string(value) + " of " + name +
                                  " at " + std::to_string(at) + " is outside " +
                                  std::to_string(low) + " to " + std::to_string(high));
    return value;
  }
  // Looks at the next character without taking it. A minus sign does not count, so a signed level
  // number is not recognised as one.
  bool isNumber() {
    const char c = peek();
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  }
  // 'text', a doubled quote standing for one.
  std::string quoted() {
    expect('\'');
    std::string out;
    for (;;) {
      if (pos_ >= text_.size())
        throw std::invalid_argument("unterminated string");
      // From here on characters are taken raw, without skip(), so blanks inside the quotes are
      // kept. In 'it''s' the second quote is followed by a third, which yields one quote and goes
      // on; the last has no quote after it and ends the string.
      const char c = text_[pos_++];
      if (c != '\'') {
        out += c;
      } else if (pos_ < text_.size() && text_[pos_] == '\'') {
        out += c;
        ++pos_;
      } else {
        return out;
      }
    }
  }

private:
  const std::string &text_;
  size_t pos_ = 0;
};

// Appends a counted text: its length as a halfword, low byte first, then the characters with no
// terminator. AB becomes 02 00 41 42 in ASCII.
void putText(Bytes &b, const std::string &s) {
  b.push_back(static_cast<uint8_t>(s.size()));
  b.push_back(static_cast<uint8_t>(s.size() >> 8));
  b.insert(b.end(), s.begin(), s.end());
}

// The sign needs a bit besides the P digits, hence the limits of 7 and 15: precision 8 already
// takes 2 bytes and precision 16 takes 4.
uint32_t binarySize(int p) { return p <= 7 ? 1 : p <= 15 ? 2 : 4; }

// Storage sizes and offsets are 32-bit words of the image, and signed in its descriptors.
constexpr uint64_t kLargestStorage = std::numeric_limits<int32_t>::max();

// SIZE, refused past the largest storage: WHAT of NAME, counted in UNIT.
uint32_t storage(uint64_t size, const char *what, const std::string &name,
                 const char *unit = " bytes") {
  // SIZE comes in as 64 bits so that callers can multiply or add first and have the true result
  // tested here; a product already cut to 32 bits could slip under the limit.
  if (size > kLargestStorage)
    throw std::invalid_argument(std::string(what) + " of " + name + " passes " +
                                std::to_string(kLargestStorage) + unit);
  return static_cast<uint32_t>(size);
}

// The elements of an array's dimensions (1 for a scalar), at most the largest storage.
uint64_t elementCount(const std::vector<Dimension> &dims, const std::string &name) {
  uint64_t elements = 1;
  for (const Dimension &dim : dims) {
    // Testing after each factor keeps the running product below 2^31. The next extent is below
    // 2^31 too, so the multiplication cannot overflow 64 bits however many dimensions there are.
    elements *= static_cast<uint64_t>(dim.extent);
    storage(elements, "the element count", name, "");
  }
  return elements;
}

} // namespace

// Parses the statements one by one into decls_, types_ and parameters_, then sums the structures
// and places the parameters. Addresses come later, in layout(). Blocks are opened by BEGIN and
// have no closing statement: each BEGIN nests in the block before it, and the last one is the
// innermost.
Program::Program(const std::string &declarations) {
  Reader r(declarations);
  while (!r.done()) {
    const std::string keyword = r.word();
    if (keyword == "BEGIN" || keyword == "PROC" || keyword == "PROCEDURE") {
      if (keyword == "BEGIN") {
        // The block count and the list of parameter lists grow together, because placeParameters()
        // indexes the lists by block number.
        ++blocks_;
        parameters_.emplace_back();
      }
      std::vector<std::string> &names = parameters_.back();
      if (r.accept('(')) {
        if (!names.empty())
          throw std::invalid_argument("a second parameter list for block " +
                                      std::to_string(blocks_ - 1));
        do {
          const std::string name = r.word();
          if (name.empty())
            throw std::invalid_argument("expected a parameter name");
          if (std::find(names.begin(), names.end(), name) != names.end())
            throw std::invalid_argument("the parameter " + name + " is named twice");
          names.push_back(name);
        } while (r.accept(','));
        r.expect(')');
      } else if (keyword != "BEGIN") {
        // PROC and PROCEDURE open no block; they name the parameters of the block already open, so
        // without a list they would say nothing. After BEGIN the list may be left out.
        throw std::invalid_argument("expected the parameter list after " + keyword);
      }
      r.expect(';');
      continue;
    }
    // Where this statement's declarations begin in decls_. DEFINE STRUCTURE uses it to find its
    // members and to take them out again.
    size_t structure_start = decls_.size(), body_start = 0;
    bool defining = false;
    if (keyword == "DEFINE") {
      const std::string what = r.word();
      if (what == "ORDINAL") {
        TypeDef t;
        t.ordinal = true;
        t.name = r.word();
        r.expect('(');
        // Values count up from 0 and go on from an explicit one: (A, B VALUE(5), C) gives 0, 5 and
        // 6. The counter has 64 bits so that stepping past 2147483647 is well defined; the
        // overflow is reported only if another value follows.
        int64_t next = 0;
        do {
          const std::string value = r.word();
          if (r.peek() == 'V' || r.peek() == 'v') {
            if (r.word() != "VALUE")
              throw std::invalid_argument("expected VALUE");
            r.expect('(');
            next = r.number();
            r.expect(')');
          }
          if (next > std::numeric_limits<int32_t>::max())
            throw std::invalid_argument("the value of " + value + " in " + t.name +
                                        " does not fit 32 bits");
          t.values.push_back(static_cast<int32_t>(next++));
        } while (r.accept(','));
        r.expect(')');
        // The loop also stops at the end of the text, where the expect() of the semicolon then
        // reports what is absent.
        while (r.peek() != ';' && !r.done()) {
          const std::string a = r.word();
          if (a == "UNSIGNED") {
            t.is_unsigned = true;
          } else if (a == "PREC" || a == "PRECISION") {
            r.expect('(');
            t.precision = r.number(1, 32, "the precision", t.name);
            r.expect(')');
          } else {
            throw std::invalid_argument("unknown ordinal attribute " + a);
          }
        }
        r.expect(';');
        // 32 bits hold a signed value of 31 digits.
        if (!t.is_unsigned && t.precision > 31)
          throw std::invalid_argument("the precision " + std::to_string(t.precision) + " of " +
                                      t.name + " is outside 1 to 31");
        types_.push_back(t);
        continue;
      }
      if (what != "STRUCTURE" && what != "STRUCT")
        throw std::invalid_argument("DEFINE ORDINAL or STRUCTURE, not '" + what + "'");
      defining = true;
      // Remembered so that the members can be kept as source text; layout() parses them a second
      // time.
      body_start = r.position();
    } else if (keyword != "DCL" && keyword != "DECLARE") {
      throw std::invalid_argument("expected DCL, not '" + keyword + "'");
    }
    // One pass per declared name, with commas between them. Members of a structure are further
    // names in the same list, distinguished by their level numbers.
    for (;;) {
      Decl d;
      d.block = blocks_ - 1;
      d.level = r.isNumber() ? r.number() : 1;
      if (d.level < 1 || d.level > 15)
        throw std::invalid_argument("bad level");
      d.name = r.word();
      if (d.name.empty())
        throw std::invalid_argument("expected a name");
      if (d.level > 1) {
        // Starts at the latest declaration and climbs through parents until a smaller level is
        // found. After 1 A, 2 B, 3 C, a new 2 D climbs from C to B to A and becomes a member of A.
        // The block test keeps a member from joining a structure declared before the last BEGIN.
        int p = static_cast<int>(decls_.size()) - 1;
        while (p >= 0 && decls_[p].level >= d.level)
          p = decls_[p].parent;
        if (p < 0 || decls_[p].block != d.block)
          throw std::invalid_argument("member without a structure: " + d.name);
        d.parent = p;
      }
      if (r.accept('(')) {
        do {
          const int32_t a = r.number();
          // A single number is the upper bound with a lower bound of 1: (10) means 1:10, while
          // (0:4) holds 5 elements.
          int64_t lower = 1, upper = a;
          if (r.accept(':')) {
            lower = a;
            upper = r.number();
          }
          // Computed in 64 bits because the bounds may span the full 32-bit range:
          // -2147483648:2147483647 has 2^32 elements, which storage() then refuses. The stride
          // stays 0 until layout() knows the element size.
          const int64_t extent = upper - lower + 1;
          if (extent < 1)
            throw std::invalid_argument("the bounds " + std::to_string(lower) + ":" +
                                        std::to_string(upper) + " of " + d.name +
                                        " hold no element");
          storage(static_cast<uint64_t>(extent), "the extent", d.name, "");
          d.dims.push_back({static_cast<int32_t>(lower), static_cast<int32_t>(extent), 0});
        } while (r.accept(','));
        r.expect(')');
      }
      // Attributes up to the comma or semicolon.
      d.type[3] = 128;
      bool have_type = false;
      while (r.peek() != ',' && r.peek() != ';' && !r.done()) {
        const std::string a = r.word();
        if (a.empty())
          throw std::invalid_argument("unexpected character in " + d.name);
        int p = 0, q = 0;
        // The largest precision of each kind the run time keeps (FLOAT in the extended form);
        // the scale factor is a byte of the type record.
        auto precision = [&](int default_p, int largest) {
          // Both values are reset first, so a missing list gives the default precision and scale
          // 0. FIXED DEC(7,2) gives p 7 and q 2.
          p = default_p;
          q = 0;
          if (r.accept('(')) {
            p = r.number(1, largest, "the precision", d.name);
            if (r.accept(','))
              q = r.number(-128, 127, "the scale factor", d.name);
            r.expect(')');
          }
        };
        if (a == "FIXED" || a == "FLOAT") {
          const std::string base = r.peek() == ',' || r.peek() == ';' ? "" : r.word();
          const bool dec = base == "DEC" || base == "DECIMAL";
          if (a == "FIXED" && dec) {
            precision(5, 31);
            d.type[0] = 1;
            d.type[1] = 0x04;
            // Two digits to a byte, with half a byte for the sign: precision 5 takes 3 bytes, and
            // 6 takes 4.
            d.size = static_cast<uint32_t>((p + 2) / 2);
          } else if (a == "FIXED") {
            precision(15, 31);
            d.type[0] = 0;
            d.type[1] = p > 15 ? 0x02 : 0;
            d.size = binarySize(p);
          } else {
            precision(dec ? 6 : 21, dec ? 18 : 64);
            d.type[0] = 2;
            // The size follows from the precision: binary up to 21 digits takes 4 bytes, up to 53
            // takes 8 and beyond that 16; for decimal the limits are 6 and 16. The extended form
            // carries the long flag as well, so FLOAT DEC(18) gets flags 0x16 and 16 bytes, FLOAT
            // DEC(16) gets 0x06 and 8.
            const bool extended = dec ? p > 16 : p > 53;
            const bool is_long = dec ? p > 6 : p > 21;
            d.type[1] = static_cast<uint8_t>((dec ? 0x04 : 0) | (is_long ? 0x02 : 0) |
                                             (extended ? 0x10 : 0));
            d.size = extended ? 16 : is_long ? 8 : 4;
          }
          d.type[2] = static_cast<uint8_t>(p);
          d.type[3] = static_cast<uint8_t>(q + 128);
          have_type = true;
        } else if (a == "CHAR" || a == "CHARACTER" || a == "BIT" || a == "GRAPHIC") {
          int n = 1;
          if (r.accept('(')) {
            n = r.number(0, std::numeric_limits<int32_t>::max(), "the length", d.name);
            r.expect(')');
          }
          // VARYING, read later, depends on this mark and on the kind and form set below. The
          // length is in bits for BIT and in characters otherwise, and may be 0.
          d.string = true;
          d.length = static_cast<uint32_t>(n);
          d.type[0] = a == "BIT" ? 9 : a == "GRAPHIC" ? 13 : 8;
          d.form = a == "BIT" ? 6 : a == "GRAPHIC" ? 9 : 2;
          d.type[3] = 0;
          const uint64_t length = d.length;
          // BIT(12) rounds up to 2 bytes and GRAPHIC(12) takes 24. Doubling is done in 64 bits,
          // since a GRAPHIC length above 2^30 would pass the largest storage.
          d.size = storage(a == "BIT"       ? (length + 7) / 8
                           : a == "GRAPHIC" ? 2 * length
                                            : length,
                           "the size", d.name);
          have_type = true;
        } else if (a == "VAR" || a == "VARYING") {
          // Changes the string type already recorded, so it has to come after CHAR, BIT or
          // GRAPHIC.
          if (!d.string)
            throw std::invalid_argument("VARYING without a string type");
          // The current length is a halfword before the characters.
          if (d.length > 32767)
            throw std::invalid_argument("the length " + std::to_string(d.length) + " of " + d.name +
                                        " passes the 32767 of a VARYING string");
          d.type[0] = static_cast<uint8_t>(d.type[0] == 8 ? 10 : d.type[0] == 9 ? 11 : 15);
          d.form = static_cast<uint8_t>(d.form == 2 ? 4 : d.form == 6 ? 7 : 11);
          // The size is worked out afresh from the length: CHAR(10) VARYING takes 12 bytes and
          // BIT(12) VARYING takes 4.
          d.size = (d.type[0] == 11   ? (d.length + 7) / 8
                    : d.type[0] == 15 ? 2 * d.length
                                      : d.length) +
                   2;
        } else if (a == "ORDINAL") {
          // The lookup throws for an unknown name, so a type has to be defined before the
          // declaration that uses it.
          const TypeDef &t = typeDef(r.word());
          d.type_ref = t.name;
          d.type[0] = 40;
          d.type[1] = t.is_unsigned ? 0x10 : 0;
          d.type[2] = static_cast<uint8_t>(t.precision);
          d.type[3] = 128;
          // An unsigned ordinal has no sign bit to keep room for: precision 8 fits 1 byte unsigned
          // but takes 2 signed.
          d.size = t.is_unsigned ? (t.precision <= 8    ? 1
                                    : t.precision <= 16 ? 2
                                                        : 4)
                                 : binarySize(t.precision);
          have_type = true;
        } else if (a == "TYPE") {
          const TypeDef &t = typeDef(r.word());
          if (t.ordinal)
            throw std::invalid_argument("TYPE of an ordinal: use ORDINAL");
          d.type_ref = t.name;
          d.type[0] = 42;
          d.type[3] = 0;
          // A type made of BIT members alone keeps its size in bits; a variable of it occupies
          // whole bytes.
          d.size = t.in_bits ? (t.size + 7) / 8 : t.size;
          have_type = true;
        } else if (a == "HANDLE" && r.accept('(')) {
          // The accept() in the condition has already taken the parenthesis, and it is tried only
          // for HANDLE. A HANDLE without a type falls through to the next branch, so the two must
          // keep their order.
          d.type_ref = typeDef(r.word()).name;
          r.expect(')');
          d.type[0] = 41;
          d.type[3] = 0;
          d.size = 4;
          have_type = true;
        } else if (a == "POINTER" || a == "PTR" || a == "OFFSET" || a == "LABEL" || a == "ENTRY" ||
                   a == "FILE" || a == "HANDLE") {
          d.type[0] = a == "OFFSET"   ? 36
                      : a == "LABEL"  ? 32
                      : a == "ENTRY"  ? 33
                      : a == "FILE"   ? 38
                      : a == "HANDLE" ? 41
                                      : 37;
          d.type[3] = 0;
          d.size = a == "LABEL" ? 12 : a == "ENTRY" ? 8 : 4;
          have_type = true;
        } else if (a == "AREA") {
          int n = 1000;
          if (r.accept('(')) {
            // The upper limit leaves room for the 16 control bytes, so the sum below still fits a
            // signed 32-bit word.
            n = r.number(0, static_cast<int32_t>(kLargestStorage) - 16, "the size", d.name);
            r.expect(')');
          }
          d.type[0] = 34;
          d.type[3] = 0;
          d.size = static_cast<uint32_t>(n) + 16; // the area's control part first
          have_type = true;
        } else if (a == "NONNATIVE") {
          // This and the next two attributes add flags to what is there, while FIXED, FLOAT and
          // ORDINAL assign the flag byte outright. They therefore belong after the base type;
          // flags set earlier would be overwritten.
          d.type[1] |= 0x20;
        } else if (a == "UNSIGNED") {
          d.type[1] |= 0x10;
        } else if (a == "COMPLEX" || a == "CPLX") {
          d.type[1] |= 0x01;
          // Doubles the size known so far, one part each for the real and the imaginary value, so
          // the precision must already have been read.
          d.size = storage(uint64_t{d.size} * 2, "the size", d.name);
        } else if (a == "STATIC") {
          d.is_static = true;
        } else if (a == "INIT" || a == "INITIAL") {
          r.expect('(');
          d.has_initial = true;
          // The opening quote decides how the value is read; whether it suits the type is tested
          // in initialValue() once the attributes are complete.
          d.initial_is_text = r.peek() == '\'';
          if (d.initial_is_text)
            d.initial_text = r.quoted();
          else
            d.initial_number = r.number();
          r.expect(')');
        } else if (a == "DEFINED" || a == "DEF") {
          r.expect('(');
          d.defined_on = r.word();
          r.expect(')');
        } else if (a == "POSITION" || a == "POS") {
          r.expect('(');
          // Written from 1 but kept from 0: POSITION(3) is stored as 2 and later added to the base
          // variable's address in bytes.
          d.position = static_cast<uint32_t>(
              r.number(1, static_cast<int32_t>(kLargestStorage), "the position", d.name) - 1);
          r.expect(')');
        } else if (a == "BASED") {
          // The locator is optional. Without one the variable has no known address, and layout()
          // leaves its address class at 0.
          d.based = true;
          if (r.accept('(')) {
            d.locator = r.word();
            if (d.locator.empty())
              throw std::invalid_argument("expected the locator of " + d.name);
            r.expect(')');
          }
        } else if (a == "BYVALUE") {
          d.by_value = true;
        } else if (a == "BYADDR") {
          d.by_value = false;
        } else if (a == "UNALIGNED" || a == "UNAL") {
          // BIT only: the elements of an array follow bit after bit.
          if (d.type[0] == 9)
            d.type[1] |= 0x01;
        } else if (a == "EBCDIC") {
          d.ebcdic = true;
        } else if (a == "AUTOMATIC" || a == "AUTO") {
        } else {
          // AUTOMATIC is accepted above without effect: a variable that is not STATIC, BASED,
          // DEFINED or a parameter is placed in the frame anyway.
          throw std::invalid_argument("unknown attribute " + a);
        }
      }
      if (!have_type)
        d.type[3] = 0; // a structure, or a default we do not model
      // A structure passes with size 0 here, its members not being known yet; sumSizes() repeats
      // the test with the real size.
      storage(uint64_t{d.size} * elementCount(d.dims, d.name), "the storage", d.name);
      // A BIT array's elements may follow bit after bit: its strides count bits.
      if (d.type[0] == 9)
        storage(uint64_t{d.length} * elementCount(d.dims, d.name), "the storage", d.name, " bits");
      // Done after the attribute loop, so that STATIC may be written after INIT.
      if (d.has_initial)
        initialValue(d);
      decls_.push_back(d);
      if (r.accept(';'))
        break;
      r.expect(',');
    }
    if (defining) {
      // A structure type: only its size is kept; all-BIT members count in bits.
      sumSizes(structure_start);
      TypeDef t;
      // The semicolon has just been taken, so stepping back by one leaves it out; layout() puts
      // its own after the text.
      t.members = r.text(body_start, r.position() - 1);
      t.name = decls_[structure_start].name;
      t.size = decls_[structure_start].size;
      bool bits = decls_.size() > structure_start + 1;
      uint32_t total_bits = 0;
      for (size_t k = structure_start + 1; k < decls_.size(); ++k) {
        const Decl &m = decls_[k];
        // Declarations lie in depth-first order, so an entry has members exactly when the next one
        // names it as parent. Inner structures are passed over and their leaves examined instead.
        const bool leaf = k + 1 >= decls_.size() || decls_[k + 1].parent != static_cast<int>(k);
        if (!leaf)
          continue;
        if (m.type[0] != 9) {
          bits = false;
          break;
        }
        total_bits =
            storage(uint64_t{total_bits} + uint64_t{m.length} * elementCount(m.dims, m.name),
                    "the storage", t.name, " bits");
      }
      if (bits) {
        t.in_bits = true;
        t.size = total_bits;
      }
      // The members were needed only for measuring. Removing them keeps the type from taking
      // storage or appearing among the symbols.
      decls_.resize(structure_start);
      types_.push_back(t);
    }
  }
  // The sizes must be complete before the parameters are placed, since a structure passed by value
  // occupies as many words as its summed size needs.
  sumSizes(0);
  placeParameters();
}

// Each block's parameters get their place in its argument list: an address
// word for one passed by reference, the value in words for one passed by value.
void Program::placeParameters() {
  for (int b = 0; b < blocks_; ++b) {
    int32_t offset = 8; // past the return address and the caller's frame base
    int place = 0;
    for (const std::string &name : parameters_[static_cast<size_t>(b)]) {
      // Counted from 1, because 0 in a declaration means that it is no parameter.
      ++place;
      auto d = std::find_if(decls_.begin(), decls_.end(), [&](const Decl &x) {
        // Only a level-1 variable of the same block matches; a structure member or a variable of
        // another block with the same name does not.
        return x.block == b && x.parent < 0 && x.name == name;
      });
      if (d == decls_.end())
        throw std::invalid_argument("the parameter " + name + " is not declared");
      if (d->is_static || d->based || !d->defined_on.empty() || d->has_initial)
        throw std::invalid_argument("the parameter " + name +
                                    " is STATIC, BASED, DEFINED or has INIT");
      d->parameter = place;
      d->argument_offset = offset;
      // Rounded up to whole words: a CHAR(5) passed by value at offset 8 takes 8 bytes, so the
      // next argument is at 16. By reference it would take 4, and the next would be at 12.
      const uint64_t bytes = d->by_value ? (uint64_t{storageBytes(*d)} + 3) & ~uint64_t{3} : 4;
      storage(uint64_t(offset) + bytes, "the argument list", name);
      offset += static_cast<int32_t>(bytes);
    }
  }
  for (const Decl &d : decls_)
    if (d.by_value && d.parameter == 0 && d.parent < 0)
      throw std::invalid_argument("BYVALUE on " + d.name + ", which is no parameter");
}

// A STATIC scalar's initial value, as its storage holds it: a FIXED BINARY
// number, or a CHARACTER string padded with blanks (or cut) to its length.
void Program::initialValue(Decl &d) {
  // A size of 0 is refused here also for the sake of the shift below, whose count is taken from
  // the size. Members and arrays are excluded, so the bytes built here are the whole storage of
  // the variable.
  if (!d.is_static || d.level != 1 || !d.dims.empty() || d.size == 0 || d.ebcdic)
    throw std::invalid_argument("INIT only for a STATIC scalar: " + d.name);
  if (d.type[0] == 0 && (d.type[1] & 0x01) == 0 && !d.initial_is_text) {
    // Half the range of the storage: 2 bytes hold -32768 to 32767. The test goes by the bytes
    // occupied, not by the declared precision.
    const int64_t limit = int64_t{1} << (8 * d.size - 1);
    if (d.initial_number < -limit || d.initial_number >= limit)
      throw std::invalid_argument("INIT out of range: " + d.name);
    // Low byte first. The conversion to unsigned keeps the two's complement bits, so -2 in 2 bytes
    // becomes FE FF.
    for (uint32_t k = 0; k < d.size; ++k)
      d.initial.push_back(static_cast<uint8_t>(static_cast<uint64_t>(d.initial_number) >> (8 * k)));
  } else if (d.type[0] == 8 && d.initial_is_text) {
    std::string text = d.initial_text;
    // resize() does both jobs, appending blanks to a short text and cutting a long one. A VARYING
    // string has kind 10 and ends in the error below.
    text.resize(d.length, ' ');
    d.initial.assign(text.begin(), text.end());
  } else {
    throw std::invalid_argument("INIT only of a FIXED BINARY number or a CHARACTER string: " +
                                d.name);
  }
}

// The bytes of a variable's storage, all its elements.
uint32_t Program::storageBytes(const Decl &d) {
  // A packed BIT array is rounded up once, for the whole: ten elements of BIT(3) UNALIGNED take 30
  // bits, hence 4 bytes, and without UNALIGNED one byte each, hence 10. The 32-bit products hold
  // because the constructor has tested the same ones.
  const uint32_t elements = static_cast<uint32_t>(elementCount(d.dims, d.name));
  return d.type[0] == 9 && (d.type[1] & 0x01) ? (d.length * elements + 7) / 8 : d.size * elements;
}

// Members follow their structure: sizes are summed upwards.
void Program::sumSizes(size_t from) {
  // Runs from the last declaration to the first, so an inner structure has its size before the
  // outer one adds it. With 1 S, 2 A(3) CHAR(2), 2 B, 3 C FIXED BIN(31), B gets 4 and S gets 6 + 4
  // = 10.
  for (size_t i = decls_.size(); i > from; --i) {
    Decl &d = decls_[i - 1];
    const bool has_members = i < decls_.size() && decls_[i].parent == static_cast<int>(i - 1);
    if (has_members) {
      uint64_t total = 0;
      for (size_t k = i; k < decls_.size(); ++k) {
        if (decls_[k].parent != static_cast<int>(i - 1))
          continue;
        // Direct members are added without padding between them. layout() derives member offsets
        // from the same sum, so a change to one needs the same change in the other.
        total += uint64_t{decls_[k].size} * elementCount(decls_[k].dims, decls_[k].name);
        storage(total, "the size", d.name);
      }
      d.size = static_cast<uint32_t>(total);
      storage(uint64_t{d.size} * elementCount(d.dims, d.name), "the storage", d.name);
    }
  }
}

// The first definition of a name wins. The result refers into types_ and should not be held while
// types are being added.
const Program::TypeDef &Program::typeDef(const std::string &name) const {
  for (const TypeDef &t : types_)
    if (t.name == name)
      return t;
  throw std::invalid_argument("no type " + name);
}

// The entry and the definition word are assigned by layout(), so these two calls tell something
// only after it.
uint32_t Program::typeEntry(const std::string &name) const { return typeDef(name).entry; }
uint32_t Program::typeWord(const std::string &name) const { return typeDef(name).word; }

// Searches from the innermost block outwards, so an inner declaration hides an outer one of the
// same name. The name has to be written in full and in upper case, as S.B.C, and the symbols exist
// only once layout() has built them.
const Symbol &Program::symbol(const std::string &qualified) const {
  for (int b = blocks_ - 1; b >= 0; --b)
    for (const Symbol &s : symbols_)
      if (s.block == b && s.qualified == qualified)
        return s;
  throw std::invalid_argument("no symbol " + qualified);
}

const Symbol &Program::symbol(const std::string &qualified, int block) const {
  for (const Symbol &s : symbols_)
    if (s.block == block && s.qualified == qualified)
      return s;
  throw std::invalid_argument("no symbol " + qualified + " in block " + std::to_string(block));
}

// Each block's automatic storage and the static storage stay words: checked before any of it
// is laid out.
void Program::checkStorageTotals(uint32_t frame_start) const {
  // Goes through the same rounding as the placement in layout(), whose 32-bit additions rely on
  // this test. Members lie inside their structure, while DEFINED, BASED and parameters get no
  // storage of their own, so they are left out.
  uint64_t statics = 0;
  std::vector<uint64_t> frames(blocks_, frame_start);
  for (const Decl &d : decls_) {
    if (d.parent >= 0 || !d.defined_on.empty() || d.based || d.parameter != 0)
      continue;
    const uint64_t bytes = storageBytes(d);
    if (d.is_static) {
      statics = storage(statics + ((bytes + 7) & ~uint64_t{7}), "the static storage", d.name);
    } else {
      // With 61 bytes used and a variable of 10, the start rounds up to 64 and the end is 74; the
      // test is made at 89.
      uint64_t &used = frames[d.block];
      used = storage(((used + 7) & ~uint64_t{7}) + bytes + 15, "the automatic storage", d.name);
      used -= 15; // room to round the frame up to 16
    }
  }
}

// Turns the declarations into memory segments, in stages that depend on each other: type
// definitions, names and slot tables, storage and descriptors, the shift of the frames, locators,
// then the records that use all of these. The innermost block goes through the free function
// plisym::layout(), the enclosing ones are written here. It also fills symbols_, block_records_
// and frame_sizes_, and stores strides and definition addresses in the declarations and types.
std::vector<Segment> Program::layout(RuntimeImage image, Placement *placement) {
  checkStorageTotals(image.sfi_offset + 24);
  const size_t n = decls_.size();
  symbols_.assign(n, Symbol{});
  // The type definitions: one table of entry addresses (a zero word, then no
  // next table), each entry with its name and definition after it.
  Bytes types;
  std::vector<Segment> member_segments;
  if (!types_.empty()) {
    auto put = [&](uint32_t v) {
      types.resize(types.size() + 4);
      writeWord(types, types.size() - 4, v);
    };
    // The address of the next byte to be appended, which ties the growing buffer to its place in
    // memory.
    auto here = [&] { return type_tables + static_cast<uint32_t>(types.size()); };
    types.resize(4 * types_.size() + 8, 0);
    for (size_t k = 0; k < types_.size(); ++k) {
      TypeDef &t = types_[k];
      t.entry = here();
      writeWord(types, 4 * k, t.entry);
      // The entry is four words: the name's address, the kind, four bytes of type descriptor or
      // the definition's address, and the definition's address. The name follows at 16 and the
      // definition at the next word boundary: with the entry on a word boundary, a name of 5
      // characters ends at 23, so the definition is at 24.
      const uint32_t name_at = t.entry + 16;
      const uint32_t definition = (name_at + 2 + static_cast<uint32_t>(t.name.size()) + 3) & ~3u;
      put(name_at);
      put(t.ordinal ? 1 : 2);
      if (t.ordinal) {
        types.push_back(40);
        types.push_back(t.is_unsigned ? 0x10 : 0);
        types.push_back(static_cast<uint8_t>(t.precision));
        types.push_back(128);
      } else {
        put(definition);
      }
      put(definition);
      putText(types, t.name);
      types.resize(definition - type_tables, 0);
      t.word = definition;
      if (t.ordinal) {
        // The definition of an ordinal: the number of values, a zero word and the address of the
        // values, which start right after these 12 bytes.
        put(static_cast<uint32_t>(t.values.size()));
        put(0);
        put(definition + 12);
        for (int32_t v : t.values)
          put(static_cast<uint32_t>(v));
      } else {
        // S: word 0 addresses the member table, shaped like a block snapshot
        // (the unit record with the member names, the symbol index record,
        // the extent, the slot table); the members are BASED.
        Program members("DCL " + t.members + ";");
        // Marked as based, the structure takes neither static nor frame storage in the nested
        // program, and its members are described by offsets alone.
        members.decls_[0].based = true;
        // Each structure type gets a range of 0x10000 bytes for its own tables, the first one
        // starting 0x10000 past the type table. Within it the statics, the frame and the block
        // records lie at 0x8000, 0xC000 and 0xD000.
        members.tables = type_tables + 0x10000 * static_cast<uint32_t>(k + 1);
        members.statics = members.tables + 0x8000;
        RuntimeImage table;
        table.frame_base = members.tables + 0xC000;
        table.blocks = members.tables + 0xD000;
        Placement at;
        for (Segment &segment : members.layout(table, &at))
          member_segments.push_back(std::move(segment));
        t.member_table = definition + 4;
        // Word 0 points just behind itself. The five words of the member table follow, the third
        // of them addressing the extent at 24: four bytes and the size. A 6 in the second byte
        // says that the size counts bits.
        put(definition + 4);
        put(at.block2);
        put(at.block1);
        put(definition + 24);
        put(members.tables); // its one block's slot table
        put(0);
        types.push_back(0);
        types.push_back(t.in_bits ? 6 : 0);
        types.push_back(0);
        types.push_back(0);
        put(t.size);
      }
    }
    image.type_table = type_tables;
  }
  // Their variables' type records name the definition after the descriptor fields.
  for (Decl &d : decls_) {
    if (d.type_ref.empty())
      continue;
    // Possible only now that the loop above has assigned the definition addresses, and needed
    // before the type records are copied into the symbols and the record table.
    const uint32_t w = typeDef(d.type_ref).word;
    for (int k = 0; k < 4; ++k)
      d.type[4 + k] = static_cast<uint8_t>(w >> (8 * k));
  }
  // Names: own name first, then the containers outwards.
  Bytes names;
  std::vector<uint32_t> offsets;
  for (size_t i = 0; i < n; ++i) {
    // Where this entry starts in the name area; the word tables refer to names by these offsets.
    // For C in S.B.C the entry holds the count 3, a zero byte and then C, B and S.
    offsets.push_back(static_cast<uint32_t>(names.size()));
    std::vector<std::string> levels;
    for (int k = static_cast<int>(i); k >= 0; k = decls_[k].parent)
      levels.push_back(decls_[k].name);
    names.push_back(static_cast<uint8_t>(levels.size()));
    names.push_back(0);
    for (const std::string &l : levels)
      putText(names, l);
    std::string qualified;
    for (size_t k = levels.size(); k > 0; --k)
      qualified += (qualified.empty() ? "" : ".") + levels[k - 1];
    symbols_[i].qualified = qualified;
  }
  // Each block's slot table: its records in name-table order, a zero word and
  // the enclosing block's slot table.
  const int current = blocks_ - 1;
  // Declaration indices by block, in declaration order. Slot tables and word tables both follow
  // this order, so the same position means the same variable in each.
  std::vector<std::vector<size_t>> in_block(blocks_);
  for (size_t i = 0; i < n; ++i)
    in_block[decls_[i].block].push_back(i);
  std::vector<uint32_t> slot_table(blocks_);
  std::vector<Bytes> slots(blocks_);
  std::vector<uint32_t> slot_of(n);
  uint32_t next_table = tables;
  for (int b = 0; b < blocks_; ++b) {
    slot_table[b] = next_table;
    // The two extra words start as zero. The first ends the list, and the second remains zero in
    // the outermost block, which has nothing around it.
    slots[b].assign(4 * in_block[b].size() + 8, 0);
    if (b > 0)
      writeWord(slots[b], 4 * in_block[b].size() + 4, slot_table[b - 1]);
    for (size_t k = 0; k < in_block[b].size(); ++k)
      slot_of[in_block[b][k]] = static_cast<uint32_t>(4 * k);
    next_table += static_cast<uint32_t>(slots[b].size());
  }
  auto frameBase = [&](int b) {
    return b == current ? image.frame_base : outer_frames + 0x1000 * static_cast<uint32_t>(b);
  };
  // Addresses of the tables.
  const uint32_t records = next_table;
  const uint32_t type_records = records + static_cast<uint32_t>(28 * n);
  const uint32_t name_texts = type_records + static_cast<uint32_t>(8 * n);
  Bytes record_bytes(28 * n, 0), type_bytes(8 * n, 0), texts;
  // Descriptors: one per level-1 variable; a structure's holds a segment per
  // member (its offset word, its array part, its length part).
  Bytes descriptors;
  const uint32_t descriptor_base = name_texts + 0x1000;
  std::vector<uint32_t> descriptor_of(n, 0), member_entry(n, 0), member_offset(n, 0);
  // Variables start behind the block's _SFI; checkStorageTotals() was given the same start.
  std::vector<uint32_t> frame_used(blocks_, image.sfi_offset + 24);
  uint32_t static_used = 0;
  Bytes static_storage; // the STATIC variables' initial values
  std::vector<uint32_t> base_w1(n, 0);
  std::vector<uint8_t> address_class(n, 0);
  for (size_t i = 0; i < n; ++i) {
    Decl &d = decls_[i];
    auto arrayPart = [&](Decl &x) {
      if (x.dims.empty())
        return;
      // Row-major strides.
      const bool packed_bits = x.type[0] == 9 && (x.type[1] & 0x01);
      // The last dimension varies fastest: for bounds (2,3) and 4-byte elements the strides are 12
      // and 4. Packed bits use the length in bits as the element step. The strides are written
      // back to the declaration, from which the symbol copies them further down.
      int32_t stride = static_cast<int32_t>(packed_bits ? x.length : x.size);
      for (size_t k = x.dims.size(); k > 0; --k) {
        x.dims[k - 1].stride = stride;
        stride *= x.dims[k - 1].extent;
      }
      const size_t at = descriptors.size();
      descriptors.resize(at + 16 + 12 * x.dims.size(), 0);
      // The origin is a word: addresses are taken modulo 2^32 from it.
      uint32_t origin = 0;
      for (size_t k = 0; k < x.dims.size(); ++k) {
        writeWord(descriptors, at + 16 + 12 * k, static_cast<uint32_t>(x.dims[k].lower));
        writeWord(descriptors, at + 20 + 12 * k, static_cast<uint32_t>(x.dims[k].extent));
        writeWord(descriptors, at + 24 + 12 * k, static_cast<uint32_t>(x.dims[k].stride));
        // The sum of lower bound times stride, 12 + 4 = 16 in that example. Unsigned arithmetic
        // lets a negative lower bound wrap around instead of overflowing.
        origin += static_cast<uint32_t>(x.dims[k].lower) * static_cast<uint32_t>(x.dims[k].stride);
      }
      writeWord(descriptors, at + 8, static_cast<uint32_t>(x.dims.size()));
      writeWord(descriptors, at + 12, static_cast<uint32_t>(origin));
    };
    auto lengthPart = [&](const Decl &x) {
      if (!x.string)
        return;
      const size_t at = descriptors.size();
      descriptors.resize(at + 8, 0);
      // Eight bytes: a 2, the string form, a zero byte, the EBCDIC flag and the length as a word.
      descriptors[at] = 2;
      descriptors[at + 1] = x.form;
      descriptors[at + 3] = x.ebcdic ? 0x40 : 0;
      writeWord(descriptors, at + 4, x.length);
    };
    if (d.parent < 0) {
      descriptor_of[i] = descriptor_base + static_cast<uint32_t>(descriptors.size());
      arrayPart(d);
      lengthPart(d);
      const uint32_t bytes = storageBytes(d);
      if (!d.defined_on.empty()) {
        // Defined on an earlier level-1 variable this block or an enclosing one sees.
        int base = static_cast<int>(i) - 1;
        // Walks back from the declaration itself, so the nearest earlier variable of that name is
        // taken. Members are passed over.
        while (base >= 0 && (decls_[base].parent >= 0 || decls_[base].name != d.defined_on ||
                             decls_[base].block > d.block))
          --base;
        if (base < 0)
          throw std::invalid_argument("DEFINED on an unknown variable " + d.defined_on);
        if (uint64_t{d.position} + bytes > storageBytes(decls_[base]))
          throw std::invalid_argument("the position of " + d.name + " passes the end of " +
                                      d.defined_on);
        address_class[i] = 9;
        base_w1[i] = records + static_cast<uint32_t>(28 * base);
        member_entry[i] = d.position;
        // Address 0 stands for unknown here, as for a base that is BASED or passed by reference,
        // and then remains 0 instead of becoming a bare offset.
        symbols_[i].data = symbols_[base].data == 0 ? 0 : symbols_[base].data + d.position;
      } else if (d.based) {
        address_class[i] = 0; // the locator's, once every variable is placed
      } else if (d.parameter != 0) {
        // The argument word holds the address of the caller's storage, or the value.
        address_class[i] = d.by_value ? 4 : 3;
        base_w1[i] = static_cast<uint32_t>(d.argument_offset);
        if (d.by_value)
          symbols_[i].data = frameBase(d.block) + base_w1[i];
      } else if (d.is_static) {
        address_class[i] = 2;
        base_w1[i] = statics + static_used;
        symbols_[i].data = base_w1[i];
        // The buffer is as long as static_used at this point, so the value lands at the variable's
        // own offset. The resize then fills the rest with zeros up to the next multiple of 8: an
        // initial CHAR(5) gives 5 bytes of text and 3 zeros.
        static_storage.insert(static_storage.end(), d.initial.begin(), d.initial.end());
        static_used += (bytes + 7) & ~7u;
        static_storage.resize(static_used, 0);
      } else {
        address_class[i] = 4;
        uint32_t &used = frame_used[d.block];
        // Each variable starts on a multiple of 8 within the frame offsets, whatever its type.
        used = (used + 7) & ~7u;
        base_w1[i] = used;
        symbols_[i].data = frameBase(d.block) + used;
        used += bytes;
      }
    } else {
      int root = static_cast<int>(i);
      while (decls_[root].parent >= 0)
        root = decls_[root].parent;
      // A member shares its outermost structure's address class and base word; what sets it apart
      // is the offset kept in the descriptor.
      address_class[i] = address_class[root];
      base_w1[i] = base_w1[root];
      // The member's offset: its predecessors among its siblings, plus its parent's.
      uint32_t offset = member_offset[d.parent];
      for (size_t k = d.parent + 1; k < i; ++k) {
        if (decls_[k].parent != d.parent)
          continue;
        uint32_t elements = 1;
        for (const Dimension &dim : decls_[k].dims)
          elements *= static_cast<uint32_t>(dim.extent);
        offset += decls_[k].size * elements;
      }
      member_offset[i] = offset;
      // Taken before the segment is appended: its distance from the start of the outermost
      // structure's descriptor, which grows by one segment for each member.
      member_entry[i] =
          static_cast<uint32_t>(descriptors.size()) - (descriptor_of[root] - descriptor_base);
      const size_t at = descriptors.size();
      descriptors.resize(at + 4, 0);
      writeWord(descriptors, at, offset);
      arrayPart(d);
      lengthPart(d);
      descriptor_of[i] = descriptor_of[root];
      symbols_[i].data = symbols_[root].data == 0 ? 0 : symbols_[root].data + offset;
    }
    symbols_[i].size = d.size;
    symbols_[i].block = d.block;
    symbols_[i].dimensions = d.dims;
    symbols_[i].structure = i + 1 < n && decls_[i + 1].parent == static_cast<int>(i);
    std::memcpy(symbols_[i].type, d.type, 8);
  }
  frame_sizes_.assign(blocks_, 0);
  for (int b = 0; b < blocks_; ++b)
    frame_sizes_[b] = (frame_used[b] + 7) & ~7u;
  for (size_t i = 0; i < n; ++i) {
    int root = static_cast<int>(i);
    while (decls_[root].parent >= 0)
      root = decls_[root].parent;
    symbols_[i].is_static = address_class[root] == 2;
    symbols_[i].parameter = decls_[root].parameter;
    symbols_[i].by_value = decls_[root].by_value;
    symbols_[i].argument_offset = decls_[root].argument_offset;
    // Parameters passed by value have class 4 as well, but they lie in the argument list and must
    // not move with the frame.
    if (address_class[root] != 4 || decls_[root].parameter != 0)
      continue;
    symbols_[i].automatic = true;
    // When frames lie below their base, offsets become negative: in a frame of 104 bytes, a
    // variable at 96 ends up at -8. The unsigned base word holds this as 0xFFFFFFF8.
    const uint32_t below = frames_below_base ? frame_sizes_[decls_[i].block] : 0;
    base_w1[i] -= below; // members carry their structure's word
    symbols_[i].frame_offset =
        static_cast<int32_t>(symbols_[i].data - frameBase(decls_[i].block) - below);
    // Comes after the frame offset, which is computed from the unshifted address and subtracts the
    // shift itself.
    symbols_[i].data -= below;
  }
  // A based variable is reached through its locator's storage: a pointer in
  // the frame (class 3), an address parameter's pointer (7), a static one (1).
  for (size_t i = 0; i < n; ++i) {
    int root = static_cast<int>(i);
    while (decls_[root].parent >= 0)
      root = decls_[root].parent;
    const Decl &d = decls_[root];
    if (!d.based || d.locator.empty())
      continue;
    symbols_[i].locator = d.locator;
    int p = -1;
    // Starts in the block of the based variable and goes outwards, so the innermost pointer of
    // that name is used. It may be declared after the variable it locates, because the storage is
    // already placed.
    for (int b = d.block; b >= 0 && p < 0; --b)
      for (size_t k = 0; k < n; ++k)
        if (decls_[k].block == b && decls_[k].parent < 0 && decls_[k].name == d.locator) {
          p = static_cast<int>(k);
          break;
        }
    if (p < 0)
      throw std::invalid_argument("the locator " + d.locator + " of " + d.name +
                                  " is not declared");
    const Decl &locator = decls_[p];
    if (locator.type[0] != 37 || !locator.dims.empty())
      throw std::invalid_argument("the locator " + d.locator + " of " + d.name +
                                  " is no scalar POINTER");
    // A static locator has a fixed address and serves from any block. One in a frame or an
    // argument list is reached through the block's own frame, hence the test of the block that
    // follows.
    if (address_class[p] == 2) {
      address_class[i] = 1;
    } else if (locator.block != d.block) {
      throw std::invalid_argument("the locator " + d.locator + " of " + d.name +
                                  " is an automatic of another block");
    } else if (address_class[p] == 4) {
      address_class[i] = 3;
    } else if (address_class[p] == 3) {
      address_class[i] = 7;
    } else {
      throw std::invalid_argument("the locator " + d.locator + " of " + d.name +
                                  " is itself BASED or DEFINED");
    }
    // Copied after the frame shift, so the based variable and its members get the locator's final
    // offset.
    base_w1[i] = base_w1[p];
  }
  // Records.
  for (size_t i = 0; i < n; ++i) {
    const Decl &d = decls_[i];
    const uint32_t record = records + static_cast<uint32_t>(28 * i);
    symbols_[i].record = record;
    writeWord(slots[d.block], slot_of[i], record);
    uint8_t *r = record_bytes.data() + 28 * i;
    const bool member = d.parent >= 0;
    int dims = 0;
    // Counts the dimensions of the containing structures too, since a reference needs a subscript
    // for each: a member A(3) of S(4) has 2.
    for (int k = static_cast<int>(i); k >= 0; k = decls_[k].parent)
      dims += static_cast<int>(decls_[k].dims.size());
    r[0] = static_cast<uint8_t>((member ? 0x84 : 0x00));
    r[1] = static_cast<uint8_t>(dims);
    // Members take their descriptor from the outermost structure (class 2 there).
    r[2] = static_cast<uint8_t>(address_class[i] | (member ? 0 : 2) << 4);
    const uint8_t frame_classes[] = {3, 4, 7, 9};
    // The classes that go through a frame need to know whose it is: the block number counted from
    // 1. The others get 0.
    r[3] = std::find(std::begin(frame_classes), std::end(frame_classes), address_class[i]) !=
                   std::end(frame_classes)
               ? static_cast<uint8_t>(d.block + 1)
               : 0;
    Bytes word(4);
    auto put = [&](size_t at, uint32_t v) {
      writeWord(word, 0, v);
      std::memcpy(r + at, word.data(), 4);
    };
    put(4, base_w1[i]);
    // A member points to its parent's record, a level-1 variable to its descriptor. The next word
    // is the member's segment in the descriptor, or the position of a DEFINED variable.
    put(8, member ? records + static_cast<uint32_t>(28 * d.parent) : descriptor_of[i]);
    put(12, member_entry[i]);
    put(16, type_records + static_cast<uint32_t>(8 * i));
    // The address has to be taken before putText() appends the name, while the size of the buffer
    // is still the name's start.
    put(20, name_texts + static_cast<uint32_t>(texts.size()));
    putText(texts, symbols_[i].qualified);
    int root = static_cast<int>(i);
    while (decls_[root].parent >= 0)
      root = decls_[root].parent;
    // The storage class is that of the outermost structure, as members inherit it.
    r[25] = decls_[root].based ? 4 : decls_[root].is_static ? 3 : decls_[root].parameter ? 2 : 1;
    // The depth of nesting rather than the number written: in 1 A, 5 B the member B has level 2.
    int level = 1;
    for (int k = d.parent; k >= 0; k = decls_[k].parent)
      ++level;
    r[26] = static_cast<uint8_t>(level);
    r[27] = static_cast<uint8_t>(d.name.size());
    std::memcpy(type_bytes.data() + 8 * i, d.type, 8);
  }
  // The image describes the innermost block, so its word table lists that block's names alone. The
  // name area is shared, which is why the offsets of the other blocks can point into it too.
  image.word_table.clear();
  for (size_t i : in_block[current])
    image.word_table.push_back(offsets[i]);
  image.byte_area = names.empty() ? Bytes(1, 0) : names;
  image.block1_word4 = slot_table[current];
  // A larger frame asked for by the caller is kept; a smaller one grows to hold the variables,
  // rounded up to 16.
  if (image.frame_size < frame_used[current])
    image.frame_size = (frame_used[current] + 15) & ~15u;
  if (current > 0)
    image.enclosing_sfi = frameBase(current - 1) + image.sfi_offset;
  Placement where;
  // The qualification is needed, because inside this member function the plain name would find
  // Program::layout.
  std::vector<Segment> segments = plisym::layout(image, &where);
  block_records_.assign(blocks_, 0);
  block_records_[current] = where.block1;
  if (placement != nullptr)
    *placement = where;
  // The enclosing blocks: a frame with its _SFI, a symbol index record and its
  // word table each.
  uint32_t index_at = outer_tables;
  for (int b = 0; b < current; ++b) {
    Bytes frame(std::max<uint32_t>((frame_used[b] + 15) & ~15u, 0x100), 0);
    // Three words of the _SFI: the frame's own base, the _SFI of the enclosing block (0 for the
    // outermost) and the symbol index record. They link the blocks from the innermost outwards.
    writeWord(frame, image.sfi_offset + 12, frameBase(b));
    writeWord(frame, image.sfi_offset + 16, b > 0 ? frameBase(b - 1) + image.sfi_offset : 0);
    writeWord(frame, image.sfi_offset + 20, index_at);
    segments.push_back({frameBase(b), std::move(frame)});
    block_records_[b] = index_at;
    // The index record takes 52 bytes and its word table follows directly, which is what the
    // address at 48 says. Word 20 names the same second record as the innermost block's, so the
    // blocks share it.
    Bytes index(52 + 4 * in_block[b].size(), 0);
    writeWord(index, 16, slot_table[b]);
    writeWord(index, 20, where.block2);
    writeWord(index, 44, static_cast<uint32_t>(in_block[b].size()));
    writeWord(index, 48, index_at + 52);
    for (size_t k = 0; k < in_block[b].size(); ++k)
      writeWord(index, 52 + 4 * k, offsets[in_block[b][k]]);
    // Read before the move, which leaves the vector in an unspecified state. With two names the
    // record has 60 bytes, and the next one starts 64 further on.
    const uint32_t size = static_cast<uint32_t>(index.size());
    segments.push_back({index_at, std::move(index)});
    index_at += (size + 15) & ~15u;
  }
  for (int b = 0; b < blocks_; ++b)
    segments.push_back({slot_table[b], slots[b]});
  segments.push_back({records, record_bytes});
  segments.push_back({type_records, type_bytes});
  if (!texts.empty())
    segments.push_back({name_texts, texts});
  // A member's descriptor is read with room for all its dimensions, also the
  // ones its structures declared; the last one's must lie inside the segment.
  if (!descriptors.empty()) {
    descriptors.resize(descriptors.size() + 16 + 12 * 15, 0);
    segments.push_back({descriptor_base, descriptors});
  }
  if (static_used != 0)
    segments.push_back({statics, static_storage});
  if (!types.empty())
    segments.push_back({type_tables, types});
  // The nested programs' segments were built at their final addresses and only need to be passed
  // on.
  for (Segment &segment : member_segments)
    segments.push_back(std::move(segment));
  return segments;
}

} // namespace plisym
