#include "dwarf_names.hpp"

#include "dwarf_attributes.hpp"
#include "dwarf_types.hpp"

#include <cxxabi.h>
#include <dwarf.h>

#include <algorithm>
#include <cstdlib>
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

// Where the bracket, parenthesis or angle opened at TEXT[AT] closes; npos when it does not.
size_t closing(std::string_view text, size_t at) {
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<' || c == '(' || c == '[')
      ++depth;
    else if (c == '>' || c == ')' || c == ']') {
      if (--depth == 0)
        return i;
      if (depth < 0)
        return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

bool canonical_into(std::string_view name, std::string &out, int depth);

// A template argument: a type, with its qualifiers after it, or a value as it is.
bool canonical_argument(std::string_view text, std::string &out, int depth) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ')
    text.remove_suffix(1);
  if (text.empty())
    return false;
  const char first = text.front();
  if (first == '(' || first == '-' || (first >= '0' && first <= '9') || text == "true" ||
      text == "false") {
    out += text;
    return true;
  }
  std::string qualifiers;
  for (bool more = true; more;) {
    more = false;
    for (std::string_view word : {"const ", "volatile "})
      if (text.substr(0, word.size()) == word) {
        qualifiers.append(" ").append(word.substr(0, word.size() - 1));
        text.remove_prefix(word.size());
        more = true;
      }
  }
  // The type's name runs to its declarator: the '*', '&', '(', '[', const or volatile after it.
  size_t end = 0;
  while (end < text.size()) {
    const char c = text[end];
    if (c == '<') {
      const size_t close = closing(text, end);
      if (close == std::string_view::npos)
        return false;
      end = close + 1;
      continue;
    }
    if (c == '*' || c == '&' || c == '(' || c == '[')
      break;
    if (c == ' ') {
      const std::string_view rest = text.substr(end + 1);
      auto word = [&](std::string_view w) {
        return rest.substr(0, w.size()) == w &&
               (rest.size() == w.size() || !is_identifier_char(rest[w.size()]));
      };
      if (rest.empty() || rest[0] == '*' || rest[0] == '&' || rest[0] == '(' || rest[0] == '[' ||
          word("const") || word("volatile"))
        break;
    }
    ++end;
  }
  std::string_view type = text.substr(0, end);
  while (!type.empty() && type.back() == ' ')
    type.remove_suffix(1);
  const std::string_view builtin = short_builtin(type);
  if (builtin != type)
    out += builtin;
  else if (!canonical_into(type, out, depth + 1))
    return false;
  out += qualifiers;
  // The declarator: pointers, references and their qualifiers, without blanks before them.
  for (size_t i = end; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' && i + 1 < text.size() && (text[i + 1] == '*' || text[i + 1] == '&'))
      continue;
    if (c == '(' || c == '[') {
      // A function's parameters or an array's bound: gdb's own spacing is not told here.
      out += text.substr(i);
      return true;
    }
    out += c;
  }
  return true;
}

// NAME's scopes and template arguments as gdb writes them, into OUT; false when it cannot be
// read so (a lambda's closure type, "<lambda(...)>").
bool canonical_into(std::string_view name, std::string &out, int depth) {
  if (depth > 32)
    return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c != '<') {
      out += c;
      continue;
    }
    // "operator<" and "operator<<" are names, not argument lists.
    if (out.size() >= 8 && out.compare(out.size() - 8, 8, "operator") == 0) {
      out += c;
      continue;
    }
    const size_t close = closing(name, i);
    if (close == std::string_view::npos)
      return false;
    std::string_view arguments = name.substr(i + 1, close - i - 1);
    out += '<';
    for (size_t start = 0; start <= arguments.size();) {
      size_t at = start;
      int nested = 0;
      for (; at < arguments.size(); ++at) {
        const char a = arguments[at];
        if (a == '<' || a == '(' || a == '[')
          ++nested;
        else if (a == '>' || a == ')' || a == ']')
          --nested;
        else if (a == ',' && nested == 0)
          break;
      }
      if (start != 0)
        out += ", ";
      if (!canonical_argument(arguments.substr(start, at - start), out, depth))
        return false;
      start = at + 1;
    }
    // Two closing angles are kept apart.
    if (out.back() == '>')
      out += ' ';
    out += '>';
    i = close;
  }
  return true;
}

// The standard library's abbreviations the demangler writes short, written out as gdb has
// them.
std::string written_out(std::string text) {
  static constexpr std::pair<std::string_view, std::string_view> forms[] = {
      {"std::string", "std::basic_string<char, std::char_traits<char>, std::allocator<char> >"},
      {"std::istream", "std::basic_istream<char, std::char_traits<char> >"},
      {"std::ostream", "std::basic_ostream<char, std::char_traits<char> >"},
      {"std::iostream", "std::basic_iostream<char, std::char_traits<char> >"},
  };
  for (const auto &[from, to] : forms)
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos;) {
      const size_t end = at + from.size();
      const bool whole = (at == 0 || !is_identifier_char(text[at - 1])) &&
                         (end == text.size() || !is_identifier_char(text[end]));
      if (!whole) {
        at = end;
        continue;
      }
      text.replace(at, from.size(), to);
      at += to.size();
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
      name.find("<unnamed") != std::string_view::npos)
    return std::string(name);
  std::string out;
  out.reserve(name.size() + 8);
  return canonical_into(name, out, 0) ? out : std::string(name);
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

Scope_Names::Scope_Names(Dwarf_Die *cu) : own_cu_(cu->cu) { make(own_, cu); }

Scope_Names::~Scope_Names() = default;

void Scope_Names::make(Unit &unit, Dwarf_Die *cu) {
  unit.cplusplus = is_cplusplus_unit(cu);
  unit.scopes.push_back(Scope{0, ~Dwarf_Off{0}, 0, *cu, {}, {}});
  // Gathered outer before inner, each after the ones before it: by start.
  if (unit.cplusplus)
    gather(unit, cu, 0, ~Dwarf_Off{0}, 0);
}

void Scope_Names::gather(Unit &unit, Dwarf_Die *die, uint32_t outer, Dwarf_Off end, int depth) {
  Dwarf_Die child;
  if (depth >= deepest_scope || !has_children(die, &child))
    return;
  for (bool more = true; more;) {
    Dwarf_Die sibling = child;
    more = dwarf_siblingof(&sibling, &sibling) == 0;
    const int tag = dwarf_tag(&child);
    if (opens_scope(tag)) {
      const Dwarf_Off start = dwarf_dieoffset(&child);
      const Dwarf_Off stop = more ? dwarf_dieoffset(&sibling) : end;
      const char *name = dwarf_diename(&child);
      // An unnamed namespace adds nothing to its members' names; an unnamed
      // class's members are found through the object that holds them.
      if (name != nullptr || tag == DW_TAG_namespace) {
        std::string prefix = unit.scopes[outer].prefix;
        std::string shown = unit.scopes[outer].shown;
        if (name != nullptr)
          prefix.append(name).append("::");
        shown.append(name != nullptr ? name : "(anonymous namespace)").append("::");
        unit.scopes.push_back(
            Scope{start, stop, outer, child, std::move(prefix), std::move(shown)});
        gather(unit, &child, static_cast<uint32_t>(unit.scopes.size() - 1), stop, depth + 1);
      }
    }
    child = sibling;
  }
}

const Scope_Names::Unit &Scope_Names::unit_of(Dwarf_Die *die) const {
  if (die->cu == own_cu_)
    return own_;
  for (const auto &[cu, unit] : others_)
    if (cu == die->cu)
      return unit;
  Dwarf_Die cu;
  others_.emplace_back(die->cu, Unit{});
  Unit &made = others_.back().second;
  if (dwarf_cu_die(die->cu, &cu, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != nullptr)
    make(made, &cu);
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
  return unit.scopes[scope_of(unit, dwarf_dieoffset(die))].prefix;
}

bool Scope_Names::enclosing_class(Dwarf_Die *die, Dwarf_Die *out) const {
  const Unit &unit = unit_of(die);
  const uint32_t at = scope_of(unit, dwarf_dieoffset(die));
  if (at == 0)
    return false;
  Dwarf_Die scope = unit.scopes[at].die;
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
  if (dwarf_attr(enumeration, DW_AT_enum_class, &attribute) != nullptr)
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
    if (dwarf_attr(&at, DW_AT_abstract_origin, &attribute) == nullptr &&
        dwarf_attr(&at, DW_AT_specification, &attribute) == nullptr)
      break;
    if (dwarf_formref_die(&attribute, &next) == nullptr)
      break;
    at = next;
  }
  const Unit &unit = unit_of(&at);
  return unit.scopes[scope_of(unit, dwarf_dieoffset(&at))];
}

std::string Scope_Names::qualified(Dwarf_Die *die) const {
  const char *name = dwarf_diename(die);
  return name == nullptr ? std::string() : scope_around(die).prefix + name;
}

std::string Scope_Names::shown(Dwarf_Die *die) const {
  const char *name = dwarf_diename(die);
  return name == nullptr ? std::string() : scope_around(die).shown + name;
}

std::string function_signature(Dwarf_Die *die, const Scope_Names &names) {
  // An inlined copy or an out-of-line instance is named as the function it stands for, whose
  // parameters say which are the compiler's own.
  Dwarf_Die origin;
  if (referenced_die(die, DW_AT_abstract_origin, &origin))
    die = &origin;
  Dwarf_Attribute attribute;
  const char *linkage = dwarf_formstring(dwarf_attr_integrate(die, DW_AT_linkage_name, &attribute));
  if (linkage != nullptr && linkage[0] == '_' && linkage[1] == 'Z') {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(linkage, nullptr, nullptr, &status), &std::free);
    // A template function's text begins with its return type, which gdb leaves out.
    if (status == 0 && text != nullptr) {
      const std::string demangled = written_out(text.get());
      const std::string start = names.shown(die) + "(";
      const size_t at = demangled.find(start);
      return at == std::string::npos || at == 0 || demangled[at - 1] != ' ' ? demangled
                                                                            : demangled.substr(at);
    }
  }
  std::string out = canonical_name(names.shown(die));
  if (out.empty())
    return out;
  out += '(';
  bool first = true;
  Dwarf_Die child;
  for (bool more = has_children(die, &child); more; more = dwarf_siblingof(&child, &child) == 0) {
    if (dwarf_tag(&child) != DW_TAG_formal_parameter || dwarf_hasattr(&child, DW_AT_artificial))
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
