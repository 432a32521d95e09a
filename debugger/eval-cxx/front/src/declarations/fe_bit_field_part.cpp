// A bit-field member's part: an integral type other than `long long`, and a width that fits the
// type; what does not is reported and repaired (`int`, width 1) so that one field is declared.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <memory>
#include <string>

namespace orx::fe {

namespace {
constexpr uint32_t kReported = 0x40;
constexpr uint32_t kBitsPerByte = 8;
} // namespace

FeType *FeBitFieldPart::apply(FeType *type, const FeDecl *) {
  auto report = [this](int number, const char *a = nullptr, const char *b = nullptr) {
    feReportAt(number, position, a, b);
    flags |= kReported;
  };
  if (!type) {
    if (!(flags & kReported))
      report(3051);
    type = feBuiltinType('i');
  }
  FeType *plain = type->unqualified();
  auto *builtin = dynamic_cast<FeBuiltinType *>(plain);
  if (!(plain->kindWord & kFeKindIntegralMask) || (builtin && builtin->isLongLong())) {
    const std::string text = type->declText();
    report(3067, feMessageText(3031), text.c_str());
    type = feBuiltinType('i');
  }
  if (FeDeclSpec *spec = request ? request->specifiers : nullptr) {
    // A bit field is an ordinary non-static member.
    const char *field = feMessageText(3031);
    if (spec->storageClass) {
      const std::string k = feKindSpelling(spec->storageClass);
      report(3025, k.c_str(), field);
    } else {
      for (uint32_t bit : {kFeSpecInline, kFeSpecVirtual, kFeSpecFriend, kFeSpecTypedef})
        if (spec->flags & bit) {
          report(3025, feSpecifierSpelling(bit), field);
          break;
        }
    }
    spec->storageClass = 0;
    spec->flags &= ~(kFeSpecInline | kFeSpecVirtual | kFeSpecFriend | kFeSpecTypedef);
  }
  const int64_t limit = static_cast<int64_t>(type->size()) * kBitsPerByte;
  if (width < 0) {
    report(3363);
    width = 1;
  } else if (width > limit) {
    report(3066, std::to_string(limit).c_str());
    width = 1;
  } else if (width == 0 && ident) {
    report(3364);
    width = 1;
  } else if (ident && width > 0 && plain->isEnum()) {
    // The width against the bits the enumerators need.
    const uint16_t least = static_cast<FeEnumType *>(plain)->valueBits();
    const std::string n = std::to_string(least), text = type->declText();
    if (width < least)
      report(3365, n.c_str(), text.c_str());
    else if (width > least && feDeclSwitches().enumFieldWidths)
      report(3366, n.c_str(), text.c_str());
  }
  const bool unnamed = !ident;
  if (unnamed)
    ident = feUniqueIdent();
  if (!request)
    return type;
  return declareMember(type, unnamed);
}

FeType *FeBitFieldPart::declareMember(FeType *type, bool unnamed) {
  FeDeclareRequest &r = *request;
  r.declared = nullptr;
  int tag = 0;
  FeBinding *found = ident->findInScope(r.scope, &tag);
  if (found && !tag && found->kind < 2 && found->decl) {
    feReportAt(3023, position, ident->text);
    feReportWithDeclaredAt(3378, position, found->decl->printName(), found->decl);
    r.declared = found->decl;
    return found->decl->type;
  }
  auto d = std::make_unique<FeBitFieldDecl>(ident, r.scope);
  d->type = type;
  d->flags |= kFeDeclDefined;
  if (unnamed || (flags & kFePartGenerated) || position.line == 0)
    d->flags |= kFeDeclImplicit;
  if (flags & kReported)
    d->flags |= kFeDeclErroneous;
  d->access_ = r.access;
  d->width = static_cast<uint16_t>(width);
  d->position = position;
  FeDecl *made = d.release();
  feEnterDecl(made, r.scope, true, kFeBindDeclared);
  r.declared = made;
  return type;
}

FeIdent *feParamSlotIdent(uint32_t number) {
  const std::string text = "___" + std::to_string(number);
  return identLookup(text.c_str(), static_cast<int32_t>(text.size()), true);
}

} // namespace orx::fe
