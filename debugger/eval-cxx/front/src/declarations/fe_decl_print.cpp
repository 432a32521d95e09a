// Printable names and type texts of declarations.
#include "fe/fe_arena.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <cstring>
#include <string>

namespace orx::fe {
namespace {

// A file-level name needs "::" where another scope binds the same identifier.
bool boundElsewhere(const FeIdent &ident) {
  // A binding with a null scope is at file level, so only bindings that have a scope count as
  // other uses of the identifier.
  for (const FeNameBinding *b = ident.ordinaryBindings; b; b = b->nextOnIdent)
    if (b->scope())
      return true;
  return false;
}

} // namespace

const char *FeDecl::printName(bool params, FeScope *context) const {
  FeStrBuf b;
  FeScope *own = scope();
  // No prefix is added when the name is printed in its own scope. A null context stands for file
  // level.
  if (context != own) {
    if (!own) {
      if (ident && boundElsewhere(*ident))
        b.append("::");
    } else if (own->isClassScope() && !(ident && std::strcmp(ident->text, "__ct") == 0)) {
      // A constructor's printable name is qualified already.
      feScopePrefix(b, own);
    }
  }
  // A declaration without an identifier prints as "?", so the result is never empty.
  if (!ident)
    b.append("?");
  else
    b.append(ident->reserved() ? FeType::fullName(ident->text, this, context) : ident->text);
  if (params && type)
    if (const auto *function = dynamic_cast<const FeFunctionType *>(type))
      b.append(feParamListText(*function, nullptr, context));
  // A negative width means there is no bit-field. Zero is a real width, and an unnamed one prints
  // as "?:0".
  if (const int32_t width = bitWidth(); width >= 0) {
    b.appendChar(':');
    b.append(std::to_string(width).c_str());
  }
  const std::string_view text = b.view();
  // The text moves into the name arena because b ends with this call. The extra byte holds the
  // terminating zero, which the view does not count.
  auto *out = static_cast<char *>(feNameArena().alloc(text.size() + 1));
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return out;
}

const char *FeDecl::declText(const char *name, FeScope *context) const {
  return type ? type->declText(name, context) : "?";
}

} // namespace orx::fe
