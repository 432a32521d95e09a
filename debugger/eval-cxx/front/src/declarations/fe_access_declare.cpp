// Access declarations: `B::m;` written alone in a class derived from B gives an inherited member
// back the access it has in B.
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_declarator.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

namespace {

FeClassType *classOf(FeScope *s) { return s && s->isClassScope() ? s->classType() : nullptr; }

} // namespace

void feDeclareAccessMember(FeNamePart &part, FeDeclareRequest &r) {
  r.declared = nullptr;
  const auto report = [&part](int number, const char *a = nullptr, const char *b = nullptr,
                              const char *c = nullptr) {
    part.flags |= 0x40;
    feReportAt(number, part.position, a, b, c);
  };
  FeClassType *q = classOf(part.scope), *k = classOf(r.scope);
  if (!q || !k)
    return;
  const std::string qText = q->declText(), kText = k->declText();
  const char *name = part.ident ? part.ident->text : "";
  if (!k->findBasePath(q)) {
    report(3037, qText.c_str(), kText.c_str());
    return;
  }
  int tag = 0;
  FeBinding *found = part.ident->findInScope(k, &tag);
  // Before the class is completed its inherited members are found in the base.
  FeBinding *inherited = found;
  if (!found && part.ident != q->name)
    found = part.ident->findInScope(q, &tag);
  const bool ownName = !found && part.ident == q->name;
  if (ownName)
    found = q->constructors;
  if (!found || !found->decl) {
    report(3079, name, qText.c_str());
    return;
  }
  FeDecl *member = found->decl;
  FeClassType *home = classOf(member->scope());
  if (home == k) {
    report(3233, qText.c_str(), name, kText.c_str());
    return;
  }
  if (!ownName && !part.ident->findInScope(q, &tag)) {
    report(3079, name, qText.c_str());
    return;
  }
  if (home && home != q && q->findBasePath(home)) {
    const std::string homeText = home->declText();
    report(3233, qText.c_str(), name, homeText.c_str());
    return;
  }
  const uint8_t token = r.access;
  const std::string spelling = feKindSpelling(token);
  if (token == kFePrivate || token != member->access()) {
    report(3018, member->printName(), member->declText(member->printName()), spelling.c_str());
    return;
  }
  for (FeDecl *d = member; d; d = d->nextDecl()) {
    if (d->access() != token) {
      report(3018, d->printName(), d->declText(d->printName()), spelling.c_str());
      continue;
    }
    k->accessRecords.push_back(FeAccessRecord{d, part.position, token});
    if (inherited)
      inherited->flags |= kFeBindNoInheritTagTest | kFeBindNoInheritTest;
  }
}

} // namespace orx::fe
