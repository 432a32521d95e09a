// Type codes and encoded external names.
#include "fe/fe_check.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

void appendNumber(FeStrBuf &b, uint64_t v) {
  char digits[24];
  char *cursor = digits;
  feFormatNumber(cursor, v);
  b.append(digits);
}

// A name that starts with a digit goes in without a length, because an encoded instance name
// begins with its own. "Foo" gives "3Foo"; a null or empty name gives "0".
void appendLengthAndName(FeStrBuf &b, const char *name) {
  if (!name)
    name = "";
  if (!(name[0] >= '0' && name[0] <= '9'))
    appendNumber(b, std::char_traits<char>::length(name));
  b.append(name);
}

void code(FeStrBuf &b, FeType *t, int form);

// The levels of a class or enumeration: its enclosing classes outermost first, then itself.
void nestedCode(FeStrBuf &b, FeScope *enclosing, const char *ownName, bool isEnum, bool local,
                int form) {
  std::vector<FeClassType *> levels;
  // The walk ends at the first scope that is not a class, so for a local class nothing outside its
  // block is written.
  for (FeScope *s = enclosing; s && s->isClassScope(); s = s->enclosing) {
    FeClassType *c = s->classType();
    if (!c || c->classKey == 104) // a class template pattern ends the walk
      break;
    levels.insert(levels.begin(), c);
  }
  // The count starts at 1 for the type itself, and classes with flag 0x8 are left out of it in
  // both forms. Class B inside class A gives "Q2_1A1B"; a class B with no enclosing class is plain
  // "1B".
  unsigned counted = 1;
  for (FeClassType *c : levels)
    if (!(c->classFlags & 0x8))
      ++counted;
  if (counted > 1) {
    b.append("Q");
    appendNumber(b, counted);
    b.append("_");
  }
  for (FeClassType *c : levels) {
    // Form 1 does write the names of the flagged classes, although the count above leaves them
    // out.
    if (form == 0 && (c->classFlags & 0x8))
      continue;
    appendLengthAndName(b, c->name ? c->name->text : "");
  }
  if (form == 1 && local)
    b.append("{");
  if (form == 1 && isEnum)
    b.append("E");
  appendLengthAndName(b, ownName);
}

// The function's qualifiers and "F" (folded: "x", "zv", "zn" and "f").
void functionHead(FeStrBuf &b, const FeFunctionType &f, bool folded) {
  // The qualifiers stand before the function letter: const volatile gives "CVF", folded "xzvf".
  if (f.qualifiers & kFeQualConst)
    b.append(folded ? "x" : "C");
  if (f.qualifiers & kFeQualVolatile)
    b.append(folded ? "zv" : "V");
  if (f.qualifiers & kFeQualUnaligned)
    b.append(folded ? "zn" : "N");
  b.append(folded ? "f" : "F");
}

// The parameter codes, "v" for none, "e" for a variable argument list.
void functionParams(FeStrBuf &b, FeFunctionType &f, bool folded) {
  if (f.params.empty()) {
    b.append(f.varargs ? "e" : "v");
    return;
  }
  if (folded)
    feEncodeParamsFolded(b, f);
  else
    feEncodeParams(b, f);
  if (f.varargs)
    b.append("e");
}

void functionPart(FeStrBuf &b, FeFunctionType &f) {
  functionHead(b, f, false);
  functionParams(b, f, false);
}

// Component types go through encodedName, so each is encoded once per form and then read from its
// cache. A null type, or a kind not tested here, adds nothing.
void code(FeStrBuf &b, FeType *t, int form) {
  if (!t)
    return;
  if (auto *bt = dynamic_cast<FeBuiltinType *>(t)) {
    if (bt->modifier() == kFeSignedMod)
      b.append("S");
    else if (bt->modifier() == kFeUnsignedMod)
      b.append("U");
    b.appendChar(bt->letter());
  } else if (auto *q = dynamic_cast<FeQualifiedType *>(t)) {
    if (q->qualifiers() & kFeKindConst)
      b.append("C");
    if (q->qualifiers() & kFeKindVolatile)
      b.append("V");
    if (q->qualifiers() & kFeKindUnaligned)
      b.append("N");
    b.append(q->base->encodedName(form));
  } else if (auto *p = dynamic_cast<FePointerType *>(t)) {
    b.append(p->kindWord & kFeKindSeg16 ? "OP" : "P");
    b.append(p->base->encodedName(form));
  } else if (auto *r = dynamic_cast<FeReferenceType *>(t)) {
    b.append("R");
    b.append(r->base->encodedName(form));
  } else if (auto *a = dynamic_cast<FeArrayType *>(t)) {
    b.append("A");
    // A negative bound stands for an unknown one and gives "A_"; a bound of 3 gives "A3_".
    if (a->bound >= 0)
      appendNumber(b, static_cast<uint64_t>(a->bound));
    b.append("_");
    b.append(a->base->encodedName(form));
  } else if (auto *m = dynamic_cast<FeMemberPointerType *>(t)) {
    b.append("M");
    if (feIsTemplateInstance(*m->cls))
      b.append(m->cls->name->text);
    else
      appendLengthAndName(b, m->cls->name ? m->cls->name->text : "");
    b.append(m->base->encodedName(form));
  } else if (auto *f = dynamic_cast<FeFunctionType *>(t)) {
    // Parameters are encoded in form 0 whatever form was asked for; the requested form reaches the
    // result type alone.
    functionPart(b, *f);
    b.append("_");
    if (f->result)
      b.append(f->result->encodedName(form));
  } else if (auto *c = t->asClass(); c && t->isClass()) {
    nestedCode(b, c->enclosing, c->name ? c->name->text : "", false,
               c->enclosing && !c->enclosing->isClassScope(), form);
  } else if (auto *e = dynamic_cast<FeEnumType *>(t)) {
    nestedCode(b, e->enclosingScope(), e->name ? e->name->text : "", true, false, form);
  }
}

// The buffer ends with the caller, so the text handed out is that of the looked-up entry, which
// callers may keep.
const char *intern(const FeStrBuf &b) {
  return feTextLookup(b.text(), static_cast<int32_t>(b.length()), true)->text;
}

bool sameType(FeType *a, FeType *b) { return a == b || (a && b && feConversionRank(a, b) == 18); }

// Each run of equal neighbours is written as the type's code once, then as repeat marks that point
// to the first position with that type. A type seen before the run gets repeat marks alone.
void encodeParams(FeStrBuf &b, FeFunctionType &f, bool folded) {
  const std::vector<FeParamEntry> &ps = f.params;
  const char *repeatMany = folded ? "n" : "N";
  const char *repeatOne = folded ? "t" : "T";
  size_t i = 0;
  while (i < ps.size()) {
    if (!ps[i].type) {
      // A parameter without a type writes nothing but still takes up a position, so later back
      // references count it.
      ++i;
      continue;
    }
    const size_t p = i + 1; // positions count from 1
    size_t run = 1;
    while (i + run < ps.size() && ps[i + run].type && sameType(ps[i + run].type, ps[i].type))
      ++run;
    size_t n = run;
    size_t k = 0;
    // k is the first earlier position of the same type, counted from 1; 0 means that the type is
    // new here.
    for (size_t j = 0; j < i; ++j)
      if (ps[j].type && sameType(ps[j].type, ps[i].type)) {
        k = j + 1;
        break;
      }
    const char *typeCode = ps[i].type->encodedName(0);
    if (!k) {
      b.append(typeCode);
      k = p;
      --n;
    }
    // A repeat count is one digit, so long runs are split. Twelve equal parameters at the start
    // give the code, then "N91" for nine more and "N21" for the last two.
    while (n > 9) {
      b.append(folded ? "n9" : "N9");
      appendNumber(b, k);
      // A position of more than one digit needs an end mark, or the digits of what follows would
      // run into it: position 12 gives "T12_".
      if (k > 9)
        b.append("_");
      n -= 9;
    }
    if (n >= 2) {
      b.append(repeatMany);
      appendNumber(b, n);
      appendNumber(b, k);
      if (k > 9)
        b.append("_");
    } else if (n == 1) {
      // A folded code of one or two characters is repeated as it stands, since "t1" would be no
      // shorter.
      if (folded && std::char_traits<char>::length(typeCode) < 3) {
        b.append(typeCode);
      } else {
        b.append(repeatOne);
        appendNumber(b, k);
        if (k > 9)
          b.append("_");
      }
    }
    i += run;
  }
}

// The number of a local class within the compilation.
unsigned localClassNumber(const FeClassType *cls) {
  static std::map<const FeClassType *, unsigned> numbers;
  // emplace leaves an existing entry alone, so a class keeps its number when asked again. The
  // first class gets 1.
  auto [it, added] = numbers.emplace(cls, static_cast<unsigned>(numbers.size() + 1));
  return it->second;
}

} // namespace

// The result is cached per form, so the type must be complete before the first call: later changes
// to its parameters or qualifiers do not reach a cached name.
const char *FeType::encodedName(int form) {
  form = form ? 1 : 0;
  if (!encodedForms[form]) {
    FeStrBuf b;
    code(b, this, form);
    encodedForms[form] = intern(b);
  }
  return encodedForms[form];
}

void feEncodeParams(FeStrBuf &buffer, FeFunctionType &function) {
  encodeParams(buffer, function, false);
}

void feEncodeParamsFolded(FeStrBuf &buffer, FeFunctionType &function) {
  encodeParams(buffer, function, true);
}

// The parts follow in a fixed order: name, class, function head, linkage, result, template number,
// parameters. A member f of class A without parameters gives "f__1AFv", a free f gives "f__Fv".
const char *feEncodeName(const char *name, FeClassType *cls, FeFunctionType *function,
                         FeType *result, int templateNumber) {
  FeStrBuf b;
  b.append(name ? name : "");
  b.append("__");
  if (cls) {
    if (cls->classFlags & 0x4 && cls->enclosing && !cls->enclosing->isClassScope()) {
      char hex[24];
      std::snprintf(hex, sizeof hex, "L%x_", localClassNumber(cls));
      b.append(hex);
    }
    // An instance's name already holds its arguments; its enclosing classes are not written.
    b.append(feIsTemplateInstance(*cls) ? cls->name->text : cls->encodedName(0));
  }
  if (function) {
    functionHead(b, *function, false);
    constexpr uint32_t kLinkageInName = 0x8;
    if (function->linkage > 1 &&
        ((function->functionFlags & kLinkageInName) || feLinkageInNames())) {
      b.append("__l");
      appendNumber(b, function->linkage);
      b.append("_");
    }
    if (result) {
      b.append("__r");
      b.append(result->encodedName(0));
    }
    if (templateNumber) {
      // The sign is kept by a leading zero: 5 gives "__t05_" and -5 gives "__t5_", while 0 writes
      // no part at all.
      b.append("__t");
      if (templateNumber > 0)
        b.append("0");
      appendNumber(b, static_cast<uint64_t>(templateNumber < 0 ? -templateNumber : templateNumber));
      b.append("_");
    }
    functionParams(b, *function, false);
  }
  return intern(b);
}

const char *feEncodeNameFolded(const char *name, FeFunctionType *function) {
  FeStrBuf b;
  if (name && name[0] == '_')
    b.append("qvd__");
  b.append(name ? name : "");
  // This must run before the function part is added, so that the prefix and the name are converted
  // but the type codes are not.
  b.caseEncode();
  if (function) {
    b.append("__");
    functionHead(b, *function, true);
    functionParams(b, *function, true);
  }
  return intern(b);
}

} // namespace orx::fe
