// The class entry table: the slots of a class's class data, in order, and their counters.
#include "tov_class_entries.h"

#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_release_order.h"
#include "tov/tov_state.h"
#include "tov_attribute_accessors.h"
#include "tov_class_record.h"
#include "tov_emit_helpers.h"
#include "tov_member_naming.h"
#include "tov_method_record.h"
#include "tov_special_names.h"

#include <algorithm>
#include <vector>

namespace orx::fe {

namespace {

constexpr uint8_t kMarked = 0x80; // TovMethodRecord flags1: a marked token method

bool isFunction(const FeDecl *d) { return d->flags & kFeDeclFunction; }
bool isStatic(const FeDecl *d) { return d->storageClass() == kFeStatic; }
bool isAttribute(const FeDecl *d) { return d->attributeFlags & kTovAttribute; }
bool isEmbedded(const FeDecl *d) { return d->attributeFlags & kTovEmbeddedObject; }

// Answers 0 for a null declaration or one without a method record, so flag tests on plain
// functions simply fail.
uint8_t flags1Of(const FeDecl *d) {
  const TovMethodRecord *m = d ? tovMethodRecordOf(d) : nullptr;
  return m ? m->flags1 : 0;
}

// Counts a method's slot: introduced here (defined or not) or an override.
void countMethod(FeTovClassData &record, const FeDecl *d) {
  // The two introduced counters feed the slot totals; the override counter does not, since an
  // override reuses a slot.
  if (introducedHere(record, d)) {
    if (d->flags & kFeDeclDefined)
      ++record.introducedDefinedCount;
    else
      ++record.introducedCount;
    return;
  }
  ++record.overrideCount;
}

void addMethodEntry(FeTovClassData &record, FeDecl *d) {
  if (isTokenMethod(d)) {
    const uint8_t f1 = flags1Of(d);
    // A generated token method is also remembered in one of two fields, chosen by its const flag;
    // a later one of the same sort replaces the earlier.
    if (f1 & TovMethodRecord::kGenerated) {
      ++record.specialFlagCount;
      (f1 & TovMethodRecord::kConst ? record.specialMethod1 : record.specialMethod0) = d;
    }
    countMethod(record, d);
    // This becomes the bound of the virtual procedure array in the details record, so overrides
    // must stay out.
    if (introducedHere(record, d) && (d->flags & kFeDeclVirtual))
      ++record.virtualCount;
  } else {
    ++record.plainMemberCount;
  }
  // A marked method takes a kind 7 entry, which gets a class data member even when it overrides,
  // whereas kind 2 gets one only when introduced here.
  if (flags1Of(d) & kMarked) {
    ++record.extraSlotCount;
    ++record.markedMethodCount;
    record.generatedMethods.push_back(TovGeneratedMethod{1, d});
    record.entries.push_back(TovClassEntry{7, d, nullptr});
    return;
  }
  record.entries.push_back(TovClassEntry{2, d, nullptr});
}

void addAccessorEntry(FeTovClassData &record, FeDecl *accessor) {
  countMethod(record, accessor);
  record.entries.push_back(TovClassEntry{2, accessor, nullptr});
}

// An estimate for reserving space and for telling whether there is anything to enter. One method,
// one static and one attribute give 1 + 1 + 2 = 4. Accessor functions among the members are
// counted too, though fillEntries passes them over.
int countEntries(const std::vector<FeDecl *> &members) {
  int n = 0;
  for (const FeDecl *d : members) {
    if (isFunction(d))
      n += tovIsGeneratedSpecialMember(d) ? 0 : 1;
    else if (!tovOfTemplateParameterType(d))
      n += isStatic(d) ? 1 : isAttribute(d) ? 2 : 0;
    if (isEmbedded(d))
      ++n;
  }
  return n;
}

void fillEntries(TovState &state, FeTovClassData &record, const std::vector<FeDecl *> &members) {
  for (FeDecl *d : members) {
    if (isFunction(d)) {
      // Accessors are skipped because the attribute itself enters them below; taking them here as
      // well would give them two entries.
      if (!tovIsGeneratedSpecialMember(d) && !(flags1Of(d) & TovMethodRecord::kAccessor))
        addMethodEntry(record, d);
    } else if (!tovOfTemplateParameterType(d) && isStatic(d)) {
      ++record.plainMemberCount;
      record.entries.push_back(TovClassEntry{1, d, nullptr});
    } else if (isAttribute(d) && !tovOfTemplateParameterType(d)) {
      if (TovDataRecord *r = tovDataRecordOf(d)) {
        // The getter goes in before the setter, and a missing setter leaves an empty entry, so the
        // place after the getter is always taken.
        if (FeDecl *get = tovAttributeGetter(state, *r))
          addAccessorEntry(record, get);
        if (FeDecl *set = tovAttributeSetter(state, *r)) {
          addAccessorEntry(record, set);
        } else {
          record.entries.push_back(TovClassEntry{8, nullptr, nullptr});
          ++record.emptySlotCount;
        }
      }
    }
    // Not part of the chain above, because an attribute can be an embedded object as well and then
    // needs both sorts of entry.
    if (isEmbedded(d)) {
      ++record.embeddedCount;
      record.entries.push_back(TovClassEntry{4, d, nullptr});
    }
  }
}

const char *classText(FeTovClassData &record) {
  const char *t = record.classType ? record.classType->declText() : nullptr;
  return t ? t : "";
}

// Whether a member the release order leaves out is worth a message.
bool leftOutMatters(FeTovClassData &record, const TovClassEntry &e) {
  // Messages are kept to members whose place the order governs: an override or a non-static
  // embedded object can be left out silently.
  switch (e.kind) {
  case 5:
    return e.origin && isFunction(e.origin) && (flags1Of(e.origin) & kMarked);
  case 2:
    return introducedHere(record, e.member);
  case 4:
    return isStatic(e.member);
  default:
    return true;
  }
}

void applyReleaseOrder(TovState &state, FeTovClassData &record) {
  // Expects the end entry to be in place already, as the last element is cut off unseen.
  std::vector<TovClassEntry> old(record.entries.begin(), record.entries.end() - 1); // no end
  std::vector<TovClassEntry> ordered;
  std::vector<const FeDecl *> reportedTwice;
  FeClassType *cls = record.classType;
  for (const TovReleaseOrderItem &item : record.releaseOrder) {
    FeDecl *m = item.member;
    // An item without a member keeps a slot free in the order. With entries a, b, c and the order
    // c, nothing, a, the result is c, empty, a, b, end.
    if (!m) {
      ordered.push_back(TovClassEntry{8, nullptr, nullptr});
      continue;
    }
    if (!isFunction(m) && !isStatic(m) && !tovOfTemplateParameterType(m))
      continue;
    // A method of another class, neither introduced here nor marked, gets a kind 6 entry unless an
    // entry already stems from it. Naming it again is reported once per method.
    if (isFunction(m) && m->scope() != cls && tovCheckReleaseOrderItem(state, item, record) &&
        !introducedHere(record, m) && !(flags1Of(m) & kMarked)) {
      const bool hasSlot = std::any_of(old.begin(), old.end(),
                                       [&](const TovClassEntry &e) { return e.origin == m; });
      const bool named = std::any_of(ordered.begin(), ordered.end(),
                                     [&](const TovClassEntry &e) { return e.member == m; });
      if (named) {
        if (std::find(reportedTwice.begin(), reportedTwice.end(), m) == reportedTwice.end()) {
          reportedTwice.push_back(m);
          feReportAtToken(3516, m->printName());
        }
      } else if (!hasSlot) {
        ordered.push_back(TovClassEntry{6, m, nullptr});
        // These slots arise only here, so both counters must grow with the list.
        ++record.extraSlotCount;
        ++record.totalSlots;
      }
      continue;
    }
    auto at =
        std::find_if(old.begin(), old.end(), [&](const TovClassEntry &e) { return e.member == m; });
    // Also reached when a member is named twice, since its entry was emptied the first time.
    if (at == old.end()) {
      feReportAtToken(3516, m->printName());
      continue;
    }
    ordered.push_back(*at);
    // Clearing the member marks the entry as placed, for the search above and for the loop below.
    at->member = nullptr;
  }
  bool classReported = false;
  for (const TovClassEntry &e : old) {
    // Placed entries have no member any more, and empty entries never had one; neither is carried
    // over. The rest follow in their old order.
    if (!e.member)
      continue;
    ordered.push_back(e);
    if (tovIsGeneratedSpecialMember(e.member) || !leftOutMatters(record, e))
      continue;
    // The message about the class comes once, ahead of the first member it concerns.
    if (!classReported) {
      feReportAtToken(3517, classText(record));
      classReported = true;
    }
    feReportAtToken(3406, e.member->printName(false, cls), classText(record));
  }
  ordered.push_back(TovClassEntry{});
  record.entries = std::move(ordered);
}

FeDecl *findOperator(TovState &state, FeClassType *cls, FeIdent *name) {
  if (!cls || !name)
    return nullptr;
  if (FeBinding *b = name->findOrdinary(cls); b && b->decl) {
    // Only a declaration in the class's own scope counts. When the name is bound but only
    // elsewhere, such as in a base, the answer is null and the global ones are not tried.
    for (const FeDecl *d = b->decl->firstDecl(); d; d = d->nextDecl())
      if (d->scope() == cls)
        return const_cast<FeDecl *>(d);
    return nullptr;
  }
  FeBinding *g = name->findOrdinary(nullptr);
  if (!g || !g->decl)
    return nullptr;
  for (const FeDecl *d = g->decl->firstDecl(); d; d = d->nextDecl()) {
    // Among global declarations only a function with the 0x10 flag and the host's default linkage
    // will do.
    if (!(d->tovFlags & 0x10))
      continue;
    const auto *f = d->type && d->type->form() == FeTypeForm::Function
                        ? static_cast<const FeFunctionType *>(d->type)
                        : nullptr;
    if (f && f->linkage == state.host.defaultLinkage)
      return const_cast<FeDecl *>(d);
  }
  return nullptr;
}

} // namespace

FeDecl *tovFindClassOperatorNew(TovState &state, FeClassType *cls) {
  return findOperator(state, cls, identLookup("__nw", -1, true));
}

FeDecl *tovFindClassOperatorDelete(TovState &state, FeClassType *cls) {
  return findOperator(state, cls, identLookup("__dl", -1, true));
}

void tovBuildClassEntries(TovState &state, FeTovClassData &record) {
  // Runs once per class, so the callers can ask for it freely; the counters below are added to and
  // would double on a second pass.
  if (record.entriesBuilt)
    return;
  FeClassType *cls = record.classType;
  record.bases.clear();
  if (cls)
    for (const FeBaseEntry &b : cls->bases)
      record.bases.push_back(b.base);
  record.baseCount = static_cast<int32_t>(record.bases.size());
  if (!record.metaclass && record.baseCount > 0)
    record.needsMetaclassParent = 1;
  const std::vector<FeDecl *> members = cls ? tovClassMembers(*cls) : std::vector<FeDecl *>{};
  record.entryCount = countEntries(members);
  record.entries.clear();
  // The extra place is for the end entry.
  record.entries.reserve(static_cast<size_t>(std::max(record.entryCount, 0)) + 1);
  // A class with nothing to enter skips the search for variants and operators as well, and its
  // totalSlots is left as it was.
  if (record.entryCount > 0) {
    fillEntries(state, record, members);
    tovCollectSpecialVariants(record, tovDefaultCopyInitName, state, record.specialMemberCount,
                              record.copyInitVariants);
    tovCollectSpecialVariants(record, tovDefaultAssignName, state, record.specialMemberCount,
                              record.assignVariants);
    record.operatorNew = tovFindClassOperatorNew(state, cls);
    record.operatorDelete = tovFindClassOperatorDelete(state, cls);
    record.operatorCount = (record.operatorNew ? 1 : 0) + (record.operatorDelete ? 1 : 0);
    // Has to come before the release order is applied, which adds its extra slots to this sum.
    record.totalSlots = record.plainMemberCount + record.introducedDefinedCount +
                        record.introducedCount + record.kindThreeCount;
  }
  // The end entry is pushed even for an empty class, and before reordering, which takes it off and
  // puts it back.
  record.entries.push_back(TovClassEntry{});
  if (record.entryCount > 0 && (record.layoutFlags & FeTovClassData::kLayoutReleaseOrder) &&
      !(record.modelFlags & FeTovClassData::kModelNoReorder))
    applyReleaseOrder(state, record);
  // Computed last because reordering can raise extraSlotCount. One static, two introduced methods,
  // an override and one slot added by the order give 1 + 2 + 1 = 4.
  record.classDataSlots = record.plainMemberCount + record.introducedDefinedCount +
                          record.introducedCount + record.extraSlotCount;
  record.entriesBuilt = 1;
}

} // namespace orx::fe
