// The class record of the object model: its settings, special members and the root's record.
#include "tov_class_record.h"

#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"
#include "tov_special_names.h"

namespace orx::fe {

FeTovClassData::FeTovClassData(TovState &state, FeClassType *cls) : classType(cls) {
  const FePragmaStacks *stacks = state.host.stacks;
  const FeTovState *bytes = state.host.switches;
  auto top = [&](const char *ident) { return stacks && stacks->top(ident) != 0; };
  flags = kAlwaysSet;
  if (top("TOVDefine"))
    flags |= kDefine;
  if (top("TOVAbiStyle2"))
    flags |= kAbiStyle2;
  if (top("TOVAbiStyle3"))
    flags |= kAbiStyle3;
  if (!bytes || bytes->switches[1] == 0)
    modelFlags |= kModelWkr;
  if (bytes && bytes->switches[0] != 0)
    modelFlags |= kModelNoDataDirect;
  if (top("TOVUnsharedMetadata"))
    layoutFlags |= kLayoutUnsharedMetadata;
}

void FeTovClassData::addRedirect(FeDecl *member, int basePosition) {
  ++redirectCount;
  redirects.push_back(TovRedirect{member, basePosition});
}

void tovSetClassRecord(TovState &state, FeClassType &cls, bool on) {
  if (on) {
    if (!cls.tovClassInfo)
      cls.tovClassInfo = std::make_unique<FeTovClassData>(state, &cls).release();
    return;
  }
  if (state.objectClassRecord == cls.tovClassInfo)
    state.objectClassRecord = nullptr;
  if (state.classClassRecord == cls.tovClassInfo)
    state.classClassRecord = nullptr;
  std::unique_ptr<FeTovClassData> gone(cls.tovClassInfo);
  cls.tovClassInfo = nullptr;
}

bool feTovSwitchOn() {
  const TovState &state = tovState();
  return state.marker && state.host.switches && state.host.switches->asDefaultOn;
}

void FeClassType::switchTov(bool on) { tovSetClassRecord(tovState(), *this, on); }

FeDecl *tovFindSpecialMethod(TovState &state, const TovClassRecord &record,
                             TovSpecialMethod which) {
  FeIdent *name = nullptr;
  switch (which) {
  case TovSpecialMethod::Init:
    name = tovInitName(state);
    break;
  case TovSpecialMethod::Uninit:
    name = tovUninitName(state);
    break;
  case TovSpecialMethod::DefaultInit:
    name = tovDefaultInitName(state);
    break;
  case TovSpecialMethod::Destruct:
    name = tovDestructName(state);
    break;
  case TovSpecialMethod::DefaultConstCopyInit:
    name = tovDefaultCopyInitName(state, 1, 0);
    break;
  }
  return tovNameRegistryFind(record.methodTable, tovNameKey(name->text));
}

void tovCollectSpecialVariants(TovClassRecord &record, FeIdent *(*name)(TovState &, int, int),
                               TovState &state, int32_t &counter, TovVariantEntry (&table)[4]) {
  FeDecl *found[4];
  for (int c = 0; c < 2; ++c)
    for (int v = 0; v < 2; ++v)
      found[2 * c + v] =
          tovNameRegistryFind(record.methodTable, tovNameKey(name(state, c, v)->text));
  for (int i = 0; i < 4; ++i)
    table[i].member = found[i];
  auto fill = [&](int i, FeDecl *from) {
    table[i].member = from;
    table[i].substituted = true;
    ++counter;
  };
  if (!found[0]) {
    if (found[2])
      fill(0, found[2]);
    else if (found[3])
      fill(0, found[3]);
    else if (found[1])
      fill(0, found[1]);
  }
  // As looked up, not as the plain entry's filling left them.
  if (!found[2] && found[3])
    fill(2, found[3]);
  if (!found[1] && found[3])
    fill(1, found[3]);
}

TovClassRecord *tovObjectClassRecord(TovState &state) {
  if (!state.objectClassRecord)
    if (FeBinding *b = identLookup("TOVObject", -1, true)->findTag(nullptr);
        b && b->decl && b->decl->type && b->decl->type->form() == FeTypeForm::Class)
      state.objectClassRecord = static_cast<FeClassType *>(b->decl->type)->tovClassInfo;
  return state.objectClassRecord;
}

FeIdent *tovClassObjectIdent(TovState &) { return identLookup("__ClassObject", -1, true); }

} // namespace orx::fe
