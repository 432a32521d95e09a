// The symbol search as the front end's name lookup reaches it: its symbols and scope nodes are
// the evaluator's symbols and scope records.
#include "eval/debug_types.h"
#include "eval/eval_steps.h"
#include "eval/operators.h"
#include "fe/fe_decl.h"
#include "fe/fe_symbol_source.h"
#include "readers/type_records.hpp"

namespace orx::cx {

namespace {

// Both sides of these four conversions name the same object, so a pointer is merely relabelled:
// null stays null, nothing is copied and no ownership moves.
CxSymbol *cx(fe::FeSymbol *symbol) { return reinterpret_cast<CxSymbol *>(symbol); }
fe::FeSymbol *fe(CxSymbol *symbol) { return reinterpret_cast<fe::FeSymbol *>(symbol); }
EvalScope *cx(fe::FeSymbolNode *node) { return reinterpret_cast<EvalScope *>(node); }
fe::FeSymbolNode *fe(EvalScope *scope) { return reinterpret_cast<fe::FeSymbolNode *>(scope); }

// A primitive id gives null without a lookup, so callers read null as "no record to inspect"
// rather than as a failure.
const void *resolvedEntry(const CxSymbol &symbol) {
  if (isPrimitive(symbol.typeId))
    return nullptr;
  // The lookup may set the evaluation error. Restoring it keeps a question about a type from
  // changing the outcome of the expression being evaluated.
  const uint32_t saved = evalError();
  const void *entry = resolveTypeEntry(currentScopeContext(), symbol.typeId);
  evalError() = saved;
  return entry;
}

fe::FeClassSummary classSummary(fe::FeSymbol *symbol) {
  fe::FeClassSummary summary;
  CxSymbol *s = cx(symbol);
  if (symIsNamespace(s)) {
    summary.flags = 4;
    return summary;
  }
  // Class details are asked for only when the symbol's scope carries a class type id; any other
  // symbol that is not a namespace gets the default summary.
  CxClassInfo *info = s != nullptr && s->scope != nullptr && isSet(s->scope->classTypeId)
                          ? typeClassInfo(s->scope)
                          : nullptr;
  if (info == nullptr)
    return summary;
  summary.size = info->size;
  summary.flags = info->flags;
  summary.incomplete = info->incomplete;
  for (const CxBaseClass &b : info->bases) {
    // The base is named by the type symbol of its class, found from its own scope outwards.
    const char *name = b.scope != nullptr ? scopeClassName(b.scope) : nullptr;
    // The search starts in the scope that contains the base, or at file scope when it has no
    // container. A null base scope leaves the name null, which also guards the read of its type id
    // below.
    EvalScope *from =
        b.scope != nullptr && b.scope->container != nullptr ? b.scope->container : scopeFilescope();
    CxSymbol *base = name != nullptr && from != nullptr
                         ? symFindTypeInScopes(name, from, b.scope->classTypeId)
                         : nullptr;
    // A base whose symbol is not found is still added, with a null symbol, so the summary keeps
    // the count and order of the class's base list.
    summary.bases.push_back(fe::FeBaseSummary{fe(base), b.offset, b.isVirtual});
  }
  return summary;
}

} // namespace

CxSymbol *symbolForDecl(const fe::FeDecl &decl) { return cx(decl.symbol); }

void installSymbolServices() {
  fe::FeSymbolServices &s = fe::feSymbolServices();
  s.findVar = [](const char *spelling, fe::FeSymbolNode *node) {
    return fe(symFindVar(spelling, cx(node)));
  };
  s.findType = [](const char *spelling, fe::FeSymbolNode *node) {
    return fe(symFindType(spelling, cx(node)));
  };
  // This pointer and the one from the type service point into the symbol's own strings, so they
  // are good only while that symbol lives unchanged.
  s.name = [](fe::FeSymbol *symbol) { return symbol ? cx(symbol)->name.c_str() : nullptr; };
  s.type = [](fe::FeSymbol *symbol) { return symbol ? cx(symbol)->typeText.c_str() : nullptr; };
  s.memberLocation = [](fe::FeSymbol *symbol, fe::FeSymbolNode *) {
    fe::FeMemberLocation where;
    // Without symbol info the location keeps its default offset and flags; the bit-field part
    // below is filled independently of it.
    if (CxSymbolInfo *info = symInfo(cx(symbol))) {
      where.offset = info->offset;
      where.flags = info->flags;
    }
    // A bit field's width and place come from its bit-string entry.
    if (CxSymbol *c = cx(symbol); c != nullptr && !isPrimitive(c->typeId)) {
      const void *entry = resolvedEntry(*c);
      if (entry != nullptr && entryKind(entry) == type_bit_field) {
        const auto *bits = static_cast<const Bit_Field_Type *>(entry);
        where.bitWidth = static_cast<int32_t>(bits->bit_length.value);
        where.bitOffset = bits->bit_offset;
        where.bitUnsigned = (bits->flags & 8) != 0;
      }
    }
    return where;
  };
  s.typeKind = [](fe::FeSymbol *symbol) {
    CxSymbol *c = cx(symbol);
    // Namespaces are answered before any type is resolved and count as classes, matching the
    // summary that classSummary builds for them.
    if (symIsNamespace(c))
      return static_cast<int>(fe::kFeSymClass);
    const void *entry = c != nullptr ? resolvedEntry(*c) : nullptr;
    if (entry == nullptr)
      return static_cast<int>(fe::kFeSymOther);
    const uint32_t kind = entryKind(entry);
    if (kind == type_class_type || kind == type_structure)
      return static_cast<int>(fe::kFeSymClass);
    return static_cast<int>(kind == type_enumeration ? fe::kFeSymEnum : fe::kFeSymOther);
  };
  s.classInfo = classSummary;
  s.enumInfo = [](fe::FeSymbol *symbol) {
    fe::FeEnumSummary summary;
    if (CxEnumInfo *info = typeEnumInfo(cx(symbol))) {
      summary.sizeCode = static_cast<int16_t>(info->size);
      summary.flags = info->flags;
    }
    return summary;
  };
  s.classScope = [](fe::FeSymbol *symbol) { return symbol ? fe(cx(symbol)->scope) : nullptr; };
}

} // namespace orx::cx
