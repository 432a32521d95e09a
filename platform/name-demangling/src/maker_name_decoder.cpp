// Decoding of the compiler's encoded names: the name, "__", an optional class part, optional
// qualifiers, "F" and the parameter codes with their repeats; a class part alone makes a data
// member. Texts are printed the way the front end prints declarations (f(int,char*)).
#include "maker_name_decoder.h"

#include <vector>

namespace {

// Counts the type() and classLevel() calls open at one moment, together. A hundred P codes before
// an i need 101 and pass; a name with 100000 of them is refused before the stack runs out.
constexpr int kMaxDepth = 256;
constexpr size_t kMaxCount = 1000000;

// Thrown wherever the text does not fit the grammar, and caught in decodeMakerName and
// printableName. Both drop the Decoder that threw, so a failed reading need not restore pos_ or
// depth_.
struct Failure {};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A type printed around the place of a name: the text left of it and the text right of it.
struct Declarator {
  // The outermost layer of the type. qualified() picks the place of its words by it, so each case
  // in type() that wraps another type has to set it anew.
  enum Shape { Plain, Indirect, Array, Function };
  std::string prefix;
  std::string suffix;
  Shape shape = Plain;
  std::string text() const { return prefix + suffix; }
};

struct Spelling {
  const char *code;
  const char *text;
};

// Compared with the whole name, so the order of the entries does not matter.
const Spelling kSpecialNames[] = {
    {"__ml", "operator*"},       {"__dv", "operator/"},      {"__md", "operator%"},
    {"__pl", "operator+"},       {"__mi", "operator-"},      {"__ls", "operator<<"},
    {"__rs", "operator>>"},      {"__ad", "operator&"},      {"__er", "operator^"},
    {"__or", "operator|"},       {"__as", "operator="},      {"__co", "operator~"},
    {"__lt", "operator<"},       {"__gt", "operator>"},      {"__cm", "operator,"},
    {"__rf", "operator->"},      {"__pp", "operator++"},     {"__mm", "operator--"},
    {"__rm", "operator->*"},     {"__le", "operator<="},     {"__ge", "operator>="},
    {"__eq", "operator=="},      {"__ne", "operator!="},     {"__aa", "operator&&"},
    {"__oo", "operator||"},      {"__nt", "operator!"},      {"__amu", "operator*="},
    {"__adv", "operator/="},     {"__amd", "operator%="},    {"__apl", "operator+="},
    {"__ami", "operator-="},     {"__als", "operator<<="},   {"__ars", "operator>>="},
    {"__aad", "operator&="},     {"__aer", "operator^="},    {"__aor", "operator|="},
    {"__cl", "operator()"},      {"__vc", "operator[]"},     {"__nw", "operator new"},
    {"__dl", "operator delete"}, {"__vn", "operator new[]"}, {"__vd", "operator delete[]"}};

// builtin() looks at the first character only, so each code must be a single letter of its own,
// and one that type() does not handle before it gets there.
const Spelling kBuiltins[] = {{"v", "void"},    {"c", "char"},   {"s", "short"},
                              {"i", "int"},     {"l", "long"},   {"L", "long long"},
                              {"f", "float"},   {"d", "double"}, {"r", "long double"},
                              {"w", "wchar_t"}, {"t", "__int32"}};

std::string joined(const std::vector<std::string> &parts, const char *separator) {
  std::string out;
  for (const std::string &part : parts) {
    if (!out.empty())
      out += separator;
    out += part;
  }
  return out;
}

class Decoder {
public:
  Decoder(std::string_view text, size_t pos) : s_(text), pos_(pos) {}

  MakerName declaration(std::string_view name);
  // The whole text as one type (the type of a conversion operator's name).
  std::string wholeType();

private:
  // Guards the recursion against corrupt names nested without end.
  class Nesting {
  public:
    explicit Nesting(Decoder &d) : d_(d) {
      if (++d_.depth_ > kMaxDepth)
        throw Failure{};
    }
    ~Nesting() { --d_.depth_; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

  private:
    Decoder &d_;
  };

  // Past the end this reads as NUL, which matches no code: digit runs stop there and the switches
  // reach their failing defaults.
  char cur() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  char ahead(size_t n) const { return pos_ + n < s_.size() ? s_[pos_ + n] : '\0'; }
  bool eat(char c) {
    if (pos_ >= s_.size() || s_[pos_] != c)
      return false;
    ++pos_;
    return true;
  }
  void expect(char c) {
    if (!eat(c))
      throw Failure{};
  }

  std::string digits();
  size_t count();
  size_t position(size_t known);
  std::string qualifiers();
  std::string classLevel();
  std::vector<std::string> classPart();
  std::string templateArgument();
  Declarator type();
  Declarator builtin(const char *sign);
  Declarator qualified();
  std::string parameterList(char terminator);
  std::string printableName(std::string_view name, const std::vector<std::string> &scope);

  std::string_view s_;
  size_t pos_;
  int depth_ = 0;
};

// Keeps the digits as text, because they are only printed again (array bounds, template values);
// their size is therefore not limited by an integer type. No digit at all is a failure.
std::string Decoder::digits() {
  size_t start = pos_;
  while (isDigit(cur()))
    ++pos_;
  if (pos_ == start)
    throw Failure{};
  return std::string(s_.substr(start, pos_ - start));
}

size_t Decoder::count() {
  if (!isDigit(cur()))
    throw Failure{};
  size_t value = 0;
  while (isDigit(cur())) {
    value = value * 10 + static_cast<size_t>(cur() - '0');
    // Tested after every digit, so the value stays small enough that the next multiplication
    // cannot overflow.
    if (value > kMaxCount)
      throw Failure{};
    ++pos_;
  }
  return value;
}

// The 1-based parameter position of a repeat: one digit, or more digits closed by "_".
size_t Decoder::position(size_t known) {
  size_t end = pos_;
  while (end < s_.size() && isDigit(s_[end]))
    ++end;
  size_t value = 0;
  // Several digits form one position only when "_" closes them. T10_ is parameter 10, while T11A
  // is a repeat of parameter 1 followed by the class 1A. A closed number of 9 or less is refused,
  // as its short form is one digit.
  if (end - pos_ > 1 && end < s_.size() && s_[end] == '_') {
    value = count();
    expect('_');
    if (value <= 9)
      throw Failure{};
  } else {
    if (!isDigit(cur()))
      throw Failure{};
    value = static_cast<size_t>(cur() - '0');
    ++pos_;
  }
  if (value == 0 || value > known)
    throw Failure{};
  return value;
}

std::string Decoder::qualifiers() {
  std::string words;
  for (;;) {
    if (eat('C'))
      words += " const";
    else if (eat('V'))
      words += " volatile";
    else if (eat('N'))
      words += " __unaligned";
    else
      return words;
  }
}

// One level of a class name: its length and spelling, or a template instance name (the
// template's name, "X", one code per argument, "_").
std::string Decoder::classLevel() {
  Nesting nesting(*this);
  size_t length = count();
  // Compared with what is left rather than by adding to pos_, so substr below yields exactly
  // length characters.
  if (length == 0 || length > s_.size() - pos_)
    throw Failure{};
  std::string name(s_.substr(pos_, length));
  pos_ += length;
  // The length covers the template's name only. 3FooXTi_ reads Foo, then the argument Ti up to
  // "_", and gives Foo<int>.
  if (!eat('X'))
    return name;
  name += '<';
  bool first = true;
  // An unclosed list cannot loop on: at the end of the text templateArgument() throws.
  while (!eat('_')) {
    if (!first)
      name += ',';
    first = false;
    name += templateArgument();
  }
  // Keeps two closing brackets apart, as in Two<int,Foo<int> >.
  if (name.back() == '>')
    name += ' ';
  return name + '>';
}

std::vector<std::string> Decoder::classPart() {
  std::vector<std::string> levels;
  if (!eat('Q')) {
    levels.push_back(classLevel());
    return levels;
  }
  // Q2_5Outer5Inner gives Outer and Inner, outermost first. A count larger than the levels present
  // fails in classLevel() when the text runs out.
  size_t n = count();
  expect('_');
  if (n == 0)
    throw Failure{};
  for (size_t i = 0; i < n; ++i)
    levels.push_back(classLevel());
  return levels;
}

// T introduces a type, S a signed number, U an unsigned one and A a name whose address is taken.
// SP16, SN2 and U7 print as 16, -2 and 7; SM has no digits behind it because its value is fixed.
std::string Decoder::templateArgument() {
  switch (cur()) {
  case 'T':
    ++pos_;
    return type().text();
  case 'S':
    ++pos_;
    if (eat('P'))
      return digits();
    if (eat('M'))
      return "-2147483648";
    if (eat('N'))
      return "-" + digits();
    throw Failure{};
  case 'U':
    ++pos_;
    return digits();
  case 'A': {
    ++pos_;
    size_t length = count();
    if (length == 0 || length > s_.size() - pos_)
      throw Failure{};
    std::string name(s_.substr(pos_, length));
    pos_ += length;
    return "&" + name;
  }
  default:
    throw Failure{};
  }
}

Declarator Decoder::builtin(const char *sign) {
  for (const Spelling &b : kBuiltins) {
    if (cur() == b.code[0]) {
      ++pos_;
      return Declarator{std::string(sign) + b.text, "", Declarator::Plain};
    }
  }
  throw Failure{};
}

// Qualifiers in front of a type: before a plain type they read first (const char); behind a
// pointer they follow it (char* const); a function or an array gets them at its end.
Declarator Decoder::qualified() {
  std::string words = qualifiers();
  Declarator base = type();
  // Every word from qualifiers() starts with a space, which substr(1) drops here. There is at
  // least one word, since type() calls this only on C, V or N.
  if (base.shape == Declarator::Plain)
    base.prefix = words.substr(1) + " " + base.prefix;
  else if (base.shape == Declarator::Indirect)
    base.prefix += words;
  else
    base.suffix += words;
  return base;
}

Declarator Decoder::type() {
  Nesting nesting(*this);
  char c = cur();
  if (isDigit(c) || c == 'Q')
    return Declarator{joined(classPart(), "::"), "", Declarator::Plain};
  switch (c) {
  case 'S':
    ++pos_;
    return builtin("signed ");
  case 'U':
    ++pos_;
    return builtin("unsigned ");
  case 'C':
  case 'V':
  case 'N':
    return qualified();
  case 'P':
  case 'R': {
    ++pos_;
    Declarator d = type();
    // Text on the right, an array bound or a parameter list, binds tighter than the * or &, so
    // parentheses are needed. PA3_A4_d becomes double(*)[3][4]; without them it would read as an
    // array of pointers.
    if (!d.suffix.empty()) {
      d.prefix += '(';
      d.suffix = ")" + d.suffix;
    }
    d.prefix += c == 'P' ? '*' : '&';
    d.shape = Declarator::Indirect;
    return d;
  }
  case 'A': {
    ++pos_;
    // The bound may be missing: A_c prints char[].
    std::string bound = isDigit(cur()) ? digits() : "";
    expect('_');
    Declarator d = type();
    // The outer bound goes in front of the inner ones, so A3_A4_d gives [3][4].
    d.suffix = "[" + bound + "]" + d.suffix;
    d.shape = Declarator::Array;
    return d;
  }
  case 'M': {
    ++pos_;
    std::string owner = classLevel();
    Declarator d = type();
    if (!d.suffix.empty()) {
      d.prefix += '(';
      d.suffix = ")" + d.suffix;
    }
    // Separates the type from the owner (int A::*), but not behind the parenthesis just opened:
    // int(A::*)().
    if (!d.prefix.empty() && d.prefix.back() != '(')
      d.prefix += ' ';
    d.prefix += owner + "::*";
    d.shape = Declarator::Indirect;
    return d;
  }
  case 'F': {
    ++pos_;
    std::string parameters = parameterList('_');
    // parameterList() stops at the terminator without reading it. The result type comes after it,
    // so Fi_v is a function taking int and returning void.
    expect('_');
    Declarator d = type();
    d.suffix = parameters + d.suffix;
    d.shape = Declarator::Function;
    return d;
  }
  default:
    return builtin("");
  }
}

// The parameter codes up to TERMINATOR (NUL: the end of the text), with the repeats Tk and Nnk.
std::string Decoder::parameterList(char terminator) {
  // The end of the text is judged by position, not by cur(), which also gives NUL for a NUL inside
  // the text.
  auto atEnd = [&] { return terminator == '\0' ? pos_ >= s_.size() : cur() == terminator; };
  // A leading v has to be the whole list. A pointer to void starts with P and goes through type()
  // instead.
  if (eat('v')) {
    if (!atEnd())
      throw Failure{};
    return "()";
  }
  std::vector<std::string> parameters;
  bool variadic = false;
  while (!atEnd()) {
    // The ellipsis has to be last, so any code after e is refused.
    if (variadic)
      throw Failure{};
    if (eat('e')) {
      variadic = true;
    } else if (eat('T')) {
      // position() accepts only parameters already in the list, which keeps the index in range.
      parameters.push_back(parameters[position(parameters.size()) - 1]);
    } else if (cur() == 'N' && isDigit(ahead(1))) {
      // One digit of run length, then the position: after A,A the code N31 adds parameter 1 three
      // more times, five in all. An N without a digit behind it is left to type(), where it means
      // __unaligned.
      size_t run = static_cast<size_t>(ahead(1) - '0');
      pos_ += 2;
      if (run < 2)
        throw Failure{};
      // A copy, because insert must not be given a reference into the vector it is growing.
      std::string repeated = parameters[position(parameters.size()) - 1];
      parameters.insert(parameters.end(), run, repeated);
    } else {
      parameters.push_back(type().text());
    }
  }
  if (parameters.empty() && !variadic)
    throw Failure{};
  std::string text = "(" + joined(parameters, ",");
  if (variadic)
    text += parameters.empty() ? "..." : ",...";
  return text + ")";
}

std::string Decoder::wholeType() {
  std::string text = type().text();
  if (pos_ != s_.size())
    throw Failure{};
  return text;
}

std::string Decoder::printableName(std::string_view name, const std::vector<std::string> &scope) {
  // Constructors and destructors take the innermost class level as their name, so they need a
  // class; without one, __ct is printed as it stands.
  if (!scope.empty() && name == "__ct")
    return scope.back();
  if (!scope.empty() && name == "__dt")
    return "~" + scope.back();
  for (const Spelling &special : kSpecialNames) {
    if (name == special.code)
      return special.text;
  }
  // The rest of the name is itself a type code: __opPc gives operator char*. It gets a Decoder of
  // its own, and if the code is malformed or has text left over, the name is kept as written.
  if (name.size() > 4 && name.substr(0, 4) == "__op") {
    try {
      return "operator " + Decoder(name, 4).wholeType();
    } catch (const Failure &) {
    }
  }
  return std::string(name);
}

MakerName Decoder::declaration(std::string_view name) {
  std::vector<std::string> scope;
  if (isDigit(cur()) || cur() == 'Q')
    scope = classPart();
  // In g__1CCFv the length takes the first C as the class name, so only the second means const.
  // These words belong to the member function and are printed behind its parameters, hence the
  // refusal without a class.
  std::string words = qualifiers();
  if (!words.empty() && scope.empty())
    throw Failure{};
  MakerName out;
  if (eat('F')) {
    std::string parameters = parameterList('\0');
    // Demangle casts these numbers to DemangledName::Kind; keep the two in step.
    out.kind = scope.empty() ? 2 : 3;
    out.name = printableName(name, scope);
    out.text = scope.empty() ? out.name : joined(scope, "::") + "::" + out.name;
    out.text += parameters + words;
  } else {
    // Nothing may follow the class part of a data member. Its name is printed unchanged, without a
    // look at the special names.
    if (scope.empty() || !words.empty() || pos_ != s_.size())
      throw Failure{};
    out.kind = 1;
    out.name = std::string(name);
    out.text = joined(scope, "::") + "::" + out.name;
  }
  // Counted from the start of the encoded name, not from the separator. Both branches succeed only
  // at the end of the text, so this is its full length.
  out.length = pos_;
  return out;
}

} // namespace

std::optional<MakerName> decodeMakerName(std::string_view encoded) {
  // The name itself may hold "__" (__pl, __ct, a__b): every separator is tried in turn.
  for (size_t sep = 1; sep + 1 < encoded.size(); ++sep) {
    if (encoded[sep] != '_' || encoded[sep + 1] != '_')
      continue;
    try {
      // The first separator whose remainder decodes wins. For my__var__1A the one behind my fails
      // on "var__1A", and the next gives class A and the name my__var.
      return Decoder(encoded, sep + 2).declaration(encoded.substr(0, sep));
    } catch (const Failure &) {
    }
  }
  return std::nullopt;
}
