// The host-variable table: declared names in declaration order with their structure, found by
// name (a balanced map stands for the name tree), and their registration with the precompiler.
#include "sqlpp_state.hpp"

#include <cstdio>

namespace sqlpp {

// by_name, nesting and the tail hold plain pointers to records owned by variables, so they are all
// reset together. The root's level of -1 lets the first declaration pass the level tests without
// opening or closing a structure, and makes qualifiedName leave the root out.
void resetTable(SQLPP_STATE &s) {
  s.variables.clear();
  s.by_name.clear();
  s.nesting.clear();
  auto root = std::make_unique<HostVariable>();
  root->name = "@F@I@R@S@T";
  root->level = -1;
  s.root = s.tail = s.parent = root.get();
  s.variables.push_back(std::move(root));
  s.registered = 0;
  s.last_number = 0;
}

// Depends on declaration order, since the level is compared with that of the tail. For 1 A, 2 B, 3
// C, 2 D: B pushes (1, root) and gets parent A, C pushes (2, A) and gets parent B, and D pops the
// entry of level 2, which makes A the parent again. An equal level keeps the parent.
HostVariable *addDeclared(SQLPP_STATE &s, const HostVariable &item) {
  if (!s.tail) {
    issueNumber(s, 7050, "104");
    return nullptr;
  }
  HostVariable *t = s.tail;
  const int16_t level = item.level;
  if (t->level > 0 && t->level < level) {
    // The previous item now has a member, so it is a structure and hostNumber will not register
    // it.
    t->elementary = false;
    if (s.nesting.size() >= 20) {
      issueNumber(s, 7050, "105");
      return nullptr;
    }
    s.nesting.emplace_back(t->level, s.parent);
    s.parent = t;
  } else if (t->level > 0 && level < t->level) {
    if (s.nesting.empty()) {
      issueNumber(s, 7050, "106");
      return nullptr;
    }
    while (!s.nesting.empty() && s.nesting.back().first >= level) {
      s.parent = s.nesting.back().second;
      s.nesting.pop_back();
    }
  } else if (level <= 0) {
    s.parent = s.root;
    s.nesting.clear();
  }
  auto record = std::make_unique<HostVariable>(item);
  HostVariable *r = record.get();
  r->parent = s.parent;
  r->next = nullptr;
  r->same_name = nullptr;
  // Dimensions add up through the parents: an array inside an array structure has 2, and a plain
  // member of that structure has 1 and still counts as dimensioned.
  r->total_dimensions = static_cast<int16_t>(s.parent->total_dimensions + (item.bound > 0));
  r->dimensioned = r->total_dimensions > 0;
  r->number = 0;
  r->elementary = true;
  t->next = r;
  s.tail = r;
  s.variables.push_back(std::move(record));
  const auto [first, end] = s.by_name.equal_range(r->name);
  if (first == end) {
    s.by_name.emplace(r->name, r);
  } else {
    // The map keeps the first declaration of a name. A repeat at the same level under the same
    // parent marks it as multiple; others are appended to its same_name chain for
    // resolveReference.
    HostVariable *existing = first->second;
    if (existing->level == r->level && existing->parent == r->parent) {
      existing->multiple = true;
    } else {
      HostVariable *chain = existing;
      while (chain->same_name)
        chain = chain->same_name;
      chain->same_name = r;
    }
  }
  return r;
}

// Registers a variable when it is first needed and returns the stored number afterwards. Null
// gives 0, and so does a failed registration.
int32_t hostNumber(SQLPP_STATE &s, HostVariable *v) {
  if (!v || v->number != 0 || !v->elementary || v->not_usable || v->sqlda)
    return v ? v->number : 0;
  if (++s.registered > 10240)
    issueCode(s, -308);
  const int32_t number = ++s.last_number;
  std::string name = v->name;
  // The number is added to the name within 30 characters: ABC with number 12 becomes ABC0012. A
  // name of 28 has room for two digits, so 123 adds 23 and 5 adds 05. Names of 30 or more stay as
  // they are.
  if (name.size() <= 26) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(number % 10000));
    name += digits;
  } else if (name.size() < 30) {
    std::string digits = std::to_string(number);
    const size_t room = 30 - name.size();
    digits = digits.size() > room ? digits.substr(digits.size() - room)
                                  : std::string(room - digits.size(), '0') + digits;
    name += digits;
  }
  if (!(s.flags & RUN_PRECOMPILER_STARTED)) {
    issueCode(s, -4916);
    return 0;
  }
  int16_t length16 = static_cast<int16_t>(name.size());
  int16_t type = v->sql_type;
  int32_t length = v->length;
  // Adjusts local copies, so the record keeps its declared length.
  if (type == 480)
    length = 8;
  if (type == 500 && length == 1)
    length = 2;
  int32_t registered = number;
  int16_t kind = 0;
  sqlaalhv(&length16, name.data(), &type, &length, &registered, &kind, nullptr, &s.sqlca);
  if (s.sqlca.sqlcode != 0) {
    // Points the message at the declaration instead of the statement being handled.
    s.line = v->line;
    s.file = v->file;
    issueMessage(s);
    return 0;
  }
  // Stored only after success: a failed variable keeps 0 and is tried again at its next use, with
  // a new number.
  v->number = number;
  return number;
}

// Returns 0 for a resolved name, 2 for an unknown name or an SQLDA, 4 for an ambiguous one, 8 for
// an unusable variable and 16 for a repeated declaration. found is also set for 8, 16 and an
// SQLDA. A 0 does not promise a registration; the variable's number shows that.
int resolveReference(SQLPP_STATE &s, std::string_view dotted, HostVariable *&found) {
  found = nullptr;
  const size_t point = dotted.rfind('.');
  const std::string last(point == std::string_view::npos ? dotted : dotted.substr(point + 1));
  const auto it = s.by_name.find(last);
  if (it == s.by_name.end())
    return 2;
  HostVariable *chosen = nullptr;
  if (point != std::string_view::npos) {
    std::vector<std::string> qualifiers;
    std::string_view rest = dotted.substr(0, point);
    // Collects the qualifiers from the inside out, so A.B.C gives B, then A, the order in which
    // the parents are met.
    while (!rest.empty()) {
      const size_t p = rest.rfind('.');
      qualifiers.emplace_back(p == std::string_view::npos ? rest : rest.substr(p + 1));
      rest = p == std::string_view::npos ? std::string_view() : rest.substr(0, p);
    }
    int matches = 0;
    for (HostVariable *r = it->second; r && matches < 3; r = r->same_name) {
      HostVariable *ancestor = r->parent;
      bool ok = true;
      for (const std::string &q : qualifiers) {
        // Levels may be left out: A.C also finds C in B in A, because B is passed over on the way
        // up to A.
        while (ancestor && ancestor != s.root && ancestor->name != q)
          ancestor = ancestor->parent;
        if (!ancestor || ancestor == s.root) {
          ok = false;
          break;
        }
        ancestor = ancestor->parent;
      }
      if (ok) {
        ++matches;
        if (!chosen)
          chosen = r;
      }
    }
    if (matches == 0)
      return 2;
    if (matches > 1)
      return 4;
  } else {
    HostVariable *r = it->second;
    // An unqualified name prefers a level 0 variable over structure members. Without one, the name
    // must have a single entry in the chain.
    for (HostVariable *c = r; c; c = c->same_name)
      if (c->level == 0) {
        chosen = c;
        break;
      }
    if (!chosen) {
      if (r->same_name)
        return 4;
      chosen = r;
    }
    if (chosen->multiple) {
      found = chosen;
      return 16;
    }
  }
  found = chosen;
  if (chosen->sqlda)
    return 2;
  if (chosen->not_usable)
    return 8;
  hostNumber(s, chosen);
  return 0;
}

HostVariable *findByNumber(SQLPP_STATE &s, int32_t number) {
  for (auto it = s.by_name.begin(); it != s.by_name.end(); it = s.by_name.upper_bound(it->first))
    if (it->second->number == number)
      return it->second;
  return nullptr;
}

std::string qualifiedName(const SQLPP_STATE &s, int32_t number, HostVariable *&found) {
  found = nullptr;
  for (const auto &v : s.variables)
    if (v->level >= 0 && v->number == number) {
      found = v.get();
      break;
    }
  if (!found)
    return {};
  std::string name = found->name;
  // Puts the enclosing structures in front, innermost first: C becomes B.C and then A.B.C. The
  // walk ends at the root, whose level is below 1.
  for (const HostVariable *p = found->parent; p && p->level > 0; p = p->parent)
    name = p->name + "." + name;
  return name;
}

} // namespace sqlpp
