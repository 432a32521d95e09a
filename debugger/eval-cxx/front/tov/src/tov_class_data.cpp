// Class data variables: the structs and variables through which code reaches a class's run-time
// information, declared once per class.
#include "tov_class_data.h"

#include "fe/fe_decl.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"
#include "tov_class_details.h"
#include "tov_class_entries.h"
#include "tov_class_names.h"
#include "tov_class_record.h"
#include "tov_emit_helpers.h"
#include "tov_identifier_encoding.h"
#include "tov_method_record.h"
#include "tov_special_names.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace orx::fe {

namespace {

using Members = std::vector<std::pair<FeIdent *, FeType *>>;

FeIdent *id(const char *text) { return identLookup(text, -1, true); }

// Strips one pointer level so that the struct itself can be a member. The cast is unchecked, so
// the argument must be a pointer type.
FeType *structOf(FeType *pointer) { return static_cast<FeDerivedType *>(pointer)->base; }

std::string prefixed(TovState &state, FeTovClassData &record) {
  return tovFlatClassName(state, record);
}

// Declares the variable and answers its declaration, or null when none came back. Callers store
// that null in the record, where it reads as not yet made, so a later request tries again.
FeDecl *declareExtern(const std::string &name, FeType *type) {
  FeBinding *b = feDeclareVariable(id(name.c_str()), type, nullptr, true, false);
  if (!b || !b->decl)
    return nullptr;
  if (auto *v = dynamic_cast<FeVarDecl *>(b->decl))
    v->storage = kFeExtern;
  return b->decl;
}

// The two root class names count as imported even when the class does not carry the flag. A class
// without a type or a name compares as the empty string and is not imported.
bool importedClass(FeTovClassData &record) {
  const FeClassType *cls = record.classType;
  const char *plain = cls && cls->name ? cls->name->text : "";
  return (cls && cls->imported) || !std::strcmp(plain, "TOVObject") ||
         !std::strcmp(plain, "TOVClass");
}

// Both tests are needed: an override is owned here but introduced by another class, and it takes
// no new slot.
bool introducedHere(const FeTovClassData &record, const TovMethodRecord *m) {
  return m && m->introducingClass == &record && m->owningClass == &record;
}

// The slot of a method: its record takes the number when it is the class's own.
FeIdent *numberMethod(TovState &state, FeTovClassData &record, FeDecl *member, int h) {
  // Writing entryIndex is a side effect that lasts beyond the struct being built. A method owned
  // by another class keeps the index it has, and only the member here is named after H.
  TovMethodRecord *m = tovMethodRecordOf(member);
  if (m && m->owningClass == &record) {
    m->entryIndex = h;
    return tovMethodEntryIdent(state, *m);
  }
  return tovEntryIdent(h);
}

// H is the index of the next member and starts at 1, because the class object takes place 0. It
// must rise with each member pushed. Entries static, introduced method, override, empty, marked
// method give slots 1, 2, none, 3 and 4.
Members classDataMembers(TovState &state, FeTovClassData &record) {
  Members members{{id("__classObject"), tovClassPtrType(state)}};
  int h = 1;
  for (const TovClassEntry &e : record.entries) {
    FeDecl *m = e.member;
    switch (e.kind) {
    // An attribute without a setter, or a null item of the release order, leaves an unnamed
    // pointer here. Dropping it would shift the index of each later member.
    case 8:
      members.push_back({nullptr, voidPtr()});
      ++h;
      break;
    case 2:
      // An overriding method gets no member here and leaves H alone, so the methods after it are
      // numbered as if it were absent.
      if (introducedHere(record, tovMethodRecordOf(m))) {
        members.push_back({numberMethod(state, record, m, h), ptr(m->type)});
        ++h;
      }
      break;
    case 6:
    case 7:
      members.push_back({numberMethod(state, record, m, h), ptr(m->type)});
      ++h;
      break;
    case 5:
      // Such an entry can be a function or data. Data keeps its own name and records no number,
      // yet it uses up an index all the same.
      if (m->flags & kFeDeclFunction)
        members.push_back({numberMethod(state, record, m, h), ptr(m->type)});
      else
        members.push_back({m->ident, ptr(m->type)});
      ++h;
      break;
    case 1:
      members.push_back({m->ident, ptr(m->type)});
      ++h;
      break;
    default:
      break;
    }
  }
  return members;
}

} // namespace

FeClassType *tovDetailsStructType(TovState &state) {
  // Made once per state, so each class information variable points to the same struct type.
  if (state.detailsStruct)
    return state.detailsStruct;
  if (!state.methodTableStruct)
    state.methodTableStruct =
        tovMakeStructType(id("__mtab"), {{id("__classObject"), tovClassPtrType(state)},
                                         {nullptr, voidPtr()},
                                         {nullptr, voidPtr()},
                                         {id("instanceSize"), longType()},
                                         {nullptr, longType()},
                                         {nullptr, longType()},
                                         {id("__protectedDataOffset"), longType()},
                                         {id("__protectedDataToken"), voidPtr()},
                                         {id("embeddedObjs"), voidPtr()}});
  // The member order is a contract with tovDetailsRecord, which fills the struct by position and
  // not by name. The three control members are held by value, hence structOf. A member added here
  // needs a leaf at the same place there.
  state.detailsStruct = tovMakeStructType(
      id("__pmtab"), {{id("mtab"), ptr(state.methodTableStruct)},
                      {nullptr, voidPtr()},
                      {id("__classObject"), tovClassPtrType(state)},
                      {id("tovRenewNoInitNoZeroThunk"), voidPtr()},
                      {id("instanceSize"), longType()},
                      {nullptr, voidPtr()},
                      {nullptr, voidPtr()},
                      {id("initCtrl"), structOf(tovControlInfoPtrType(state, 0))},
                      {id("destructCtrl"), structOf(tovControlInfoPtrType(state, 1))},
                      {id("assignCtrl"), structOf(tovControlInfoPtrType(state, 2))},
                      {nullptr, longType()},
                      {nullptr, voidPtr()},
                      {id("instanceDataToken"), voidPtr()},
                      {id("__protectedDataToken"), voidPtr()},
                      {nullptr, longType()}});
  return state.detailsStruct;
}

FeDecl *tovClassInfoVariable(TovState &state, FeTovClassData &record, bool define) {
  // DEFINE counts only on the call that makes the variable; later calls answer the stored one
  // before looking at it.
  if (record.classInfoVar)
    return record.classInfoVar;
  // The details record sizes its arrays from baseCount and virtualCount, so the entries must be
  // built before anything is defined.
  tovBuildClassEntries(state, record);
  FeClassType *s =
      tovMakeStructType(feUniqueIdent(), {{id("__classObject"), tovClassPtrType(state)},
                                          {id("classDetails"), ptr(tovDetailsStructType(state))}});
  // The field is set before the definition is made, so a request for the variable during that work
  // finds it instead of declaring a second one.
  record.classInfoVar = declareExtern("__tovC_" + prefixed(state, record) + "_ClassInfo", s);
  if (record.flags & FeTovClassData::kAbiStyle3)
    tovDeclareSpecialMemberSymbols(state, record);
  if (define)
    tovDefineClassInfo(state, record, record.classInfoVar);
  return record.classInfoVar;
}

FeDecl *tovCClassDataVariable(TovState &state, FeTovClassData &record, bool define) {
  if (record.cClassDataVar)
    return record.cClassDataVar;
  tovBuildClassEntries(state, record);
  // The token member is a pointer to a function that takes a void pointer and returns a char
  // pointer, with the host's default linkage.
  FeType *tokenFn = ptr(
      feFunctionOf(ptr(feBuiltinType('c')), {FeParamEntry{voidPtr()}}, state.host.defaultLinkage));
  FeClassType *s =
      tovMakeStructType(feUniqueIdent(), {{id("parentMtab"), ptr(tovDetailsStructType(state))},
                                          {id("instanceDataToken"), tokenFn},
                                          {nullptr, voidPtr()}});
  record.cClassDataVar = declareExtern(prefixed(state, record) + "CClassData", s);
  if (record.cClassDataVar && importedClass(record))
    record.cClassDataVar->imported = true;
  if (define)
    tovDefineCClassData(state, record, record.cClassDataVar);
  return record.cClassDataVar;
}

FeDecl *tovClassDataVariable(TovState &state, FeTovClassData &record, bool define) {
  if (record.classDataVar)
    return record.classDataVar;
  tovBuildClassEntries(state, record);
  // Building the member list is what gives the class's own methods their entryIndex, so the
  // entries must already be in final order, release order included.
  FeClassType *s = tovMakeStructType(feUniqueIdent(), classDataMembers(state, record));
  record.classDataVar = declareExtern(prefixed(state, record) + "ClassData", s);
  if (record.classDataVar && importedClass(record))
    record.classDataVar->imported = true;
  if (define)
    tovDefineClassData(state, record, record.classDataVar);
  return record.classDataVar;
}

void tovRenameClassDataSymbols(TovState &state, FeTovClassData &record) {
  // Only symbols that exist are renamed. One made later computes its name from the record at that
  // time and so gets the new name by itself.
  const std::string name = prefixed(state, record);
  if (record.classDataVar)
    tovSetExternalName(record.classDataVar, (name + "ClassData").c_str());
  if (record.cClassDataVar)
    tovSetExternalName(record.cClassDataVar, (name + "CClassData").c_str());
  if (record.newClassFunction) {
    FeStrBuf encoded;
    // The suffix is added after encoding, so only the class name passes through the encoder.
    tovEncodeIdentifier(encoded, name.c_str());
    encoded.append("NewClass");
    // Source written with the new name still reaches the function.
    if (state.host.definePredefined)
      state.host.definePredefined(encoded.text(), record.newClassFunction->ident->text);
    tovSetExternalName(record.newClassFunction, encoded.text());
  }
  if (record.classInfoVar)
    tovSetExternalName(record.classInfoVar, ("__tovC_" + name + "_ClassInfo").c_str());
}

FeDecl *tovVariantStubs(TovState &state, TovVariantEntry &entry, FeTovClassData &record,
                        const char *name) {
  // The "__tovI_" stub stands for the pair: once it is set, both are taken as made. A member
  // without a method record sets neither and answers null.
  if (entry.initStub)
    return entry.initStub;
  TovMethodRecord *m = tovMethodRecordOf(entry.member);
  if (!m)
    return nullptr;
  if (entry.substituted) {
    // A substituted variant gets aliases made for this class under NAME. Otherwise the method's
    // own stubs serve and NAME is not used.
    entry.initStub = tovMethodAlias(state, *m, "__tovI_", &record, name);
    entry.returnStub = tovMethodAlias(state, *m, "__tovR_", &record, name);
  } else {
    entry.initStub = tovInitStub(state, *m);
    entry.returnStub = tovRedispatchStub(state, *m);
  }
  return entry.initStub;
}

void tovDeclareSpecialMemberSymbols(TovState &state, FeTovClassData &record) {
  tovBuildClassEntries(state, record);
  for (const TovClassEntry &e : record.entries) {
    if (e.kind == 2) {
      TovMethodRecord *m = tovMethodRecordOf(e.member);
      if (!m)
        continue;
      // Each method entry with a record gets its procedure symbol. The two stubs follow only for a
      // virtual member, or for a function with the 0x01 bit set.
      tovMethodProc(state, *m);
      if ((e.member->flags & kFeDeclVirtual) ||
          ((e.member->flags & kFeDeclFunction) && (e.member->tovFlags & 0x01))) {
        tovInitStub(state, *m);
        tovRedispatchStub(state, *m);
      }
    } else if (e.kind == 1 && e.member->storageClass() == kFeStatic) {
      tovStaticMemberVariable(state, e.member);
    }
  }
  // Special members get their init stub here whether or not they are virtual, which the loop above
  // does not ensure.
  auto own = [&](TovSpecialMethod which) {
    if (FeDecl *d = tovFindSpecialMethod(state, record, which))
      if (TovMethodRecord *m = tovMethodRecordOf(d))
        tovInitStub(state, *m);
  };
  if (!(record.flags & FeTovClassData::kNoDefaultInit))
    own(TovSpecialMethod::DefaultInit);
  if (!(record.flags & FeTovClassData::kNoDestruct))
    own(TovSpecialMethod::Destruct);
  for (int c = 0; c < 2; ++c)
    for (int v = 0; v < 2; ++v) {
      // C picks the pair and V the place within it, so c = 1, v = 0 is index 2. The special member
      // table undoes this with i / 2 and i % 2, so both must keep the same layout.
      TovVariantEntry &entry = record.copyInitVariants[2 * c + v];
      if (!entry.member)
        continue;
      tovVariantStubs(state, entry, record, tovDefaultCopyInitName(state, c, v)->text);
    }
  for (int c = 0; c < 2; ++c)
    for (int v = 0; v < 2; ++v) {
      TovVariantEntry &entry = record.assignVariants[2 * c + v];
      if (!entry.member)
        continue;
      tovVariantStubs(state, entry, record, tovDefaultAssignName(state, c, v)->text);
    }
}

} // namespace orx::fe
