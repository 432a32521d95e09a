// Release orders: the directive written for the classes the `tovro` option names, and the check
// of the items of a class's release order.
#include "tov/tov_release_order.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_message_text.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"
#include "tov_attribute_accessors.h"
#include "tov_class_entries.h"
#include "tov_class_record.h"
#include "tov_method_record.h"

#include <string>
#include <string_view>

namespace orx::fe {

namespace {

constexpr uint32_t kNoCheckKinds = 0x1000000 | 0x2000000 | 0x20000000;

bool introducedBy(const FeTovClassData &record, const FeDecl *d) {
  const TovMethodRecord *m = tovMethodRecordOf(d);
  return m && m->introducingClass == &record && m->owningClass == &record;
}

const char *textOf(FeType *t) {
  const char *s = t ? t->declText() : nullptr;
  return s ? s : "";
}

// What a qualified name ("A::B") names, from the file level inward: a tag, else (for the last
// part) an ordinary name, which is then reported as no class.
FeBinding *findQualifiedTag(std::string_view name) {
  FeScope *scope = nullptr;
  FeBinding *found = nullptr;
  while (true) {
    const size_t sep = name.find("::");
    const std::string part(name.substr(0, sep));
    FeIdent *ident = part.empty() ? nullptr : identLookup(part.c_str(), -1, true);
    found = ident ? ident->findTag(scope) : nullptr;
    if (!found && ident && sep == std::string_view::npos)
      found = ident->findOrdinary(scope);
    if (!found || sep == std::string_view::npos)
      return found;
    FeType *t = found->decl ? found->decl->type : nullptr;
    if (!t || t->form() != FeTypeForm::Class)
      return nullptr;
    scope = static_cast<FeClassType *>(t);
    name.remove_prefix(sep + 2);
  }
}

bool errorsReported() {
  const FeMessageCounts &c = feMessageCounts();
  return c.byClass[2] + c.byClass[3] + c.byClass[4] != 0;
}

} // namespace

void tovRequestReleaseOrder(TovState &state, const char *name) {
  state.releaseOrderRequests.emplace_back(name ? name : "");
}

void tovWriteReleaseOrders(TovState &state, std::FILE *out) {
  if (!state.marker || errorsReported())
    return;
  for (const std::string &name : state.releaseOrderRequests) {
    FeBinding *b = findQualifiedTag(name);
    if (!b || !b->decl) {
      feReportAtToken(3570, feMessageText(3137), feMessageText(3006), name.c_str());
      continue;
    }
    FeType *t = b->decl->type;
    auto *cls = t && t->form() == FeTypeForm::Class ? static_cast<FeClassType *>(t) : nullptr;
    if (!cls || (cls->classKey != 68 && cls->classKey != 76) || !cls->tovClassInfo) {
      feReportAtToken(3487, b->decl->printName());
      continue;
    }
    if (!cls->defined) {
      feReportAtToken(3619, b->decl->printName(), feMessageText(3137));
      continue;
    }
    tovPrintReleaseOrder(state, *cls->tovClassInfo, out);
  }
}

void tovPrintReleaseOrder(TovState &state, FeTovClassData &record, std::FILE *out) {
  tovBuildClassEntries(state, record);
  FeClassType *cls = record.classType;
  std::fprintf(out, "/* %s */\n#pragma TOVReleaseOrder( \\\n", textOf(cls));
  int n = 1;
  const char *sep = "";
  auto line = [&](const char *format, const FeDecl *member) {
    std::fprintf(out, format, sep, n, member ? member->printName(false, cls) : "");
    ++n;
    sep = ",\\\n";
  };
  for (const TovClassEntry &e : record.entries) {
    if (e.kind == 0)
      break;
    switch (e.kind) {
    case 1:
      if (e.member && e.member->storageClass() == kFeStatic)
        line("%s/* %3d */\t%s", e.member);
      break;
    case 2:
      if (introducedBy(record, e.member))
        line("%s/* %3d */\t%s", e.member);
      break;
    case 5:
      line("%s/* %3d */\t%s", e.member);
      break;
    case 6:
      line("%s/* %3d */\t!%s", e.member);
      break;
    case 8:
      line("%s/* %3d */\t*", nullptr);
      break;
    default:
      break;
    }
  }
  std::fprintf(out, ")\n");
}

bool tovCheckReleaseOrderItem(TovState &state, const TovReleaseOrderItem &item,
                              FeTovClassData &record) {
  FeDecl *member = item.member;
  if (!member)
    return true;
  FeDecl *method = member;
  if (!(member->flags & kFeDeclFunction)) {
    if (member->storageClass() == kFeStatic ||
        (member->type && (member->type->kindWord & kNoCheckKinds)))
      return true;
    TovDataRecord *data = tovDataRecordOf(member);
    method = data ? tovAttributeGetter(state, *data) : nullptr;
    if (!method && data)
      method = tovAttributeSetter(state, *data);
    if (!method)
      return true;
  }
  if (introducedBy(record, method)) {
    if (item.flag)
      return true;
    feReportAtToken(3563, member->printName());
    return false;
  }
  const TovMethodRecord *m = tovMethodRecordOf(method);
  if (!item.flag) {
    FeTovClassData *intro = m ? m->introducingClass : nullptr;
    feReportAtToken(3502, member->printName(), intro ? textOf(intro->classType) : "");
    return false;
  }
  FeScope *s = member->scope();
  FeClassType *memberClass = s && s->isClassScope() ? s->classType() : nullptr;
  FeClassType *cls = record.classType;
  if (memberClass && (memberClass == cls || (cls && cls->findBasePath(memberClass))))
    return true;
  feReportAtToken(3037, textOf(memberClass), textOf(cls));
  return false;
}

} // namespace orx::fe
