#include "dwarf_names.hpp"

#include "dwarf_attributes.hpp"
#include "dwarf_types.hpp"

#include <cxxabi.h>
#include <dwarf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace dbgtwin {

namespace {

// Scopes nested deeper than this are taken as the unit's: only broken data nests so.
constexpr int deepest_scope = 64;

bool opens_scope(int tag) {
  return tag == DW_TAG_namespace || tag == DW_TAG_class_type || tag == DW_TAG_structure_type ||
         tag == DW_TAG_union_type;
}

bool is_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The built-in integer types gcc names by their long forms, as gdb names them.
std::string_view short_builtin(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> forms[] = {
      {"long unsigned int", "unsigned long"},
      {"long int", "long"},
      {"short unsigned int", "unsigned short"},
      {"short int", "short"},
      {"long long unsigned int", "unsigned long long"},
      {"long long int", "long long"},
      {"unsigned", "unsigned int"},
  };
  for (const auto &[from, to] : forms)
    if (text == from)
      return to;
  return text;
}

// The canonical form of a name, written in one pass over it: a template argument list is
// read by the argument, each type's name by its parts.
class Canonical {
public:
  Canonical(std::string_view text, std::string &out) : s_(text), out_(out) {}

  // The whole name; false when it cannot be read so.
  bool name() {
    while (at_ < s_.size()) {
      const char c = s_[at_];
      // "operator<" and "operator<<" are names, not argument lists.
      if (c == '<' && !ends_with_operator()) {
        if (!list(0))
          return false;
        continue;
      }
      if (c == '>' || c == ',')
        return false; // no list opened it
      out_ += c;
      ++at_;
    }
    return true;
  }

private:
  bool ends_with_operator() const {
    return out_.size() >= 8 && out_.compare(out_.size() - 8, 8, "operator") == 0;
  }
  bool word_at(size_t at, std::string_view word) const {
    return s_.substr(at, word.size()) == word &&
           (at + word.size() == s_.size() || !is_identifier_char(s_[at + word.size()]));
  }
  void blanks() {
    while (at_ < s_.size() && s_[at_] == ' ')
      ++at_;
  }

  // A list from its '<' to its '>', the cursor after it.
  bool list(int depth) {
    if (depth > 32)
      return false;
    ++at_;
    out_ += '<';
    for (bool first = true;; first = false) {
      if (!first)
        out_ += ", ";
      if (!argument(depth))
        return false;
      if (at_ >= s_.size())
        return false;
      if (s_[at_] == ',') {
        ++at_;
        continue;
      }
      if (s_[at_] != '>')
        return false;
      ++at_;
      // Two closing angles are kept apart.
      if (out_.back() == '>')
        out_ += ' ';
      out_ += '>';
      return true;
    }
  }

  // What follows to the argument's end at this level, as it is (a value, a function's
  // parameters, an array's bound).
  bool verbatim() {
    int nested = 0;
    for (; at_ < s_.size(); ++at_) {
      const char c = s_[at_];
      if ((c == ',' || c == '>') && nested == 0)
        break;
      if (c == '<' || c == '(' || c == '[')
        ++nested;
      else if (c == '>' || c == ')' || c == ']')
        --nested;
      out_ += c;
    }
    while (!out_.empty() && out_.back() == ' ')
      out_.pop_back();
    return nested == 0;
  }

  // A template argument: a type, its qualifiers after it, or a value as it is.
  bool argument(int depth) {
    blanks();
    if (at_ >= s_.size())
      return false;
    const char first = s_[at_];
    if (first == '(' || first == '-' || (first >= '0' && first <= '9') || word_at(at_, "true") ||
        word_at(at_, "false"))
      return verbatim();
    std::string qualifiers;
    for (bool more = true; more;) {
      more = false;
      for (std::string_view word : {"const", "volatile"})
        if (word_at(at_, word) && at_ + word.size() < s_.size() && s_[at_ + word.size()] == ' ') {
          qualifiers.append(" ").append(word);
          at_ += word.size() + 1;
          more = true;
        }
    }
    // The type's name runs to its declarator: the '*', '&', '(', '[', const or volatile after it.
    const size_t start = out_.size();
    const size_t from = at_;
    bool plain = true; // no argument list: perhaps a built-in type of several words
    while (at_ < s_.size()) {
      const char c = s_[at_];
      if (c == '<' && !ends_with_operator()) {
        plain = false;
        if (!list(depth + 1))
          return false;
        continue;
      }
      if (c == '*' || c == '&' || c == '(' || c == '[' || c == ',' || c == '>')
        break;
      if (c == ' ') {
        const size_t next = at_ + 1;
        if (next >= s_.size() || s_[next] == '*' || s_[next] == '&' || s_[next] == '(' ||
            s_[next] == '[' || s_[next] == ',' || s_[next] == '>' || word_at(next, "const") ||
            word_at(next, "volatile"))
          break;
      }
      out_ += c;
      ++at_;
    }
    if (plain) {
      const std::string_view written = s_.substr(from, at_ - from);
      const std::string_view shorter = short_builtin(written);
      if (shorter != written)
        out_.replace(start, std::string::npos, shorter);
    }
    out_ += qualifiers;
    // The declarator: pointers, references and their qualifiers, without blanks before them.
    while (at_ < s_.size()) {
      const char c = s_[at_];
      if (c == ',' || c == '>')
        break;
      if (c == '(' || c == '[')
        return verbatim();
      if (c == ' ' && at_ + 1 < s_.size() && (s_[at_ + 1] == '*' || s_[at_ + 1] == '&')) {
        ++at_;
        continue;
      }
      out_ += c;
      ++at_;
    }
    while (!out_.empty() && out_.back() == ' ')
      out_.pop_back();
    return true;
  }

  std::string_view s_;
  std::string &out_;
  size_t at_ = 0;
};

// Whether NAME holds what the canonical form writes otherwise: a qualifier before a type
// ("const " after '<' or a blank: not const_iterator), a built-in of several words, a bare
// "unsigned", a blank before a '*' or '&'.
bool needs_canonical(std::string_view name) {
  // One pass by the character: names are long, and most need nothing.
  bool starts = true; // at the start of a word that may name a type
  for (size_t at = 0; at < name.size(); ++at) {
    const char c = name[at];
    if (c == '<' || c == ',') {
      starts = true;
      continue;
    }
    if (c == ' ') {
      if (at + 1 < name.size() && (name[at + 1] == '*' || name[at + 1] == '&'))
        return true;
      starts = true;
      continue;
    }
    if (!starts)
      continue;
    starts = false;
    const std::string_view rest = name.substr(at);
    switch (c) {
    case 'c':
      if (rest.substr(0, 6) == "const ")
        return true;
      break;
    case 'v':
      if (rest.substr(0, 9) == "volatile ")
        return true;
      break;
    case 'l':
      if (rest.substr(0, 5) == "long ")
        return true;
      break;
    case 's':
      if (rest.substr(0, 6) == "short ")
        return true;
      break;
    case 'u':
      if (rest.substr(0, 8) == "unsigned" && (rest.size() == 8 || rest[8] == ',' || rest[8] == '>'))
        return true;
      break;
    default:
      break;
    }
  }
  return false;
}

// The standard library's abbreviations the demangler writes short, written out as gdb has
// them.
std::string written_out(std::string text) {
  static constexpr std::pair<std::string_view, std::string_view> forms[] = {
      {"string", "basic_string<char, std::char_traits<char>, std::allocator<char> >"},
      {"istream", "basic_istream<char, std::char_traits<char> >"},
      {"ostream", "basic_ostream<char, std::char_traits<char> >"},
      {"iostream", "basic_iostream<char, std::char_traits<char> >"},
  };
  // One pass over the names in std.
  constexpr std::string_view scope = "std::";
  for (size_t at = 0; (at = text.find(scope, at)) != std::string::npos;) {
    const size_t word = at + scope.size();
    if (at != 0 && is_identifier_char(text[at - 1])) {
      at = word;
      continue;
    }
    size_t next = word;
    // Each form begins with one of these.
    if (word >= text.size() || (text[word] != 's' && text[word] != 'i' && text[word] != 'o')) {
      at = next;
      continue;
    }
    for (const auto &[from, to] : forms) {
      const size_t end = word + from.size();
      if (text.compare(word, from.size(), from) != 0 ||
          (end != text.size() && is_identifier_char(text[end])))
        continue;
      text.replace(word, from.size(), to);
      next = word + to.size();
      break;
    }
    at = next;
  }
  return text;
}

// A type as the demangler prints it in a parameter list: "char**", "zoo::Named const&".
std::string type_text(Dwarf_Die *type, const Scope_Names &names, int depth) {
  if (type == nullptr || depth > 32)
    return "void";
  Dwarf_Die next;
  const bool refers = referenced_die(type, DW_AT_type, &next);
  switch (dwarf_tag(type)) {
  case DW_TAG_pointer_type:
    return type_text(refers ? &next : nullptr, names, depth + 1) + "*";
  case DW_TAG_reference_type:
    return type_text(refers ? &next : nullptr, names, depth + 1) + "&";
  case DW_TAG_rvalue_reference_type:
    return type_text(refers ? &next : nullptr, names, depth + 1) + "&&";
  case DW_TAG_const_type:
    return type_text(refers ? &next : nullptr, names, depth + 1) + " const";
  case DW_TAG_volatile_type:
    return type_text(refers ? &next : nullptr, names, depth + 1) + " volatile";
  case DW_TAG_base_type:
    return name_of(type);
  default: {
    std::string text = canonical_name(names.shown(type));
    if (!text.empty())
      return text;
    // An unnamed type as gdb prints it: a lambda's closure, "struct {...}".
    switch (dwarf_tag(type)) {
    case DW_TAG_structure_type:
      return "struct {...}";
    case DW_TAG_class_type:
      return "class {...}";
    case DW_TAG_union_type:
      return "union {...}";
    case DW_TAG_enumeration_type:
      return "enum {...}";
    default:
      return "void";
    }
  }
  }
}

} // namespace

std::string canonical_name(std::string_view name) {
  // gdb reads no name with a lambda's closure type in it, and keeps it as it is.
  if (name.find('<') == std::string_view::npos || name.find("<lambda") != std::string_view::npos ||
      name.find("<unnamed") != std::string_view::npos || !needs_canonical(name))
    return std::string(name);
  std::string out;
  out.reserve(name.size() + 8);
  return Canonical(name, out).name() ? out : std::string(name);
}

bool is_cplusplus_unit(Dwarf_Die *cu) {
  switch (dwarf_srclang(cu)) {
  case DW_LANG_C_plus_plus:
  case DW_LANG_C_plus_plus_03:
  case DW_LANG_C_plus_plus_11:
  case DW_LANG_C_plus_plus_14:
    return true;
  default:
    return false;
  }
}

Scope_Names::Scope_Names(Dwarf_Die *cu, Scope_Tables *tables) : own_cu_(cu->cu), tables_(tables) {
  make(own_, cu, tables);
}

Scope_Names::~Scope_Names() = default;

Canonical_Names *Scope_Names::canonical_names() const {
  return tables_ != nullptr ? tables_->canonical_.get() : nullptr;
}

void Scope_Names::make(Unit &unit, Dwarf_Die *cu, const Scope_Tables *tables) {
  unit.cplusplus = is_cplusplus_unit(cu);
  unit.scopes.push_back(Scope{0, ~Dwarf_Off{0}, 0, *cu, {}, {}, {}, false});
  if (!unit.cplusplus)
    return;
  const std::vector<Scope_Entry> *walked = nullptr;
  if (tables != nullptr)
    if (auto found = tables->walked_->find(dwarf_dieoffset(cu)); found != tables->walked_->end())
      walked = &found->second;
  if (walked == nullptr) {
    // Gathered outer before inner, each after the ones before it: by start.
    gather(unit, cu, 0, ~Dwarf_Off{0}, 0);
    return;
  }
  // Named as gather names them when first asked for: most are not.
  unit.dwarf = dwarf_cu_getdwarf(cu->cu);
  unit.scopes.reserve(walked->size() + 1);
  for (const Scope_Entry &entry : *walked) {
    Scope &scope = unit.scopes.emplace_back();
    scope.start = entry.start;
    scope.end = entry.end;
    scope.outer = entry.outer;
    scope.name = entry.name;
    scope.named = false;
    scope.found = false;
  }
}

const Scope_Names::Scope &Scope_Names::named(const Unit &unit, uint32_t at) {
  const Scope &scope = unit.scopes[at];
  if (scope.named)
    return scope;
  const Scope &outer = named(unit, scope.outer);
  scope.prefix = outer.prefix;
  scope.shown = outer.shown;
  if (scope.name != nullptr)
    scope.prefix.append(scope.name).append("::");
  scope.shown.append(scope.name != nullptr ? scope.name : "(anonymous namespace)").append("::");
  scope.named = true;
  return scope;
}

void Scope_Names::gather(Unit &unit, Dwarf_Die *die, uint32_t outer, Dwarf_Off end, int depth) {
  Dwarf_Die child;
  if (depth >= deepest_scope || !has_children(die, &child))
    return;
  for (bool more = true; more;) {
    Dwarf_Die sibling = child;
    more = entry_sibling(&sibling, &sibling) == 0;
    const int tag = dwarf_tag(&child);
    if (opens_scope(tag)) {
      const Dwarf_Off start = dwarf_dieoffset(&child);
      const Dwarf_Off stop = more ? dwarf_dieoffset(&sibling) : end;
      const char *name = die_name(&child);
      // An unnamed namespace adds nothing to its members' names; an unnamed
      // class's members are found through the object that holds them.
      if (name != nullptr || tag == DW_TAG_namespace) {
        std::string prefix = unit.scopes[outer].prefix;
        std::string shown = unit.scopes[outer].shown;
        if (name != nullptr)
          prefix.append(name).append("::");
        shown.append(name != nullptr ? name : "(anonymous namespace)").append("::");
        unit.scopes.push_back(
            Scope{start, stop, outer, child, std::move(prefix), std::move(shown), {}, false});
        gather(unit, &child, static_cast<uint32_t>(unit.scopes.size() - 1), stop, depth + 1);
      }
    }
    child = sibling;
  }
}

const Scope_Names::Unit &Scope_Names::unit_of(Dwarf_Die *die) const {
  if (die->cu == own_cu_)
    return own_;
  // The program's tables hold only the units of their handle, which outlives every unit's.
  if (tables_ != nullptr && dwarf_cu_getdwarf(die->cu) == tables_->dwarf_)
    return other_unit(tables_->units_, die, tables_);
  return other_unit(others_, die, nullptr);
}

const Scope_Names::Unit &Scope_Names::other_unit(std::vector<std::pair<Dwarf_CU *, Unit>> &others,
                                                 Dwarf_Die *die, const Scope_Tables *tables) {
  for (const auto &[cu, unit] : others)
    if (cu == die->cu)
      return unit;
  Dwarf_Die cu;
  others.emplace_back(die->cu, Unit{});
  Unit &made = others.back().second;
  if (dwarf_cu_die(die->cu, &cu, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != nullptr)
    make(made, &cu, tables);
  return made;
}

uint32_t Scope_Names::scope_of(const Unit &unit, Dwarf_Off offset) {
  const std::vector<Scope> &scopes = unit.scopes;
  if (scopes.size() <= 1)
    return 0;
  auto after = std::upper_bound(scopes.begin() + 1, scopes.end(), offset,
                                [](Dwarf_Off at, const Scope &s) { return at < s.start; });
  uint32_t at = static_cast<uint32_t>(after - scopes.begin()) - 1;
  // A scope's own entry is not inside it.
  while (at != 0 && (offset <= scopes[at].start || offset >= scopes[at].end))
    at = scopes[at].outer;
  return at;
}

std::string_view Scope_Names::prefix(Dwarf_Die *die) const {
  const Unit &unit = unit_of(die);
  return named(unit, scope_of(unit, dwarf_dieoffset(die))).prefix;
}

bool Scope_Names::enclosing_class(Dwarf_Die *die, Dwarf_Die *out) const {
  const Unit &unit = unit_of(die);
  const uint32_t at = scope_of(unit, dwarf_dieoffset(die));
  if (at == 0)
    return false;
  const Scope &found = unit.scopes[at];
  if (!found.found) {
    found.found = true;
    if (dwarf_offdie(unit.dwarf, found.start, &found.die) == nullptr)
      found.die = Dwarf_Die{};
  }
  if (found.die.addr == nullptr)
    return false;
  Dwarf_Die scope = found.die;
  if (dwarf_tag(&scope) == DW_TAG_namespace)
    return false;
  *out = scope;
  return true;
}

std::string Scope_Names::enumerator(Dwarf_Die *enumeration, const char *name) const {
  if (!unit_of(enumeration).cplusplus)
    return name;
  Dwarf_Attribute attribute;
  bool scoped = false;
  if (entry_attr(enumeration, DW_AT_enum_class, &attribute) != nullptr)
    dwarf_formflag(&attribute, &scoped);
  std::string out = scoped ? qualified(enumeration) : std::string(prefix(enumeration));
  if (scoped)
    out += "::";
  return out.append(name);
}

const Scope_Names::Scope &Scope_Names::scope_around(Dwarf_Die *die) const {
  // A definition made elsewhere from a declaration (or an instance of an
  // abstract one) is named where it was declared.
  Dwarf_Die at = *die;
  for (int hops = 0; hops < 4; ++hops) {
    Dwarf_Attribute attribute;
    Dwarf_Die next;
    const unsigned origin = origin_attribute(&at);
    if (origin == 0 || entry_attr(&at, origin, &attribute) == nullptr)
      break;
    if (entry_reference(&attribute, &next) == nullptr)
      break;
    at = next;
  }
  const Unit &unit = unit_of(&at);
  return named(unit, scope_of(unit, dwarf_dieoffset(&at)));
}

std::string Scope_Names::qualified(Dwarf_Die *die) const {
  const char *name = die_name(die);
  return name == nullptr ? std::string() : scope_around(die).prefix + name;
}

std::string_view Scope_Names::canonical_prefix(Dwarf_Die *die) const {
  const Scope &scope = scope_around(die);
  if (!scope.canonical_known) {
    scope.canonical_known = true;
    if (needs_canonical(scope.prefix))
      scope.canonical = canonical_name(scope.prefix);
  }
  return scope.canonical.empty() ? std::string_view(scope.prefix) : scope.canonical;
}

std::string_view Canonical_Names::of(const char *name) {
  if (name == nullptr)
    return {};
  // Only template arguments are written otherwise; a name with them is read once.
  if (std::strchr(name, '<') == nullptr)
    return name;
  const auto key = reinterpret_cast<uintptr_t>(name);
  if (shared_ != nullptr)
    if (const uint32_t *known = shared_->known_.find(key))
      return *known == 0 ? std::string_view(name) : std::string_view(shared_->changed_[*known - 1]);
  const uint32_t *known = known_.find(key);
  uint32_t form = known != nullptr ? *known : 0;
  if (known == nullptr) {
    if (needs_canonical(name)) {
      std::string canonical = canonical_name(name);
      if (!canonical.empty()) {
        changed_.push_back(std::move(canonical));
        form = static_cast<uint32_t>(changed_.size());
      }
    }
    known_.emplace(key, form);
  }
  return form == 0 ? std::string_view(name) : std::string_view(changed_[form - 1]);
}

std::string Scope_Names::shown(Dwarf_Die *die, std::string_view after) const {
  const char *name = die_name(die);
  std::string out;
  if (name == nullptr)
    return out.append(after);
  const std::string &scope = scope_around(die).shown;
  const size_t length = std::strlen(name);
  out.reserve(scope.size() + length + after.size());
  return out.append(scope).append(name, length).append(after);
}

std::string function_signature(Dwarf_Die *die, const Scope_Names &names) {
  // An inlined copy or an out-of-line instance is named as the function it stands for, whose
  // parameters say which are the compiler's own.
  Dwarf_Die origin;
  Dwarf_Attribute from;
  if (entry_attr(die, DW_AT_abstract_origin, &from) != nullptr &&
      entry_reference(&from, &origin) != nullptr)
    die = &origin;
  Dwarf_Attribute attribute;
  const char *linkage = dwarf_formstring(attribute_integrate(die, DW_AT_linkage_name, &attribute));
  if (linkage != nullptr && linkage[0] == '_' && linkage[1] == 'Z') {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(linkage, nullptr, nullptr, &status), &std::free);
    // A template function's text begins with its return type, which gdb leaves out.
    if (status == 0 && text != nullptr) {
      std::string demangled = written_out(text.get());
      const std::string start = names.shown(die, "(");
      const size_t at = demangled.find(start);
      if (at != std::string::npos && at != 0 && demangled[at - 1] == ' ')
        demangled.erase(0, at);
      return demangled;
    }
  }
  std::string out = canonical_name(names.shown(die));
  if (out.empty())
    return out;
  out += '(';
  bool first = true;
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = entry_sibling(&child, &child) == 0) {
    if (dwarf_tag(&child) != DW_TAG_formal_parameter || entry_has(&child, DW_AT_artificial))
      continue;
    Dwarf_Die type;
    out += first ? "" : ", ";
    out += type_text(referenced_die(&child, DW_AT_type, &type) ? &type : nullptr, names, 0);
    first = false;
  }
  out += ')';
  // A member function of an object it may not change (a lambda's operator()).
  bool is_const = false, is_volatile = false;
  object_qualifiers(die, is_const, is_volatile);
  if (is_const)
    out += " const";
  if (is_volatile)
    out += " volatile";
  return out;
}

} // namespace dbgtwin
