// Symbol entries, activation, and the definitions of labels, procedures,
// parameters and declared names.
#include "nmac_symbols.h"

#include "nmac_lexer.h"
#include "nmac_parser.h"
#include "nmac_run.h"

#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace nmac {
namespace {

// A name's place in this table plus one is its number, so COLLATE is 1 and VERIFY is 26, and 0
// stays free to mean "not a builtin". Symbol entries store that number, so BUILTIN_LOOKUP and
// BUILTIN_NAME must keep agreeing on the order. If the count changes, the limit written out in
// BUILTIN_NAME has to change with it.
constexpr std::array<std::string_view, 26> kBuiltins = {
    "COLLATE",   "COMMENT", "COMPILEDATE", "COMPILETIME", "COPY",   "COUNTER", "DIM",
    "DIMENSION", "HBOUND",  "INDEX",       "LBOUND",      "LENGTH", "MACCOL",  "MACLMAR",
    "MACRMAR",   "MAX",     "MIN",         "PARMSET",     "QUOTE",  "REPEAT",  "SUBSTR",
    "SYSPARM",   "SYSTEM",  "SYSVERSION",  "TRANSLATE",   "VERIFY"};

// A name is a halfword length followed directly by its characters. The view points into the name
// itself and is valid only as long as the name is.
std::string_view nameText(const int16_t *name) {
  return {reinterpret_cast<const char *>(name + 1), static_cast<size_t>(*name)};
}

// Entries for one spelling hang on one chain, whatever their scope. The scope must match exactly:
// nothing here falls back from an inner scope to the outer one.
SYM_ENTRY *lookupIn(const int16_t *name, int32_t scope) {
  for (auto *entry = static_cast<SYM_ENTRY *>(nameSymbols(name)); entry; entry = entry->next)
    if (entry->scope == scope)
      return entry;
  return nullptr;
}

const int16_t *nameOf(const TXT_NODE &item) {
  return reinterpret_cast<const int16_t *>(item.operand1);
}

int16_t builtinOf(const int16_t *name) {
  const std::string_view text = nameText(name);
  return BUILTIN_LOOKUP(text.data(), static_cast<int32_t>(text.size()));
}

// The insert is added before the message is queued, and callers that report several inserts by
// hand keep the same order.
void messageWithName(int32_t number, const int16_t *name) {
  addNameInsert(name);
  QUEUE_MESSAGE(number);
}

void messageWithKeyword(int32_t number, int16_t keyword) {
  addNameInsert(vocabularyText(keyword));
  QUEUE_MESSAGE(number);
}

// Shared checks of the activation statements: answers the entry to change.
SYM_ENTRY *activationTarget(const int16_t *name, bool builtin_allowed) {
  SYM_ENTRY *entry = LOOKUP_SYMBOL(name);
  if (!entry) {
    const int16_t builtin = builtinOf(name);
    // A builtin gets its entry on first activation, already complete. The null answer makes the
    // caller stop there, so a scan option on that statement does not reach the new entry.
    if (builtin && builtin_allowed) {
      entry = NEW_SYMBOL(name);
      entry->kind = SYM_BUILTIN;
      entry->builtin = builtin;
      entry->scan = SCAN_ACTIVE;
      run().names_active = true;
      return nullptr;
    }
    messageWithName(3518, name);
    return nullptr;
  }
  if (entry->dimensions) {
    messageWithName(3530, name);
    return nullptr;
  }
  if (entry->kind & SYM_LABEL) {
    messageWithName(3531, name);
    return nullptr;
  }
  return entry;
}

// The elements of a list.
std::vector<const TXT_NODE *> elements(const TXT_NODE *head) {
  // The list is circular and its head is only an anchor, so the walk starts after the head and
  // ends on returning to it. A null head gives an empty result.
  std::vector<const TXT_NODE *> out;
  if (head)
    for (const TXT_NODE *e = head->next; e != head; e = e->next)
      out.push_back(e);
  return out;
}

const TXT_NODE *nested(const TXT_NODE &e) { return reinterpret_cast<const TXT_NODE *>(e.operand1); }

bool isNested(const TXT_NODE &e, uint8_t ordinal) { return e.kind == nestedKind(ordinal); }

int32_t numberValue(const TXT_NODE &e) {
  int32_t value = 0;
  // The value lies directly behind the pool string's header and is copied out bytewise, which
  // needs no alignment. Anything but a number node yields 0.
  if (e.kind == TXT_NUMBER)
    std::memcpy(&value, reinterpret_cast<const POOL_STRING *>(e.operand3) + 1, 4);
  return value;
}

// An item's names (factored items give several), bounds list and attribute
// keywords (the factored attributes added to each).
struct DeclaredName {
  const int16_t *name;
  // Null when the item has no bounds list, which is how the declaring code tells a scalar from an
  // array.
  const TXT_NODE *bounds;
  // The name's own keywords come first, then those of each enclosing level, from the inside out.
  std::vector<int16_t> attributes;
  // True when there is at least one attribute keyword, whether its own or inherited.
  bool has_attribute_list;
};

// Recurses through factored items. For (A, B FIXED) CHARACTER, A is recorded with CHARACTER and B
// with FIXED, CHARACTER.
void collectNames(const TXT_NODE &item, const std::vector<int16_t> &inherited,
                  std::vector<DeclaredName> &out) {
  const TXT_NODE *bounds = nullptr;
  std::vector<int16_t> attributes;
  bool listed = false;
  // Inner items are held back until the whole level is read, because the attributes they inherit
  // may stand after them.
  std::vector<const TXT_NODE *> inner;
  const int16_t *name = nullptr;
  for (const TXT_NODE *e : elements(nested(item))) {
    if (e->kind == TXT_NAME)
      name = nameOf(*e);
    else if (isNested(*e, TXT_DCL_LIST))
      inner.push_back(e);
    else if (isNested(*e, TXT_BOUNDS_LIST))
      bounds = nested(*e);
    else if (isNested(*e, TXT_ATTRIBUTES_LIST)) {
      for (const TXT_NODE *a : elements(nested(*e)))
        if (a->kind == TXT_KEYWORD)
          attributes.push_back(a->number);
      listed = !attributes.empty();
    }
  }
  // Own attributes must precede inherited ones: declareNew keeps the first type it meets and
  // reports later ones, so the order decides which type wins.
  attributes.insert(attributes.end(), inherited.begin(), inherited.end());
  listed = listed || !inherited.empty();
  if (name)
    out.push_back({name, bounds, attributes, listed});
  for (const TXT_NODE *e : inner)
    collectNames(*e, attributes, out);
}

struct Bound {
  int32_t lower;
  int32_t upper;
};

// The bounds of a declaration; NAME is reported with the repairs (0: none).
std::vector<Bound> evaluateBounds(const int16_t *name, const TXT_NODE *bounds) {
  std::vector<Bound> out;
  int32_t dimension = 0;
  for (const TXT_NODE *b : elements(bounds)) {
    ++dimension;
    std::vector<int32_t> values;
    for (const TXT_NODE *v : elements(nested(*b)))
      if (v->kind == TXT_NUMBER)
        values.push_back(numberValue(*v));
    // A single value is the upper bound with a lower bound of 1, so (5) becomes 1:5. With no
    // number at all the dimension becomes 1:1.
    Bound bound{1, values.empty() ? 1 : values.back()};
    if (values.size() == 2) {
      bound.lower = values[0];
      // Reversed bounds are reported and exchanged, so (7:3) is used as 3:7. Later size arithmetic
      // relies on lower not exceeding upper.
      if (bound.upper < bound.lower) {
        if (name) {
          addNameInsert(name);
          addIntegerInsert(dimension);
          QUEUE_MESSAGE(3545);
        }
        std::swap(bound.lower, bound.upper);
      }
    } else if (bound.upper < 1) {
      if (name) {
        addNameInsert(name);
        addIntegerInsert(dimension);
        QUEUE_MESSAGE(3517);
      }
      bound.upper = 1;
    }
    out.push_back(bound);
  }
  return out;
}

// Lays the array out with the last subscript varying fastest. For 4-byte elements and bounds (1:2,
// 1:3) the multipliers are 12 and 4, the storage is 24 bytes and the origin is 1*12 + 1*4 = 16.
// Element (2,3) then lies at 2*12 + 3*4 - 16 = 20, the last one.
void makeArray(SYM_ENTRY &entry, std::vector<Bound> bounds, int32_t element_bytes) {
  const auto dims = static_cast<int32_t>(bounds.size());
  int64_t multiplier = element_bytes;
  bool too_big = false;
  std::vector<int64_t> multipliers(bounds.size());
  // Runs backwards because each multiplier is the byte size of everything to the right of its
  // dimension.
  for (int32_t d = dims - 1; d >= 0; --d) {
    const int64_t extent = static_cast<int64_t>(bounds[d].upper) - bounds[d].lower;
    multipliers[d] = multiplier;
    multiplier *= extent + 1;
    // Either a single dimension or the product so far can pass the limit of 1048576 elements.
    if (extent > 1048575 || multiplier > (int64_t{1} << 20) * element_bytes)
      too_big = true;
  }
  // An oversized array is cut to one element but keeps its number of dimensions. With each extent
  // 1, every multiplier is simply the element size.
  if (too_big) {
    messageWithName(3792, entry.name);
    for (auto &b : bounds)
      b = {1, 1};
    multiplier = element_bytes;
    for (int32_t d = dims - 1; d >= 0; --d)
      multipliers[d] = element_bytes;
  }
  entry.dimensions = static_cast<uint8_t>(dims);
  entry.bounds = static_cast<ARRAY_DIM *>(
      GET_STORAGE(static_cast<int32_t>(sizeof(ARRAY_DIM)) * (dims > 0 ? dims : 1)));
  // The origin is the byte offset the lower bounds would give. Subtracting it from a sum of
  // subscript times multiplier makes the first element offset 0.
  int64_t origin = 0;
  for (int32_t d = 0; d < dims; ++d) {
    entry.bounds[d] = {bounds[d].lower, bounds[d].upper, static_cast<int32_t>(multipliers[d])};
    origin += static_cast<int64_t>(bounds[d].lower) * multipliers[d];
  }
  entry.origin = static_cast<int32_t>(origin);
  // At this point the multiplier has grown to the size of the whole array, so this field holds the
  // total and not the size of one element.
  entry.element_bytes = static_cast<int32_t>(multiplier);
  entry.elements = GET_STORAGE(static_cast<int32_t>(multiplier));
  std::memset(entry.elements, 0, static_cast<size_t>(multiplier));
}

bool hasAttribute(const std::vector<int16_t> &attributes, int16_t keyword) {
  for (const int16_t a : attributes)
    if (a == keyword)
      return true;
  return false;
}

// Expects that the name has no entry in the current scope. The first type attribute settles the
// type, and each further one is reported with 3252 and ignored.
void declareNew(const DeclaredName &d) {
  RunState &s = run();
  SYM_ENTRY &entry = *NEW_SYMBOL(d.name);
  entry.scan = SCAN_INACTIVE;
  uint8_t type = 0;
  const bool dimensioned = d.bounds != nullptr;
  for (const int16_t a : d.attributes) {
    switch (a) {
    case VOC_BUILTIN:
      if (type || dimensioned) {
        messageWithKeyword(3252, VOC_BUILTIN);
      } else if (const int16_t builtin = builtinOf(d.name)) {
        type = SYM_BUILTIN;
        entry.builtin = builtin;
      } else {
        // The type stays unset here, so a name that is no builtin ends up as a character variable
        // unless a later attribute gives a type.
        messageWithName(3589, d.name);
      }
      break;
    case VOC_CHARACTER:
    case VOC_FIXED:
      if (type)
        messageWithKeyword(3252, a);
      else
        type = a == VOC_CHARACTER ? SYM_CHARACTER : SYM_FIXED;
      break;
    case VOC_ENTRY:
      if (type || dimensioned)
        messageWithKeyword(3252, VOC_ENTRY);
      else
        type = SYM_PROCEDURE;
      break;
    // EXTERNAL is only checked for its place in the outer scope; it leaves the entry unchanged.
    case VOC_EXTERNAL:
      if (s.scope != s.outer_scope)
        messageWithKeyword(3590, VOC_EXTERNAL);
      break;
    case VOC_RETURNS:
      QUEUE_MESSAGE(3320);
      break;
    default:
      break;
    }
  }
  if (dimensioned && (type == SYM_PROCEDURE || type == SYM_BUILTIN)) {
    messageWithKeyword(3252, VOC_DIMENSION);
  }
  if (!type)
    type = SYM_CHARACTER;
  entry.kind = type;
  if (type == SYM_CHARACTER || type == SYM_FIXED) {
    entry.value_type = type == SYM_CHARACTER ? 8 : 0;
    if (type == SYM_FIXED) {
      entry.descriptor[0] = 2;
      entry.descriptor[1] = 31;
      entry.descriptor[2] = 0x80;
    }
    if (dimensioned) {
      entry.declared_bounds = const_cast<TXT_NODE *>(d.bounds);
      makeArray(entry, evaluateBounds(d.name, d.bounds),
                type == SYM_FIXED ? 4 : static_cast<int32_t>(sizeof(CHAR_STORAGE)));
    }
  }
}

bool sameBounds(const SYM_ENTRY &entry, const std::vector<Bound> &bounds) {
  // The counts must be compared first, as the loop indexes the entry's bounds by the declaration's
  // dimensions.
  if (entry.dimensions != bounds.size())
    return false;
  for (size_t d = 0; d < bounds.size(); ++d)
    if (entry.bounds[d].lower != bounds[d].lower || entry.bounds[d].upper != bounds[d].upper)
      return false;
  return true;
}

// A repeated declaration never changes the entry. It is only checked for agreement, and a conflict
// gives 3251 while the first declaration stays in force.
void declareExisting(SYM_ENTRY &entry, const DeclaredName &d) {
  if (hasAttribute(d.attributes, VOC_RETURNS))
    QUEUE_MESSAGE(3320);
  const bool builtin = hasAttribute(d.attributes, VOC_BUILTIN);
  const bool character = hasAttribute(d.attributes, VOC_CHARACTER);
  const bool fixed = hasAttribute(d.attributes, VOC_FIXED);
  const bool procedure = hasAttribute(d.attributes, VOC_ENTRY);
  const bool dimensioned = d.bounds != nullptr;
  bool match = true;
  if (entry.kind & SYM_LABEL) {
    match = false;
  } else if ((entry.kind & SYM_PROCEDURE) && entry.procedure) {
    // Once the procedure has a body, only ENTRY or no type attribute at all agrees with it.
    match = !(builtin || character || dimensioned || fixed);
  } else {
    if (builtin && !(entry.kind & SYM_BUILTIN))
      match = false;
    if (character && !(entry.kind & SYM_CHARACTER))
      match = false;
    if (fixed && !(entry.kind & SYM_FIXED))
      match = false;
    if (procedure && !(entry.kind & SYM_PROCEDURE))
      match = false;
    if (dimensioned) {
      // Bounds are compared without their messages a second time.
      const std::vector<Bound> bounds = evaluateBounds(nullptr, d.bounds);
      if (!sameBounds(entry, bounds))
        match = false;
    }
    // Without a type attribute the declaration means character, as in declareNew, so an entry of
    // another kind conflicts.
    if (!builtin && !character && !fixed && !procedure &&
        (!(entry.kind & SYM_CHARACTER) || (!d.has_attribute_list && entry.dimensions)))
      match = false;
  }
  if (!match)
    messageWithName(3251, d.name);
}

} // namespace

SYM_ENTRY *LOOKUP_SYMBOL(const int16_t *name) { return lookupIn(name, run().scope); }

SYM_ENTRY *LOOKUP_OUTER_SYMBOL(const int16_t *name) { return lookupIn(name, run().outer_scope); }

// Makes no check for duplicates, so callers look the name up first where that matters. The entry
// belongs to the current scope and keeps the name pointer, not a copy.
SYM_ENTRY *NEW_SYMBOL(const int16_t *name) {
  RunState &s = run();
  auto *entry = static_cast<SYM_ENTRY *>(GET_STORAGE(sizeof(SYM_ENTRY)));
  // Zeroing matters: callers test procedure, dimensions and proc_flags on entries where nobody has
  // set them.
  std::memset(entry, 0, sizeof *entry);
  entry->name = name;
  entry->position = s.position;
  entry->scope = s.scope;
  // Taken by reference so that the assignment below updates the chain's real head. The newest
  // entry goes in front.
  void *&head = nameSymbols(name);
  entry->next = static_cast<SYM_ENTRY *>(head);
  head = entry;
  return entry;
}

void ACTIVATE_NAME(const TXT_NODE &item, const TXT_NODE *option) {
  SYM_ENTRY *entry = activationTarget(nameOf(item), true);
  if (!entry)
    return;
  run().names_active = true;
  // No option counts as RESCAN. A keyword that is none of the three leaves the entry's scan state
  // as it was.
  const int16_t k = option && option->kind == TXT_KEYWORD ? option->number : 0;
  if (k == VOC_NORESCAN || k == VOC_SCAN)
    entry->scan = SCAN_NORESCAN;
  else if (k == VOC_RESCAN || k == 0)
    entry->scan = SCAN_RESCAN;
}

void SCAN_NAME(const TXT_NODE &item) {
  SYM_ENTRY *entry = activationTarget(nameOf(item), false);
  if (!entry)
    return;
  run().names_active = true;
  entry->scan = SCAN_NORESCAN;
}

void DEACTIVATE_NAME(const TXT_NODE &item) {
  const int16_t *name = nameOf(item);
  SYM_ENTRY *entry = LOOKUP_SYMBOL(name);
  if (!entry) {
    // A builtin without an entry was never activated, so there is nothing to switch off and no
    // message.
    if (!builtinOf(name))
      messageWithName(3518, name);
    return;
  }
  if (entry->dimensions) {
    messageWithName(3530, name);
    return;
  }
  if (entry->kind & SYM_LABEL) {
    messageWithName(3531, name);
    return;
  }
  entry->scan = SCAN_INACTIVE;
}

// Creates no entries: names must already be declared, and names without an entry are passed over,
// as are arrays.
void SET_SCAN_OPTIONS(const TXT_NODE &item) {
  std::vector<DeclaredName> names;
  collectNames(item, {}, names);
  for (const DeclaredName &d : names) {
    SYM_ENTRY *entry = LOOKUP_SYMBOL(d.name);
    if (!entry || entry->dimensions || d.bounds)
      continue;
    run().names_active = true;
    entry->scan = 0;
    int16_t chosen = 0;
    for (const int16_t a : d.attributes) {
      if (a != VOC_NOSCAN && a != VOC_RESCAN && a != VOC_SCAN)
        continue;
      // The first option wins; each later one is reported, even when it repeats the first.
      if (chosen) {
        messageWithKeyword(3252, a);
        continue;
      }
      chosen = a;
    }
    entry->scan = chosen == VOC_NOSCAN ? SCAN_INACTIVE
                  : chosen == VOC_SCAN ? SCAN_NORESCAN
                                       : SCAN_RESCAN;
  }
}

SYM_ENTRY *DEFINE_LABEL(const int16_t *name, GRP_NODE *group) {
  // An entry of any kind in this scope blocks the label, and the caller must expect null.
  if (LOOKUP_SYMBOL(name)) {
    messageWithName(3911, name);
    return nullptr;
  }
  SYM_ENTRY *entry = NEW_SYMBOL(name);
  entry->kind = SYM_LABEL;
  entry->scan = SCAN_INACTIVE;
  entry->value_type = 0x30;
  entry->label = group;
  return entry;
}

// The entry a procedure name gets: a new one, or one only declared; 0 with
// 3916 when the name is something else or a procedure with a body.
static SYM_ENTRY *procedureEntryFor(const int16_t *name) {
  SYM_ENTRY *entry = LOOKUP_SYMBOL(name);
  if (entry && (!(entry->kind & SYM_PROCEDURE) || entry->procedure)) {
    messageWithName(3916, name);
    return nullptr;
  }
  return entry ? entry : NEW_SYMBOL(name);
}

// Reads the flat statement list from left to right with one index: up to PROCEDURE, through the
// parameters, then the options. F: PROCEDURE(A, B) RETURNS(FIXED) gives a parameter count of 2 and
// PROC_RETURNS_FIXED.
SYM_ENTRY *DEFINE_PROC_ENTRY(const int16_t *name, TXT_NODE *procedure) {
  SYM_ENTRY *entry = procedureEntryFor(name);
  if (!entry)
    return nullptr;
  entry->kind = SYM_PROCEDURE;
  entry->scan = SCAN_INACTIVE;
  entry->procedure = procedure;
  entry->position = run().position;
  const auto items = elements(procedure);
  size_t i = 0;
  while (i < items.size() && !(items[i]->kind == TXT_KEYWORD && items[i]->number == VOC_PROCEDURE))
    ++i;
  // Steps past PROCEDURE. If the keyword was not found the index is now beyond the end, and the
  // bounds tests below skip the rest.
  ++i;
  int32_t count = 0;
  if (i < items.size() && items[i]->kind == TXT_LEXEME && items[i]->number == LEX_LPAREN) {
    for (++i; i < items.size() && !(items[i]->kind == TXT_LEXEME && items[i]->number == LEX_RPAREN);
         ++i)
      if (items[i]->kind == TXT_NAME)
        ++count;
    ++i;
  }
  if (count > 63) {
    messageWithName(3781, name);
    count = 63;
  }
  entry->parameter_count = count;
  uint8_t returns = 0;
  for (; i < items.size(); ++i) {
    if (items[i]->kind != TXT_KEYWORD)
      continue;
    uint8_t type = 0;
    const int16_t k = items[i]->number;
    if (k == VOC_RETURNS) {
      // Skips the parenthesis to reach the type. Continuing from there keeps the type keyword
      // inside RETURNS from being taken for a stray CHARACTER or FIXED and reported with 3321.
      size_t j = i + 1;
      while (j < items.size() && items[j]->kind == TXT_LEXEME)
        ++j;
      type = j < items.size() && items[j]->kind == TXT_KEYWORD && items[j]->number == VOC_FIXED
                 ? PROC_RETURNS_FIXED
                 : PROC_RETURNS_CHAR;
      i = j;
    } else if (k == VOC_CHARACTER || k == VOC_FIXED) {
      QUEUE_MESSAGE(3321);
      type = PROC_RETURNS_CHAR;
    } else if (k == VOC_STATEMENT) {
      entry->proc_flags |= PROC_STATEMENT;
    }
    if (type) {
      if (returns && returns != type)
        messageWithKeyword(3252, VOC_RETURNS);
      else
        returns = type;
    }
  }
  entry->proc_flags |= returns;
  return entry;
}

// Must follow the definition of the primary entry, since its parameter count, flags and position
// are copied from there.
SYM_ENTRY *DEFINE_SECONDARY_ENTRY(const int16_t *name, TXT_NODE *procedure, SYM_ENTRY *primary) {
  SYM_ENTRY *entry = procedureEntryFor(name);
  if (!entry)
    return nullptr;
  // The copy overwrites the whole entry, including its chain link. Without saving the link, this
  // name's chain would run on into that of the primary name.
  SYM_ENTRY *next = entry->next;
  *entry = *primary;
  entry->name = name;
  entry->next = next;
  entry->procedure = procedure;
  return entry;
}

// Declarations inside the procedure have to be processed first: a parameter without an entry is
// reported with 3582 and becomes a character variable.
void DEFINE_PARAMETER(TXT_NODE &name_node, int32_t index) {
  const int16_t *name = nameOf(name_node);
  SYM_ENTRY *entry = LOOKUP_SYMBOL(name);
  if (!entry) {
    messageWithName(3582, name);
    entry = NEW_SYMBOL(name);
    entry->kind = SYM_CHARACTER;
    entry->value_type = 8;
    entry->scan = SCAN_INACTIVE;
  } else if (entry->proc_flags & PROC_PARAMETER) {
    // For (A, B, A) the second A is reported and A keeps its first index; that node gets no entry
    // pointer.
    messageWithName(3949, name);
    return;
  }
  entry->proc_flags |= PROC_PARAMETER;
  entry->parameter = index;
  name_node.operand3 = reinterpret_cast<intptr_t>(entry);
}

void DECLARE_ITEM(const TXT_NODE &item) {
  std::vector<DeclaredName> names;
  collectNames(item, {}, names);
  for (const DeclaredName &d : names) {
    // The lookup is made anew for each name, so a name repeated within one item is checked against
    // the entry its first occurrence created.
    if (SYM_ENTRY *entry = LOOKUP_SYMBOL(d.name))
      declareExisting(*entry, d);
    else
      declareNew(d);
  }
}

SYM_ENTRY *NEW_IMPLICIT_VARIABLE(const int16_t *name) {
  RunState &s = run();
  const int32_t scope = s.scope;
  // NEW_SYMBOL takes the scope from the run state, so the outer scope is put in place for that one
  // call and then restored. The variable therefore belongs to the outer scope even when it is
  // first met inside a procedure.
  s.scope = s.outer_scope;
  SYM_ENTRY *entry = NEW_SYMBOL(name);
  s.scope = scope;
  entry->kind = SYM_CHARACTER;
  entry->value_type = 8;
  entry->scan = SCAN_INACTIVE;
  return entry;
}

int16_t BUILTIN_LOOKUP(const char *text, int32_t length) {
  // A length of zero or less becomes an empty text, which matches no builtin and gives 0. The
  // comparison is exact, including case.
  const std::string_view name(text, static_cast<size_t>(length > 0 ? length : 0));
  for (size_t i = 0; i < kBuiltins.size(); ++i)
    if (kBuiltins[i] == name)
      return static_cast<int16_t>(i + 1);
  return 0;
}

const char *BUILTIN_NAME(int16_t number) {
  // The pointer can be used as a C string because each view covers a whole string literal. Numbers
  // outside the table, 0 included, give null.
  return number >= 1 && number <= 26 ? kBuiltins[static_cast<size_t>(number - 1)].data() : nullptr;
}

// Turns a three-way comparison result into 0 or 1. A result of -1 is true for LEX_LT and LEX_LE;
// an operator not listed is treated as "not equal", so -1 is true there too.
int COMPARE_TO_TRUTH(int16_t op, int32_t result) {
  switch (op) {
  case LEX_EQUALS:
    return result == 0;
  case LEX_GT:
    return result > 0;
  case LEX_GE:
    return result >= 0;
  case LEX_LT:
    return result < 0;
  case LEX_LE:
    return result <= 0;
  default:
    return result != 0;
  }
}

} // namespace nmac
