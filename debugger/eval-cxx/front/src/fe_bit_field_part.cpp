// A bit-field member's part: an integral type other than `long long`, and a width that fits the
// type; what does not is reported and repaired (`int`, width 1) so that one field is declared.
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_type.h"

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
  }
  if (!ident)
    ident = feUniqueIdent();
  return type;
}

FeIdent *feParamSlotIdent(uint32_t number) {
  const std::string text = "___" + std::to_string(number);
  return identLookup(text.c_str(), static_cast<int32_t>(text.size()), true);
}

} // namespace orx::fe
