// Printing types as declarators.
#include "fe/fe_type_print.h"

#include "fe/fe_decl_spec.h"

#include "fe/fe_arena.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include <cstring>
#include <string>

namespace orx::fe {
namespace {

// Copies by length, since the spelling comes as a string_view, which need not end in a null.
void appendSpelling(FeStrBuf &b, int kind) {
  const std::string_view s = tokenSpellingOf(kind);
  b.appendBytes(s.data(), s.size());
}

// Puts a blank before the word unless the buffer is empty or already ends in a blank or an opening
// parenthesis: "int*" and "const" give "int* const", while a buffer ending in "(" gets the word
// right after it.
void appendWord(FeStrBuf &b, const char *word) {
  if (!b.empty() && b.back() != ' ' && b.back() != '(')
    b.appendChar(' ');
  b.append(word);
}

// The parenthesis rule of pointers, references and member pointers: a marker blank in the suffix
// becomes ")" (with "(" in the prefix) when the base, a function or an array, put something right
// of the name.
template <class Step>
void withParentheses(FeType &base, const FeDecl *baseTypedef, FeStrBuf &prefix, FeStrBuf &suffix,
                     FeScope *context, Step step) {
  // Text that an outer declarator has already put in the suffix lies before marker and stays as it
  // is. What the base adds lies after the blank, so a length above marker + 1 means that the base
  // wrote something right of the name.
  const uint32_t marker = suffix.length();
  suffix.appendChar(' ');
  fePrintBase(base, baseTypedef, prefix, suffix, context);
  // Only a function or array base binds tighter than the operator; a pointer to a pointer to a
  // function needs one pair of parentheses, not two.
  const FeTypeForm baseForm = base.unqualified()->form();
  const bool binds = baseForm == FeTypeForm::Function || baseForm == FeTypeForm::Array;
  // For a pointer to a pointer to a function, the inner call has already left "int(*" and
  // ")(char)". The outer one drops its blank and the step adds a star, which gives
  // "int(**)(char)".
  if (suffix.length() > marker + 1 && !binds) {
    std::string rest(suffix.view().substr(marker + 1));
    suffix.truncate(marker);
    suffix.appendBytes(rest.data(), rest.size());
  } else if (suffix.length() > marker + 1) {
    // For a pointer to an array of three int the base leaves "int" and " [3]". These become "int("
    // and ")[3]", and the step then completes the prefix to "int(*".
    prefix.appendChar('(');
    // The tail is copied out first because truncate cuts it off in the buffer that the view looks
    // into.
    std::string rest(suffix.view().substr(marker + 1));
    suffix.truncate(marker);
    suffix.appendChar(')');
    suffix.appendBytes(rest.data(), rest.size());
  } else {
    suffix.truncate(marker);
  }
  // The step runs last, so that the operator lands right of the base's text and inside any
  // parenthesis just opened.
  step();
}

// The printers build their text in local buffers, so a text that is returned needs a copy that
// outlives them. The extra byte carries the terminating null.
const char *inNameArena(const std::string &text) {
  auto *out = static_cast<char *>(feNameArena().alloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// "(" the parameters ")" and the qualifiers of a function.
template <class Param>
void appendParamList(FeStrBuf &b, size_t count, Param param, bool varargs, uint8_t qualifiers,
                     FeScope *context) {
  b.appendChar('(');
  for (size_t i = 0; i < count; ++i) {
    if (i)
      b.appendChar(',');
    // A typedef name wins over the type unless expansion is on. An entry with neither prints
    // nothing but keeps its comma.
    const FeParamEntry p = param(i);
    if (p.typedefName && !fePrintSwitches().expand)
      b.append(p.typedefName->printName(false, context));
    else if (p.type)
      b.append(p.type->declText(nullptr, context));
    if (p.defaultText && fePrintSwitches().defaultArgs) {
      b.append(" = ");
      b.append(p.defaultText);
    }
  }
  // An int and a char followed by varargs print as "(int,char,...)"; without parameters the dots
  // stand alone, as "(...)".
  if (varargs)
    b.append(count ? ",..." : "...");
  b.appendChar(')');
  // Each word brings its own leading blank, and the order is fixed whatever order the bits were
  // set in: ") const volatile".
  for (const auto &[bit, word] :
       {std::pair{kFeQualConst, " const"}, std::pair{kFeQualVolatile, " volatile"},
        std::pair{kFeQualUnaligned, " __unaligned"}})
    if (qualifiers & bit)
      b.append(word);
}

} // namespace

// One set shared by all printing and built at the first call. Callers get a reference to the live
// object, which is how the setters below change it.
FePrintSwitches &fePrintSwitches() {
  static FePrintSwitches s;
  return s;
}
void feSetExpandSwitch(bool on) { fePrintSwitches().expand = on; }
void feSetLinkageTextSwitch(bool on) { fePrintSwitches().linkageText = on; }
void feSetDefaultArgSwitch(bool on) { fePrintSwitches().defaultArgs = on; }

// A declarator is built in two halves, the text left of the name in prefix and the text right of
// it in suffix. A typedef name goes to the prefix and leaves the suffix alone, so a pointer to a
// function type known as Fn prints as "Fn*", with no parentheses, because withParentheses finds
// nothing right of the name.
void fePrintBase(FeType &base, const FeDecl *typedefName, FeStrBuf &prefix, FeStrBuf &suffix,
                 FeScope *context) {
  if (typedefName && !fePrintSwitches().expand) {
    prefix.append(typedefName->printName(false, context));
    return;
  }
  base.printParts(prefix, suffix, context);
}

void FeFunctionType::printParts(FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) {
  // The function's own list must come before the result's text. For a function taking char whose
  // result prints through fePrintPointer as a pointer to a void function of int, the suffix grows
  // from "(char)" to "(char))(int)" and the prefix becomes "void(*", so a name f reads
  // "void(*f(char))(int)".
  suffix.append(feParamListText(*this, nullptr, context));
  if (result)
    fePrintBase(*result, resultTypedef, prefix, suffix, context);
}

// The leading text, which may be null, stands directly before the parenthesis with no blank added.
// The result lies in the name arena, so the caller does not free it.
const char *feParamListText(const FeFunctionType &type, const char *leading, FeScope *context) {
  FeStrBuf b;
  if (leading)
    b.append(leading);
  appendParamList(
      b, type.params.size(), [&](size_t i) { return type.params[i]; }, type.varargs,
      type.qualifiers, context);
  return inNameArena(std::string(b.view()));
}

// The fallback for a type that does not override printParts: a placeholder text left of the name
// and nothing right of it.
void FeType::printParts(FeStrBuf &prefix, FeStrBuf &, FeScope *) { fePrintPlaceholder(prefix); }

void FeClassType::printParts(FeStrBuf &prefix, FeStrBuf &, FeScope *) {
  fePrintClass(*this, prefix);
}

void FeEnumType::printParts(FeStrBuf &prefix, FeStrBuf &, FeScope *) { fePrintEnum(*this, prefix); }

// Joins prefix, name and suffix: "int(*", "fp" and ")(char)" give "int(*fp)(char)". A null or
// empty name gives the type alone, "int(*)(char)".
const char *FeType::declText(const char *name, FeScope *context) {
  const bool named = name && *name;
  // The text can depend on the scope it is printed for and on expansion, so the cache serves just
  // the type's own scope with expansion off.
  const bool ownContext = context == enclosingScope() && !fePrintSwitches().expand;
  if (!named && ownContext && cachedText)
    return cachedText;
  FeStrBuf prefix, suffix;
  printParts(prefix, suffix, context);
  std::string text(prefix.view());
  if (name && *name) {
    // A name needs a blank after a word but not after an operator or a parenthesis: "int x", but
    // "int*p" and "int(*fp".
    if (!text.empty() && text.back() != ' ' && text.back() != '(' && text.back() != '*' &&
        text.back() != '&')
      text += ' ';
    text += name;
  }
  text.append(suffix.view());
  const char *out = inNameArena(text);
  // Stored under the same condition as the lookup above, so a text with a name in it or an
  // expanded one never reaches the cache.
  if (!named && ownContext)
    cachedText = out;
  return out;
}

void feQualifierText(FeStrBuf &b, uint8_t q) {
  if (q & kFeQualConst)
    appendWord(b, "const");
  if (q & kFeQualVolatile)
    appendWord(b, "volatile");
  if (q & kFeQualUnaligned)
    appendWord(b, "__unaligned");
}

// The marker word follows the star without a blank, as in "char*_Seg16". The star itself is
// written after the base, by the step.
void fePrintPointer(FeType &base, FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context, bool seg16,
                    const FeDecl *baseTypedef) {
  withParentheses(base, baseTypedef, prefix, suffix, context, [&] {
    prefix.appendChar('*');
    if (seg16)
      prefix.append("_Seg16");
  });
}

void fePrintReference(FeType &base, FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context,
                      const FeDecl *baseTypedef) {
  withParentheses(base, baseTypedef, prefix, suffix, context, [&] { prefix.appendChar('&'); });
}

void fePrintMemberPointer(FeType &base, const FeClassType &cls, FeStrBuf &prefix, FeStrBuf &suffix,
                          FeScope *context, const FeDecl *baseTypedef) {
  withParentheses(base, baseTypedef, prefix, suffix, context, [&] {
    // The blank keeps the base apart from the class name, as in "int S::*". After an opening
    // parenthesis none is needed: "int(S::*)(char)".
    if (!prefix.empty() && prefix.back() != '(')
      prefix.appendChar(' ');
    fePrintClass(cls, prefix);
    prefix.append("::*");
  });
}

// The bound is written before the element is printed, so the outer dimension comes first: two
// arrays of three int give "[2]" and then "[3]". A negative bound prints as "[]", while zero
// prints as "[0]".
void fePrintArray(FeType &element, int64_t bound, FeStrBuf &prefix, FeStrBuf &suffix,
                  FeScope *context, const FeDecl *elementTypedef) {
  suffix.appendChar('[');
  if (bound >= 0)
    suffix.append(std::to_string(bound).c_str());
  suffix.appendChar(']');
  fePrintBase(element, elementTypedef, prefix, suffix, context);
}

// Takes bare types instead of parameter entries, so no typedef names or default arguments appear
// in the list, and the result prints by its structure too.
void fePrintFunction(FeType &result, const std::vector<FeType *> &params, bool varargs,
                     uint8_t qualifiers, FeStrBuf &prefix, FeStrBuf &suffix, FeScope *context) {
  appendParamList(
      suffix, params.size(), [&](size_t i) { return FeParamEntry{params[i]}; }, varargs, qualifiers,
      context);
  result.printParts(prefix, suffix, context);
}

// Qualifiers go where a declaration would have them. A const pointer prints as "int* const", with
// the word after the star, while a const int prints as "const int". A base shown by its typedef
// name takes them on the left as well, even if the name stands for a pointer.
void fePrintQualified(FeType &base, uint8_t qualifiers, FeStrBuf &prefix, FeStrBuf &suffix,
                      FeScope *context, const FeDecl *baseTypedef) {
  const FeTypeForm f = base.form();
  const bool typedefShown = baseTypedef && !fePrintSwitches().expand;
  const bool after = !base.isVoidOrArithmetic() && f != FeTypeForm::Class &&
                     f != FeTypeForm::Enum && f != FeTypeForm::Builtin && !typedefShown;
  if (after) {
    base.printParts(prefix, suffix, context);
    // Pointer-like types end in the prefix, so their qualifiers belong there. The other forms that
    // get here take them after the suffix, as a function does: "(char) const".
    const bool pointerLike =
        f == FeTypeForm::Pointer || f == FeTypeForm::Reference || f == FeTypeForm::MemberPointer;
    feQualifierText(pointerLike ? prefix : suffix, qualifiers);
    return;
  }
  feQualifierText(prefix, qualifiers);
  prefix.appendChar(' ');
  fePrintBase(base, baseTypedef, prefix, suffix, context);
}

// The modifier is a token kind spelled before the type, and zero means there is none. An unknown
// letter adds nothing after it.
void fePrintBuiltin(char letter, uint8_t modifier, FeStrBuf &prefix) {
  if (modifier) {
    appendSpelling(prefix, modifier);
    prefix.appendChar(' ');
  }
  switch (letter) {
  case 'A':
    prefix.append(feMessageText(3035));
    break;
  case 'b':
    prefix.append("bool");
    break;
  case 'L':
    appendSpelling(prefix, 59);
    break;
  case 'c':
    appendSpelling(prefix, 54);
    break;
  case 'f':
    appendSpelling(prefix, 56);
    break;
  case 'i':
    appendSpelling(prefix, 57);
    break;
  case 'l':
    appendSpelling(prefix, 58);
    break;
  // Needs two words: the spelling that 'l' uses alone, followed by the one that 'd' uses alone.
  case 'r':
    appendSpelling(prefix, 58);
    prefix.appendChar(' ');
    appendSpelling(prefix, 55);
    break;
  case 'd':
    appendSpelling(prefix, 55);
    break;
  case 's':
    appendSpelling(prefix, 60);
    break;
  case 't':
    appendSpelling(prefix, 62);
    break;
  case 'v':
    appendSpelling(prefix, 65);
    break;
  case 'w':
    appendSpelling(prefix, 61);
    break;
  default:
    break;
  }
}

// Tries the names in order of preference: the object-model name if that switch is on, the naming
// typedef, the class's own name and at last the class key with "{...}". A missing name at one
// stage falls through to the next.
void fePrintClass(const FeClassType &cls, FeStrBuf &prefix) {
  if (fePrintSwitches().tovNames)
    if (const FeTovClassData *tov = feTovClassData(cls))
      if (const char *name = feTovClassName(*tov)) {
        prefix.append(name);
        return;
      }
  if (cls.namingTypedef && cls.namingTypedef->ident && !fePrintSwitches().expand) {
    prefix.append(cls.namingTypedef->ident->text);
    return;
  }
  if (cls.name && cls.name->length) {
    if (cls.enclosing && cls.enclosing->isClassScope())
      feScopePrefix(prefix, cls.enclosing); // a nested class prints qualified
    if (const char *instance = feTemplateInstanceText(cls.name->text, cls.enclosing))
      prefix.append(instance); // an instance prints with its template arguments
    else
      prefix.append(FeType::fullName(cls.name->text));
    return;
  }
  appendSpelling(prefix, cls.classKey);
  prefix.append(" {...}");
}

void fePrintTemplateInstance(const char *templateName, const std::vector<FeType *> &args,
                             FeStrBuf &prefix, FeScope *context) {
  prefix.append(templateName);
  prefix.appendChar('<');
  for (size_t i = 0; i < args.size(); ++i) {
    if (i)
      prefix.appendChar(',');
    prefix.append(args[i] ? args[i]->declText(nullptr, context) : "???");
  }
  if (prefix.back() == '>')
    prefix.appendChar(' ');
  prefix.appendChar('>');
}

// Unlike a class, an enum prints without the class around it.
void fePrintEnum(const FeEnumType &type, FeStrBuf &prefix) {
  if (type.name && type.name->length) {
    prefix.append(type.name->text);
    return;
  }
  appendSpelling(prefix, 70);
  prefix.append(" {...}");
}

void fePrintPlaceholder(FeStrBuf &prefix) { prefix.append(feMessageText(3044)); }

} // namespace orx::fe
