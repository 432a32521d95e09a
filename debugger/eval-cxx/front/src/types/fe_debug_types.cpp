// Types from the debuggee's encoded type texts, and the classes and enumerations they name.
#include "fe/fe_decl.h"
#include "fe/fe_eh_records.h"
#include "fe/fe_hidden_members.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_symbol_source.h"
#include "fe/fe_type.h"
#include "fe/fe_type_info.h"
#include "tov/tov_state.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace orx::fe {
namespace {

constexpr int kMaxDepth = 256;

// The classes and enumerations made here; they live until feDebugTypesClear.
std::vector<std::unique_ptr<FeType>> &madeTypes() {
  // The object-model state outlives the classes: a class's record is given back to it.
  [[maybe_unused]] static const bool stateFirst = (tovState(), true);
  static std::vector<std::unique_ptr<FeType>> types;
  return types;
}

struct Reader {
  const char *&at;
  const char *end;
  bool more() const { return at < end; }
  char peek() const { return at < end ? *at : '\0'; }
  // A decimal number; false (cursor at the end) when none or too long.
  bool number(size_t &out) {
    if (!more() || *at < '0' || *at > '9')
      return false;
    out = 0;
    while (more() && *at >= '0' && *at <= '9') {
      out = out * 10 + static_cast<size_t>(*at++ - '0');
      if (out > 1u << 24) {
        at = end;
        return false;
      }
    }
    return true;
  }
};

FeType *decode(Reader &r, FeScope *scope, bool scopeOnly, uint8_t modifier, int depth);

// The tag binding of IDENT in SCOPE whose declaration is a type named IDENT.
FeType *boundType(FeIdent *ident, FeScope *scope) {
  for (FeNameBinding *b = ident->tagBindings; b; b = b->nextOnIdent)
    if (b->scope() == scope && b->decl && b->decl->type) {
      FeType *t = b->decl->type;
      if (FeClassType *c = t->asClass(); c && c->name == ident)
        return c;
      if (auto *e = dynamic_cast<FeEnumType *>(t); e && e->name == ident)
        return e;
    }
  return nullptr;
}

FeSymbolNode *treeOf(FeScope *scope) {
  return scope && scope->symbolSource ? scope->symbolSource : feGlobalSymbolSource();
}

// Skips a class name's template arguments after `X`, up to the closing `_`.
bool skipTemplateArgs(Reader &r, FeScope *scope, int depth) {
  while (r.more() && r.peek() != '_') {
    const char c = *r.at++;
    if (c == 'T') {
      decode(r, scope, false, 0, depth + 1);
    } else if (c == 'A') {
      size_t n = 0;
      if (!r.number(n) || n > static_cast<size_t>(r.end - r.at)) {
        r.at = r.end;
        return false;
      }
      r.at += n;
    }
  }
  if (!r.more())
    return false;
  ++r.at; // the `_`
  return true;
}

// A length-prefixed name (and its template arguments) looked up as a type symbol.
FeType *decodeName(Reader &r, FeScope *scope, bool scopeOnly, bool outward, bool isEnum,
                   int depth) {
  size_t n = 0;
  const char *digits = r.at;
  if (!r.number(n))
    return nullptr;
  const size_t left = static_cast<size_t>(r.end - r.at);
  if (n == 0 || n > left) {
    r.at = r.end; // a length past the text: nothing more can be read
    return nullptr;
  }
  const char *start = r.at;
  r.at += n;
  if (!isEnum && r.peek() == 'X') {
    // An instance of a template is named by its whole code, length and arguments included.
    start = digits;
    ++r.at;
    if (!skipTemplateArgs(r, scope, depth))
      return nullptr;
  }
  const std::string name(start, static_cast<size_t>(r.at - start));
  FeSymbol *sym = nullptr;
  FeScope *where = scope;
  if (outward) {
    for (FeScope *s = scope;; s = s->enclosing) {
      if (!s || !s->isClassScope())
        if ((sym = symFindType(name.c_str(), treeOf(s)))) {
          where = s;
          break;
        }
      if (!s)
        break;
    }
  } else {
    if (!scopeOnly)
      where = nullptr;
    sym = symFindType(name.c_str(), treeOf(where));
  }
  if (!sym)
    return nullptr;
  const int kind = symTypeKind(sym);
  if (kind == kFeSymClass)
    return feClassTypeFromSymbol(sym, where);
  if (kind == kFeSymEnum)
    return feEnumTypeFromSymbol(sym, where);
  return nullptr;
}

FeType *decode(Reader &r, FeScope *scope, bool scopeOnly, uint8_t modifier, int depth) {
  if (depth >= kMaxDepth) {
    r.at = r.end;
    return nullptr;
  }
  bool isConst = false, isVolatile = false, isUnaligned = false;
  if (r.peek() == 'C') {
    isConst = true;
    ++r.at;
  }
  if (r.peek() == 'S') {
    modifier = kFeSignedMod;
    ++r.at;
  }
  if (r.peek() == 'U') {
    modifier = kFeUnsignedMod;
    ++r.at;
  }
  if (r.peek() == 'V') {
    isVolatile = true;
    ++r.at;
  }
  if (r.peek() == 'N') {
    isUnaligned = true;
    ++r.at;
  }
  if ((isConst || isVolatile || isUnaligned) && r.peek() != 'F') {
    FeType *base = decode(r, scope, scopeOnly, modifier, depth + 1);
    return base ? FeType::qualifiedVariant(isConst, isVolatile, base, nullptr, isUnaligned)
                : nullptr;
  }
  bool outward = false;
  if (r.peek() == '{') {
    outward = true;
    ++r.at;
  }
  if (!r.more())
    return nullptr;
  const char c = *r.at;
  switch (c) {
  case 'v':
  case 'c':
  case 's':
  case 'i':
  case 'l':
  case 'L':
  case 'f':
  case 'd':
  case 'r':
    ++r.at;
    return feBuiltinType(c, modifier);
  case 'b':
    ++r.at;
    return feBuiltinType('b');
  case 'w':
    ++r.at;
    return feBuiltinType('w');
  case 'E':
    ++r.at;
    return decodeName(r, scope, scopeOnly, outward, true, depth);
  case 'A': {
    ++r.at;
    // No digits: the bound is unknown, as the front end's own encoding writes it.
    const bool known = r.peek() != '_';
    size_t bound = 0;
    if ((known && !r.number(bound)) || r.peek() != '_') {
      r.at = r.end;
      return nullptr;
    }
    ++r.at;
    FeType *element = decode(r, scope, scopeOnly, 0, depth + 1);
    if (!element)
      return nullptr;
    FeArrayType *a = FeType::arrayOf(element);
    if (known)
      a->bound = static_cast<int32_t>(bound);
    return a;
  }
  case 'P':
  case 'O':
  case 'R': {
    ++r.at;
    FeType *base = decode(r, scope, scopeOnly, 0, depth + 1);
    if (!base)
      return nullptr;
    if (c == 'R')
      return FeType::referenceTo(base);
    return FeType::pointerTo(base, nullptr, c == 'O');
  }
  case 'M': {
    ++r.at;
    FeType *cls = decode(r, scope, scopeOnly, 0, depth + 1);
    FeType *member = cls ? decode(r, scope, scopeOnly, 0, depth + 1) : nullptr;
    if (!member || !cls->asClass())
      return nullptr;
    FeMemberPointerType *m = FeType::memberPointerTo(member, nullptr, cls->asClass(), nullptr);
    m->kindWord |= 0x80000;
    return m;
  }
  case 'F': {
    // A function: its parameters' codes ("v" for none, "e" for a variable list), "_" and the
    // return type's code.
    ++r.at;
    std::vector<FeParamEntry> params;
    bool varargs = false;
    if (r.peek() == 'v' && r.at + 1 < r.end && r.at[1] == '_') {
      ++r.at;
    } else {
      while (r.more() && r.peek() != '_') {
        if (r.peek() == 'e') {
          ++r.at;
          varargs = true;
          continue;
        }
        FeType *param = decode(r, scope, scopeOnly, 0, depth + 1);
        if (!param)
          return nullptr;
        params.push_back(FeParamEntry{param, nullptr, nullptr});
      }
    }
    if (r.peek() != '_')
      return nullptr;
    ++r.at;
    FeType *result = decode(r, scope, scopeOnly, 0, depth + 1);
    if (!result)
      return nullptr;
    FeFunctionType *f = feNewFunctionType(result);
    f->params = std::move(params);
    f->varargs = varargs;
    return f;
  }
  case 'Q': {
    ++r.at;
    if (!r.more() || *r.at < '1' || *r.at > '9')
      return nullptr;
    const int count = *r.at++ - '0';
    if (r.peek() == '_')
      ++r.at;
    FeType *t = decodeName(r, scope, false, outward, false, depth);
    for (int i = 1; i < count && t; ++i) {
      FeClassType *outer = t->asClass();
      if (!outer)
        return nullptr;
      const bool isEnum = r.peek() == 'E';
      if (isEnum)
        ++r.at;
      t = decodeName(r, outer, true, false, isEnum, depth);
    }
    return t;
  }
  default:
    if (c >= '1' && c <= '9')
      return decodeName(r, scope, scopeOnly, outward, false, depth);
    ++r.at; // the ellipsis and unknown letters have no type
    return nullptr;
  }
}

} // namespace

FeType *feDecodeType(const char *&cursor, FeScope *scope, bool searchScopeOnly,
                     uint8_t signModifier) {
  if (!cursor)
    return nullptr;
  Reader r{cursor, cursor + std::strlen(cursor)};
  return decode(r, scope, searchScopeOnly, signModifier, 0);
}

std::function<FeType *(const char *encoded)> &feTypeDecoder() {
  static std::function<FeType *(const char *)> decoder;
  return decoder;
}

FeType *feTypeFromEncoding(const char *encoded, FeScope *scope) {
  if (const auto &d = feTypeDecoder())
    return d(encoded);
  const char *cursor = encoded;
  return feDecodeType(cursor, scope, false, 0);
}

namespace {

// Whether CLS is BASE or one of BASE's bases, at any depth.
bool isOrDerivesFrom(const FeClassType *base, const FeClassType *cls) {
  std::vector<const FeClassType *> pending{base};
  std::unordered_set<const FeClassType *> seen;
  while (!pending.empty()) {
    const FeClassType *c = pending.back();
    pending.pop_back();
    if (c == cls)
      return true;
    if (!seen.insert(c).second)
      continue;
    for (const FeBaseEntry &e : c->bases)
      pending.push_back(e.base);
  }
  return false;
}

} // namespace

FeClassType *feClassTypeFromSymbol(FeSymbol *symbol, FeScope *scope) {
  // A base the symbols name but do not hold (its class record missing) is left out.
  if (symbol == nullptr)
    return nullptr;
  FeIdent *ident = identLookup(symName(symbol), -1, true);
  if (FeType *t = boundType(ident, scope))
    return t->asClass();
  const FeClassSummary summary = typeClassInfo(symbol);
  // A structure entry is a struct or, marked so, a union; a class entry a class.
  const uint8_t key = (summary.flags & 1)   ? ((summary.flags & 2) ? 78 : 76)
                      : (summary.flags & 4) ? 68
                                            : 78;
  auto owned = std::make_unique<FeClassType>(ident, key);
  FeClassType *cls = owned.get();
  madeTypes().push_back(std::move(owned));
  cls->symbolSource = scopeClass(symbol);
  if (scope)
    feStoreCounted(cls->enclosing, scope);
  FeBinding *b = feDeclareTypeName(ident, cls, scope);
  if (b && b->decl) {
    b->decl->symbol = symbol;
    b->decl->flags |= kFeDeclDebuggee;
  }
  // The debug information gives its members and layout, unless it only declares the class.
  if (!summary.incomplete)
    cls->markDefined();
  if (summary.size > 0) {
    cls->classFlags |= 0x1;
    cls->kindWord |= 0x80000;
    cls->size_ = summary.size;
    // Declaring them records the constructors and the destructor the class scope binds.
    identLookup("__ct", -1, true)->findOrdinary(cls);
    identLookup("__dt", -1, true)->findOrdinary(cls);
  }
  if (summary.flags & 8)
    cls->classFlags |= 0x8;
  // A file-level class (no scope) is not local.
  if (scope && !scope->isClassScope())
    cls->classFlags |= FeClassType::kLocalClass;
  else if (FeClassType *outer = scope ? scope->classType() : nullptr)
    cls->classFlags |= outer->classFlags & FeClassType::kLocalClass;
  // A base that is the class itself, or derives from it, is left out too: symbols that make a
  // class its own base would make every lookup in it recurse for ever.
  std::vector<FeBaseEntry> bases;
  for (const FeBaseSummary &entry : summary.bases)
    if (FeClassType *base = feClassTypeFromSymbol(entry.base, nullptr))
      if (!isOrDerivesFrom(base, cls))
        bases.push_back(
            FeBaseEntry{base, entry.offset, entry.flags & (1 | FeBaseEntry::kThroughTable)});
  feLayoutBaseList(*cls, bases);
  if (summary.bases.size() > 1)
    cls->classFlags |= 0x40000000;
  // The records give the layout: what copying an object takes is known now.
  if (summary.size > 0)
    cls->deriveCopyProperties();
  return cls;
}

FeEnumType *feEnumTypeFromSymbol(FeSymbol *symbol, FeScope *scope) {
  FeIdent *ident = identLookup(symName(symbol), -1, true);
  if (auto *e = dynamic_cast<FeEnumType *>(boundType(ident, scope)))
    return e;
  const FeEnumSummary summary = typeEnumInfo(symbol);
  auto owned = std::make_unique<FeEnumType>(ident, 'i', true);
  FeEnumType *e = owned.get();
  madeTypes().push_back(std::move(owned));
  if (summary.flags & 2) {
    e->kindWord |= 0x80000;
    e->letter = summary.sizeCode == 1 ? 'c' : summary.sizeCode == 2 ? 's' : 'i';
    e->kindWord &= ~(FeEnumType::kSigned | FeEnumType::kUnsigned);
    e->kindWord |= (summary.flags & 1) ? FeEnumType::kSigned : FeEnumType::kUnsigned;
    e->size_ = summary.sizeCode == 1 ? 1 : summary.sizeCode == 2 ? 2 : 4;
    // The debuggee's own underlying type, not the one C++ would choose from the values: gcc
    // gives an enumeration of no negative value unsigned int.
    if (summary.flags & 4) {
      const uint8_t sign = !(summary.flags & 1) ? kFeUnsignedMod
                           : e->letter == 'c'   ? kFeSignedMod
                                                : 0;
      e->underlying = feBuiltinType(e->letter, sign);
    }
  }
  FeBinding *b = feDeclareTypeName(ident, e, scope);
  if (b && b->decl) {
    b->decl->symbol = symbol;
    b->decl->flags |= kFeDeclDebuggee;
  }
  return e;
}

FeType *feKeepMadeType(std::unique_ptr<FeType> type) {
  madeTypes().push_back(std::move(type));
  return madeTypes().back().get();
}

void feMadeRecordsForget() {
  feMemberPointerRecordsForget();
  feEhRecordsForget();
  feVtableEntryClassForget();
}

void feDebugTypesClear() {
  // Newest first: a nested class holds its enclosing class.
  auto &types = madeTypes();
  feMadeRecordsForget();
  while (!types.empty())
    types.pop_back();
}

} // namespace orx::fe
