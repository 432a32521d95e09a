// The decorated-name grammar. Every refusal throws a UString "<method> message", which
// msDemangle catches.
#include "ms_soft_demangler.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Nesting of the grammar past which a name counts as corrupt; no real name comes near it.
constexpr int kMaxDepth = 256;
// Bytes that back-references may copy in one name; repeated references to references would
// otherwise double the text at every step.
constexpr uint64_t kMaxCopiedBytes = 1u << 20;

// These tests compare plain ASCII ranges, so the result depends on neither the locale nor the
// signedness of char. The '\0' that current() gives at the end passes none of them, which stops
// the scanning loops there.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isNameStart(char c) { return isLetter(c) || c == '_' || c == '$'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

UString decimal(uint64_t value) { return UString(std::to_string(value).c_str()); }

// One row of the code tables below: a single character of the grammar and the text it is printed
// as.
struct Spelling {
  char code;
  const char *text;
};

// N is deduced from the array, so the tables need no end marker. Callers use the nullptr of an
// unlisted code as their "not this table" answer and then refuse the name or try other rules.
template <size_t N> const char *spellingOf(const Spelling (&table)[N], char code) {
  for (const Spelling &entry : table) {
    if (entry.code == code)
      return entry.text;
  }
  return nullptr;
}

// '0' and '1' are absent because operator_code() builds constructor and destructor names from the
// scope before it looks here.
const Spelling kOperators[] = {
    {'2', "operator new"}, {'3', "operator delete"}, {'4', "operator="},  {'5', "operator>>"},
    {'6', "operator<<"},   {'7', "operator!"},       {'8', "operator=="}, {'9', "operator!="},
    {'A', "operator[]"},   {'B', "conversion"},      {'C', "operator->"}, {'D', "operator*"},
    {'E', "operator++"},   {'F', "operator--"},      {'G', "operator-"},  {'H', "operator+"},
    {'I', "operator&"},    {'J', "operator->*"},     {'K', "operator/"},  {'L', "operator%"},
    {'M', "operator<"},    {'N', "operator<="},      {'O', "operator>"},  {'P', "operator>="},
    {'Q', "operator,"},    {'R', "operator()"},      {'S', "operator~"},  {'T', "operator^"},
    {'U', "operator|"},    {'V', "operator&&"},      {'W', "operator||"}, {'X', "operator*="},
    {'Y', "operator+="},   {'Z', "operator-="}};

// Codes that follow an underscore. The ones spelled after the class, such as 'D' and 'G', are
// handled in operator_code() before this lookup.
const Spelling kUnderscoreOperators[] = {{'0', "operator/="},       {'1', "operator%="},
                                         {'2', "operator>>="},      {'3', "operator<<="},
                                         {'4', "operator&="},       {'5', "operator|="},
                                         {'6', "operator^="},       {'7', "virtual-fn-table-ptr"},
                                         {'8', "virtual-base-ptr"}, {'R', "RTTI-type-descriptor"}};

// void ('X') is not listed: only the rules where void may stand test for it, namely
// variable_text(), pointer_type() and argument_types().
const Spelling kBasicTypes[] = {
    {'C', "signed char"},    {'D', "char"},  {'E', "unsigned char"}, {'F', "short"},
    {'G', "unsigned short"}, {'H', "int"},   {'I', "unsigned int"},  {'J', "long"},
    {'K', "unsigned long"},  {'M', "float"}, {'N', "double"},        {'O', "long double"}};

// basic_data_type() uses the lookup without a null check, so its case labels and these four codes
// must stay the same set.
const Spelling kClassKeys[] = {{'T', "union"}, {'U', "struct"}, {'V', "class"}, {'W', "enum"}};

} // namespace

// Counts the open grammar rules for as long as the guard lives, so the depth also falls on early
// returns and exceptions. Each recursive path must pass through a method that holds one, or a long
// corrupt name could exhaust the stack.
class MSoftDemangler::Nesting {
public:
  explicit Nesting(MSoftDemangler &d) : d_(d) {
    // Level 256 is still accepted and level 257 throws. The destructor does not run for a guard
    // whose constructor threw, so the count stays one too high; that is harmless only because the
    // parse ends there.
    if (++d_.depth > kMaxDepth)
      fail("MSoftDemangler::enter()", "Nesting too deep");
  }
  ~Nesting() { --d_.depth; }
  Nesting(const Nesting &) = delete;
  Nesting &operator=(const Nesting &) = delete;

private:
  MSoftDemangler &d_;
};

namespace {

std::unique_ptr<char[]> copyOf(const UString &s) { return s.duplicate(); }

} // namespace

// The text is null when no component was read, which keeps "no scope" apart from a scope with
// text. Components keep the order of the name, innermost first, and the list is empty unless
// CollectScopes was set.
std::unique_ptr<MS_Qualifier> MSoftDemangler::makeQualifier(Scope &scope) {
  std::vector<MS_Qualifier::Component> components;
  for (int32_t i = 0; i < scope.components.size(); ++i) {
    Component *c = scope.components.at(i);
    components.push_back({copyOf(c->full), copyOf(c->bare)});
  }
  return std::make_unique<MS_Qualifier>(scope.read ? copyOf(scope.text) : nullptr, scope.collect,
                                        std::move(components));
}

// The characters are borrowed, not copied, so the buffer must outlive the parser. Reads are
// bounded by the length, not by a terminator.
MSoftDemangler::MSoftDemangler(const char *name, uint32_t length, uint32_t options)
    : data(name), end(length), options(options) {}

// Throws a UString by value; catch handlers must name that type. Methods that end in a call to it
// need no return value because it is declared noreturn.
void MSoftDemangler::fail(const char *method, const char *message) {
  UString error("<");
  error.append(method);
  error.append("> ");
  error.append(message);
  throw error;
}

// Returns the character at the old position. Reading at the end gives '\0' and moves pos beyond
// end, which throws; so a loop that consumes on every turn ends on truncated input.
char MSoftDemangler::consume(uint32_t n) {
  char c = current();
  pos += n;
  if (pos > end)
    fail("MSoftDemangler::consume(unsigned int)", "Past End of buffer");
  return c;
}

// Charges the entry's length to a total that runs for the whole name, before the caller copies it.
// Exactly 1048576 bytes are allowed and one more throws.
UString &MSoftDemangler::copied(UString &entry) {
  copiedBytes += static_cast<uint64_t>(entry.length());
  if (copiedBytes > kMaxCopiedBytes)
    fail("MSoftDemangler::copied(unsigned int)", "Back-references too long");
  return entry;
}

// The reference points into the list, so copy it before the list changes. An index with no entry
// yet, as when '3' appears after two names, throws.
UString &MSoftDemangler::znameArrayAt(uint32_t i) {
  UString *entry = znames.at(static_cast<int32_t>(i));
  if (!entry)
    fail("MSoftDemangler::znameArrayAt(unsigned int)", "Bad znamearr index");
  return copied(*entry);
}

UString &MSoftDemangler::argumentArrayAt(uint32_t i) {
  UString *entry = arguments.at(static_cast<int32_t>(i));
  if (!entry)
    fail("MSoftDemangler::argumentArrayAt(unsigned int)", "Bad argarr index");
  return copied(*entry);
}

// For "?x@@3HA" the name is "x", the scope is empty at the next '@', and '3' selects a variable of
// type 'H', giving "int x"; the last 'A' is its storage qualifier. The order is fixed: name,
// scope, then type code. template_expression() enters here again for a symbol used as a template
// argument.
MS_SymbolPtr MSoftDemangler::decorated_name(Flags &flags) {
  Nesting nesting(*this);
  if (current() == '?' && next() == '@')
    consume(2);
  else if (current() == '?')
    consume(1);
  else
    fail("MSoftDemangler::decorated_name(Flags&)", "Unexpected start of decorated name");
  UString name = name_or_operator();
  Scope scope;
  qualifier(flags, scope);
  return type_encoding(name, scope, flags);
}

// The leading '?' of the whole name is already consumed, so a '?' here is a second one and
// announces an operator code.
UString MSoftDemangler::name_or_operator() {
  if (current() != '?')
    return zname();
  consume(1);
  return operator_code();
}

UString MSoftDemangler::zname() {
  char c = current();
  // A lone '@' is the empty name, which closes lists; vtable_path() relies on it.
  if (c == '@') {
    consume(1);
    return UString();
  }
  // A digit refers back to a name already read, counted from 0. The result is not added to znames
  // again, as that would shift the numbers of later names.
  if (isDigit(c)) {
    consume(1);
    return znameArrayAt(static_cast<uint32_t>(c - '0'));
  }
  if (!isNameStart(c))
    fail("MSoftDemangler::zname()", "Unexpected zname first char");
  uint32_t start = pos;
  while (isNameChar(current()))
    consume(1);
  if (current() != '@')
    fail("MSoftDemangler::zname()", "Expected @");
  UString name(std::string(data + start, pos - start).c_str());
  consume(1);
  // Recorded at the moment it is read, because back-references count names in the order of their
  // appearance.
  znames.add(name);
  return name;
}

// The class name a constructor or destructor takes from the scope that follows. The names
// this look-ahead reads do not stay in znames: the scope is read again for real.
UString MSoftDemangler::firstComponent() {
  // Only the position and znames need restoring: qualifier() touches the argument list solely
  // inside template_name(), which swaps in a list of its own. Without the truncation the second
  // reading would number the same names twice.
  uint32_t saved = pos;
  int32_t known = znames.size();
  Scope scope;
  qualifier(CollectScopes, scope);
  pos = saved;
  znames.truncate(known);
  // Components are stored innermost first, so index 0 is the class itself. An empty scope yields
  // an empty name.
  Component *first = scope.components.at(0);
  return first ? first->full : UString();
}

UString MSoftDemangler::operator_code() {
  const char *method = "MSoftDemangler::operator_code()";
  char c = consume(1);
  if (c == '0' || c == '1') {
    UString name = firstComponent();
    if (c == '1' && !name.isEmpty())
      name.prepend("~");
    return name;
  }
  if (c == '_') {
    char c2 = consume(1);
    if (c2 == 'H')
      return firstComponent();
    // These codes are spelled like a destructor of the class that follows.
    if (c2 == 'D' || c2 == 'E' || c2 == 'G' || c2 == 'I') {
      UString name = firstComponent();
      name.prepend("~");
      return name;
    }
    if (const char *text = spellingOf(kUnderscoreOperators, c2))
      return UString(text);
    fail(method, "letter unsupported");
  }
  if (c == '$')
    fail(method, "$x unsupported");
  if (const char *text = spellingOf(kOperators, c))
    return UString(text);
  fail(method, "bad operator-code");
}

// The text is joined once at the end: prepending each name in turn would move the whole text
// for every name of a long qualifier.
void MSoftDemangler::qualifier(Flags flags, Scope &scope) {
  // Templates nest through here: a template name is read by this method and its arguments can hold
  // further scopes.
  Nesting nesting(*this);
  scope.collect = (flags & CollectScopes) != 0;
  std::string pool; // the names read, one after the other
  std::vector<std::pair<size_t, size_t>> names;
  for (;;) {
    Component component;
    // "?$" must be tested before the plain name, since '?' is no name character and would end the
    // scope.
    if (current() == '?' && next() == '$') {
      consume(2);
      component = template_name();
    } else if (isNameChar(current())) {
      component.full = zname();
      component.bare = component.full;
    } else {
      // The closing '@' is consumed, while any other character ends the scope and is left for the
      // next rule.
      if (current() == '@')
        consume(1);
      break;
    }
    if (scope.collect)
      scope.components.add(component);
    if (!component.full.isEmpty()) {
      // Offsets are kept instead of pointers because the pool may move when it grows.
      names.emplace_back(pool.size(), static_cast<size_t>(component.full.length()));
      pool.append(component.full.data(), names.back().second);
    }
    scope.read = true;
  }
  if (names.empty())
    return;
  std::string joined;
  joined.reserve(pool.size() + 2 * names.size());
  // The name lists the innermost scope first, the text the outermost: "A@B@@" is read as A, B and
  // joined as "B::A".
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (!joined.empty())
      joined += "::";
    joined.append(pool, name->first, name->second);
  }
  UString text(joined.c_str());
  text.appendSep(scope.text, "::");
  scope.text.assign(text);
}

// A template's name and arguments have back-references of their own; the whole instance
// name (Foo<int>) is then one name of the enclosing list.
MSoftDemangler::Component MSoftDemangler::template_name() {
  // From "?$Vec@H$03@" comes "Vec<int,4>". Inside, index 0 means "Vec" again, whatever the
  // enclosing list holds. The swap back must precede the final add, or the instance name would go
  // into the inner list and be lost.
  UStringList outerNames;
  UStringList outerArguments;
  znames.swap(outerNames);
  arguments.swap(outerArguments);
  Component component;
  component.bare = zname();
  component.full = component.bare;
  component.full.append(template_arguments());
  znames.swap(outerNames);
  arguments.swap(outerArguments);
  znames.add(component.full);
  return component;
}

UString MSoftDemangler::template_arguments() {
  UString text("<");
  bool first = true;
  // At the end of input current() is '\0', not '@', so the loop enters template_argument() once
  // more, where consume() throws.
  while (current() != '@') {
    UString argument = template_argument();
    if (!first)
      text.append(",");
    text.append(argument);
    first = false;
  }
  consume(1);
  text.append(">");
  return text;
}

UString MSoftDemangler::template_argument() {
  if (current() == '$') {
    consume(1);
    return template_expression();
  }
  UString type;
  UString declarator;
  // The flags start empty for each argument, so qualifiers of one do not leak into the next or
  // into the enclosing declaration.
  Flags flags = 0;
  basic_data_type(type, flags, declarator);
  type.appendSep(declarator, " ");
  if (flags & Volatile)
    type.prependSep("volatile", " ");
  if (flags & Const)
    type.prependSep("const", " ");
  if (flags & Static)
    type.prependSep("static", " ");
  return type;
}

UString MSoftDemangler::template_expression() {
  char c = current();
  // The value after "$0" uses the general number form: "$03" gives 4 and "$0A@" gives 0.
  if (c == '0') {
    consume(1);
    return decimal(dimension());
  }
  if (c == '1') {
    consume(1);
    Flags flags = 0;
    // A symbol as argument is a complete decorated name of its own; only its text is kept, and the
    // record is freed on return.
    MS_SymbolPtr nested = decorated_name(flags);
    return UString(nested->text());
  }
  fail("MSoftDemangler::template_expression()", "Unknown template type code");
}

// An encoded number: a digit d stands for d + 1; otherwise up to 16 hexadecimal digits
// written "A" to "P", closed by "@".
uint64_t MSoftDemangler::number() {
  // The single digits cover 1 to 10, so zero has to be written "A@". "BA@" gives 1 * 16 + 0 = 16.
  if (isDigit(current()))
    return static_cast<uint64_t>(consume(1) - '0') + 1;
  uint64_t value = 0;
  int digits = 0;
  // At least one letter is required, so a bare '@' throws. The limit of 16 digits is what keeps
  // the value within 64 bits.
  do {
    char c = current();
    if (c < 'A' || c > 'P' || ++digits > 16)
      fail("MSoftDemangler::adjusted_hex_digit()", "Unexpected hex digit");
    consume(1);
    value = value * 16 + static_cast<uint64_t>(c - 'A');
  } while (current() != '@');
  consume(1);
  return value;
}

// One character selects the kind of symbol and with it the order in which the remaining parts are
// read. Parts that do not reach the text are still parsed, both to stay in step with the name and
// because the names inside them count for back-references.
MS_SymbolPtr MSoftDemangler::type_encoding(UString &name, Scope &scope, Flags &flags) {
  Nesting nesting(*this);
  const char *method = "MSoftDemangler::type_encoding(UString&,MS_Qualifier*,Flags&)";
  char c = consume(1);
  switch (c) {
  case '0':
  case '1':
  case '2':
    flags |= Static;
    return data_member(name, scope, flags);
  case '3': {
    // The type comes first and the storage qualifier after it, so the qualifier is read once the
    // text is finished and cannot alter it.
    MS_SymbolPtr symbol = variable(name, flags);
    skip_cv_class();
    return symbol;
  }
  case '4':
    number();
    flags |= Static;
    return variable(name, flags);
  case '5':
    // Drops the '5' and reads another type code. A long run of them recurses, which is one reason
    // for the guard at the top.
    return type_encoding(name, scope, flags);
  case '6':
  case '7':
    skip_cv_class();
    vtable_path();
    return special(name, scope);
  case '8':
    return special(name, scope);
  case '9':
    number();
    vcall_model_type();
    return special(name, scope);
  case 'A':
  case 'E':
  case 'I':
  case 'M':
  case 'Q':
  case 'U':
    return member_function(name, scope, flags, true);
  case 'C':
  case 'K':
  case 'S':
    // Static member functions have no this-qualifier.
    flags |= Static;
    return member_function(name, scope, flags, false);
  case 'G':
  case 'O':
  case 'W':
    number();
    flags |= Static;
    return member_function(name, scope, flags, true);
  case 'Y':
    return function(name, flags);
  case '_': {
    consume(1);
    char c2 = current();
    if (c2 != '\0' && std::strchr("ACEGIKMOQSUWY", c2))
      based_type();
    fail(method, "Bad Type Code");
  }
  default:
    fail(method, "Bad Type Code");
  }
}

void MSoftDemangler::vtable_path() {
  // Reads and drops names up to the empty one that a lone '@' gives. A path cut short throws in
  // zname(), so the loop cannot run on.
  while (!zname().isEmpty()) {
  }
}

void MSoftDemangler::skip_cv_class() {
  Flags scratch = 0;
  UString declarator;
  cv_class(scratch, declarator);
}

// Reads one code and adds its qualifiers to flags without clearing those already set. Codes such
// as 'A' add nothing. The member pointer codes also read a class, which goes into the declarator,
// so pointer_type() must have put its mark there first.
void MSoftDemangler::cv_class(Flags &flags, UString &declarator) {
  char c = consume(1);
  switch (c) {
  case 'B':
    flags |= Const;
    return;
  case 'C':
    flags |= Volatile;
    return;
  case 'D':
    flags |= Const | Volatile;
    return;
  case 'M':
    based_type();
    return;
  case 'N':
    based_type();
    flags |= Const;
    return;
  case 'O':
    based_type();
    flags |= Volatile;
    return;
  case 'P':
    based_type();
    flags |= Const | Volatile;
    return;
  case 'Q':
  case 'R':
  case 'S':
  case 'T':
  case '2':
  case '3':
  case '4':
  case '5': {
    memberScope(declarator);
    bool based = c >= '2' && c <= '5';
    if (based) {
      consume(1);
      based_type();
    }
    if (c == 'R' || c == 'T' || c == '3' || c == '5')
      flags |= Const;
    if (c == 'S' || c == 'T' || c == '4' || c == '5')
      flags |= Volatile;
    return;
  }
  default:
    return;
  }
}

// The class of a member pointer, in front of its mark ("A::*").
void MSoftDemangler::memberScope(UString &declarator) {
  // With "*" already in the declarator and the class "A" in the name, the result is "A::*".
  Scope scope;
  qualifier(0, scope);
  declarator.prependSep(scope.text, "::");
}

void MSoftDemangler::based_type() {
  char c = current();
  if (c == '0' || c == '1') {
    consume(1);
    return;
  }
  // The name and scope read here are dropped, yet they must go through zname() and qualifier(),
  // which enter them in znames.
  if (c == '2') {
    consume(1);
    zname();
    Scope scope;
    qualifier(0, scope);
    return;
  }
  fail("MSoftDemangler::based_type()", "Unsupported base type code");
}

void MSoftDemangler::vcall_model_type() {
  char c = current();
  if (c == 'A') {
    consume(1);
    return;
  }
  if (c == 'I') {
    consume(1);
    based_type();
    return;
  }
  fail("MSoftDemangler::vcall_model_type()", "Unexpected char");
}

// Reads a type from the outside in. Base words go into type, and pointer marks go in front of the
// declarator. In "QBD", 'Q' leaves "const", the mark makes it "* const", 'B' sets Const in flags
// and 'D' gives "char"; the caller joins these to "const char * const".
void MSoftDemangler::basic_data_type(UString &type, Flags &flags, UString &declarator) {
  Nesting nesting(*this);
  char c = consume(1);
  if (const char *word = spellingOf(kBasicTypes, c)) {
    type.prependSep(word, " ");
    return;
  }
  switch (c) {
  case 'P':
    pointer_type(type, flags, declarator, false);
    return;
  case 'Q':
    // Qualifies the pointer itself, so it is placed before pointer_type() puts the mark to its
    // left.
    declarator.prependSep("const", " ");
    pointer_type(type, flags, declarator, false);
    return;
  case 'R':
    declarator.prependSep("volatile", " ");
    pointer_type(type, flags, declarator, false);
    return;
  case 'S':
    declarator.prependSep("const volatile", " ");
    pointer_type(type, flags, declarator, false);
    return;
  case 'T':
  case 'U':
  case 'V':
  case 'W': {
    type.appendSep(spellingOf(kClassKeys, c), " ");
    // An enum carries one more character between its code and its name, which is not printed:
    // "W4Color@@" gives "enum Color".
    if (c == 'W')
      consume(1);
    Scope scope;
    qualifier(0, scope);
    type.appendSep(scope.text, " ");
    return;
  }
  default:
    fail("MSoftDemangler::basic_data_type(UString&,Flags&,UString&)",
         "Unsupported basic data type code");
  }
}

// Adds references to what basic_data_type() reads. It is the entry for arguments, variables,
// return types and array elements.
void MSoftDemangler::data_type(UString &type, Flags &flags, UString &declarator) {
  if (current() == 'A') {
    consume(1);
    pointer_type(type, flags, declarator, true);
    return;
  }
  if (current() == 'B') {
    consume(1);
    declarator.prependSep("volatile", " ");
    pointer_type(type, flags, declarator, true);
    return;
  }
  basic_data_type(type, flags, declarator);
}

// A pointer ("*") or, for REFERENCE, a reference ("&").
void MSoftDemangler::pointer_type(UString &type, Flags &flags, UString &declarator,
                                  bool reference) {
  Nesting nesting(*this);
  const char *mark = reference ? "&" : "*";
  char c = current();
  // These characters introduce a function type; they must be caught before cv_class(), which would
  // swallow one as a qualifier code.
  if (c == '6' || c == '7' || c == '8' || c == '9' || c == '_') {
    function_pointer(type, flags, declarator, mark);
    return;
  }
  declarator.prependSep(mark, " ");
  cv_class(flags, declarator);
  // void has no entry among the basic types, and only a pointer may refer to it here.
  if (!reference && current() == 'X') {
    consume(1);
    type.append("void");
    return;
  }
  if (current() == 'Y') {
    consume(1);
    array_type(type, flags, declarator);
    return;
  }
  basic_data_type(type, flags, declarator);
}

// For "P6AXH@Z" the target returns void and takes "(int)", so type receives "void" and the
// declarator becomes "(*)(int)". The mark and any class must be in place before the parentheses
// close around them. The composed text of the target is unused; only its parts are.
void MSoftDemangler::function_pointer(UString &type, Flags &flags, UString &declarator,
                                      const char *mark) {
  declarator.prependSep(mark, " ");
  function_indirect_type(type, flags, declarator);
  UString none;
  FunctionRead target;
  function_parts(none, flags, target);
  type.appendSep(target.returnType, " ");
  declarator.prependSep(target.callingConvention, " ");
  declarator.prepend("(");
  declarator.append(")");
  declarator.append(target.argumentText);
}

// Consumes the code that selects a plain, member or based function, leaving the position at the
// calling convention that function_parts() expects.
void MSoftDemangler::function_indirect_type(UString &, Flags &, UString &declarator) {
  char c = current();
  if (c == '6') {
    consume(1);
    return;
  }
  if (c == '8') {
    consume(1);
    memberScope(declarator);
    vcall_model_type();
    return;
  }
  if (c == '_' && next() == 'A') {
    consume(2);
    based_type();
    return;
  }
  if (c == '_' && next() == 'C') {
    consume(2);
    memberScope(declarator);
    based_type();
    return;
  }
  fail("MSoftDemangler::function_indirect_type(UString&,Flags&,UString&)",
       "Unknown function indirect type");
}

void MSoftDemangler::array_type(UString &type, Flags &flags, UString &declarator) {
  // The first number is the count of bounds: in "123H", '1' means two bounds, '2' and '3' give
  // "[3][4]", and the element type is int. The bounds precede the element type in the name but
  // follow the declarator in the text, hence the separate string.
  uint64_t count = dimension();
  UString bounds;
  // Each bound reads at least one character, so a count beyond the name fails at its end.
  for (uint64_t i = 0; i < count; ++i) {
    bounds.append("[");
    bounds.append(decimal(number()));
    bounds.append("]");
  }
  data_type(type, flags, declarator);
  declarator.append(bounds);
}

UString MSoftDemangler::variable_text(const UString &start, Flags &flags) {
  UString type;
  // The declared name is the first content of the declarator, so that pointer marks land to its
  // left: "p" with the type "PBD" gives "const char * p".
  UString declarator(start);
  if (current() == 'X') {
    consume(1);
    type.assign("void");
  } else {
    if (current() == '?') {
      consume(1);
      skip_cv_class();
    }
    data_type(type, flags, declarator);
  }
  // Each word is put in front of the last, so the order of these tests produces "static const
  // volatile".
  if (flags & Volatile)
    type.prependSep("volatile", " ");
  if (flags & Const)
    type.prependSep("const", " ");
  if (flags & Static)
    type.prependSep("static", " ");
  type.appendSep(declarator, " ");
  return type;
}

MS_SymbolPtr MSoftDemangler::variable(UString &name, Flags flags) {
  UString text = variable_text(name, flags);
  return MS_SymbolPtr(new MS_Variable(copyOf(text), copyOf(name)));
}

MS_SymbolPtr MSoftDemangler::data_member(UString &name, Scope &scope, Flags flags) {
  UString start(scope.text);
  start.appendSep(name, "::");
  // variable_text() adds the qualifiers it meets to this method's copy of flags, so the attributes
  // can only be worked out after it.
  UString text = variable_text(start, flags);
  uint8_t attributes = 0;
  if (flags & Const)
    attributes |= MS_DataMember::Const;
  if (flags & Static)
    attributes |= MS_DataMember::Static;
  if (flags & Volatile)
    attributes |= MS_DataMember::Volatile;
  return MS_SymbolPtr(
      new MS_DataMember(copyOf(text), copyOf(name), makeQualifier(scope), attributes));
}

MS_SymbolPtr MSoftDemangler::special(UString &name, Scope &scope) {
  UString text(scope.text);
  text.appendSep(name, "::");
  return MS_SymbolPtr(new MS_Special(copyOf(text)));
}

// The '%' marks where the declared name and its arguments go, since a returned function pointer
// wraps around them. A lone '@' means that no return type is printed, as for constructors.
UString MSoftDemangler::return_type() {
  if (current() == '@') {
    consume(1);
    return UString("%");
  }
  Flags flags = 0;
  return variable_text(UString("%"), flags);
}

// The letters come in pairs that share a spelling. 'A', 'B', 'E' and 'F' are accepted but print
// nothing; anything outside 'A' to 'K' throws.
UString MSoftDemangler::calling_convention() {
  char c = current();
  if (c < 'A' || c > 'K')
    fail("MSoftDemangler::calling_convention()", "unknown calling convention");
  consume(1);
  switch (c) {
  case 'C':
  case 'D':
    return UString("__pascal");
  case 'G':
  case 'H':
    return UString("__stdcall");
  case 'I':
  case 'J':
    return UString("__fast");
  case 'K':
    return UString("_interrupt");
  default:
    return UString();
  }
}

void MSoftDemangler::function_parts(const UString &name, Flags flags, FunctionRead &f) {
  // Convention, return type and arguments must be read in this order, the order of the name.
  f.callingConvention = calling_convention();
  UString returned = return_type();
  f.argumentText = argument_types(f.arguments);
  // A closing 'Z' may follow the argument list; it is skipped if present.
  if (current() == 'Z')
    consume(1);
  UString declared(f.callingConvention);
  declared.appendSep(name, " ");
  declared.append(f.argumentText);
  f.text = returned;
  // With the return text "(* %)(char)" and the function "f(void)", this yields "(*
  // f(void))(char)". A simple prefix could not express that.
  f.text.replaceFirst('%', declared.data());
  if (flags & Static)
    f.text.prependSep("static", " ");
  f.returnType = returned;
  f.returnType.removeFirst('%');
}

namespace {

MS_FunctionParts functionParts(const UString &name, const UString &returnType,
                               const UString &callingConvention, const UString &argumentText,
                               UStringList &arguments, bool keep) {
  MS_FunctionParts parts;
  parts.name = copyOf(name);
  parts.returnType = copyOf(returnType);
  parts.callingConvention = copyOf(callingConvention);
  parts.argumentText = copyOf(argumentText);
  // Lets a reader tell arguments that were not kept from an empty list.
  parts.argumentsKept = keep;
  if (keep) {
    for (int32_t i = 0; i < arguments.size(); ++i)
      parts.arguments.push_back(copyOf(*arguments.at(i)));
  }
  return parts;
}

} // namespace

MS_SymbolPtr MSoftDemangler::function(UString &name, Flags flags) {
  FunctionRead f;
  function_parts(name, flags, f);
  MS_FunctionParts parts = functionParts(name, f.returnType, f.callingConvention, f.argumentText,
                                         f.arguments, flags & KeepArguments);
  return MS_SymbolPtr(new MS_Function(copyOf(f.text), std::move(parts)));
}

MS_SymbolPtr MSoftDemangler::member_function(UString &name, Scope &scope, Flags flags,
                                             bool thisQualifier) {
  // The qualifier of the object is kept apart from flags, which describe the declaration. It comes
  // before the calling convention in the name but is printed last: "?f@A@@QBEHXZ" becomes "int
  // A::f(void) const".
  Flags self = 0;
  if (thisQualifier) {
    UString scratch;
    cv_class(self, scratch);
  }
  UString qualified(scope.text);
  qualified.appendSep(name, "::");
  FunctionRead f;
  function_parts(qualified, flags, f);
  if (self & Const)
    f.text.append(" const");
  // The record holds the bare name, while the text was built with the scope in front.
  MS_FunctionParts parts = functionParts(name, f.returnType, f.callingConvention, f.argumentText,
                                         f.arguments, flags & KeepArguments);
  uint8_t attributes = (flags & Static) ? MS_MemberFunction::Static : 0;
  return MS_SymbolPtr(
      new MS_MemberFunction(copyOf(f.text), std::move(parts), makeQualifier(scope), attributes));
}

UString MSoftDemangler::argument_types(UStringList &list) {
  if (current() == 'Z') {
    consume(1);
    list.add(UString("..."));
    return UString("(...)");
  }
  if (current() == 'X') {
    consume(1);
    list.add(UString("void"));
    return UString("(void)");
  }
  // "HD@" gives "(int,char)" and "HZ" gives "(int,...)": 'Z' ends the list as '@' does, but adds
  // the ellipsis. An unfinished list throws in argument_type().
  while (current() != '@' && current() != 'Z')
    argument_type(list);
  if (current() == 'Z')
    list.add(UString("..."));
  consume(1);
  UString text("(");
  for (int32_t i = 0; i < list.size(); ++i) {
    if (i > 0)
      text.append(",");
    text.append(*list.at(i));
  }
  text.append(")");
  return text;
}

// Two lists are at work: list holds the arguments of this function, while the member arguments
// numbers remembered types across nested functions. "PADH0@" reads "char *", "int" and again "char
// *", because "int" took no number.
void MSoftDemangler::argument_type(UStringList &list) {
  char c = current();
  if (isDigit(c)) {
    consume(1);
    list.add(argumentArrayAt(static_cast<uint32_t>(c - '0')));
    return;
  }
  uint32_t start = pos;
  UString type;
  UString declarator;
  Flags flags = 0;
  data_type(type, flags, declarator);
  if (flags & Volatile)
    type.prependSep("volatile", " ");
  if (flags & Const)
    type.prependSep("const", " ");
  type.appendSep(declarator, " ");
  // As the compiler does, only types written with more than one character are remembered.
  if (pos - start > 1)
    arguments.add(type);
  list.add(type);
}
