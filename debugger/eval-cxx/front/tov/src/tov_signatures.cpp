// The run-time call signatures and the special members' control structures, made on first use.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace orx::fe {

namespace {

FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }
FeType *voidPtr() { return ptr(feBuiltinType('v')); }

FeType *signature(TovState &s, FeType *&cell, FeType *result,
                  std::initializer_list<FeType *> types) {
  if (!cell) {
    std::vector<FeParamEntry> list;
    for (FeType *t : types)
      list.push_back(FeParamEntry{t, nullptr, nullptr});
    cell = feFunctionOf(result, std::move(list), s.host.defaultLinkage);
  }
  return cell;
}

FeType *procedure(TovState &s, FeType *&cell, std::initializer_list<FeType *> types) {
  if (!cell) {
    FeType *fn = nullptr;
    signature(s, fn, feBuiltinType('v'), types);
    cell = ptr(fn);
  }
  return cell;
}

// A struct made for the support: declared at file scope, its members in order.
FeType *makeStruct(const char *name, const std::vector<std::pair<FeIdent *, FeType *>> &members) {
  return ptr(tovMakeStructType(identLookup(name, -1, true), members));
}

FeIdent *cell(TovState &s, const char *name) {
  for (int i = 0; i < kTovIdentCellCount; ++i)
    if (std::string_view(kTovIdentCellNames[i]) == name)
      return s.identCells[i] ? s.identCells[i] : identLookup(name, -1, true);
  return identLookup(name, -1, true);
}

} // namespace

FeClassType *tovMakeStructType(FeIdent *name,
                               const std::vector<std::pair<FeIdent *, FeType *>> &members) {
  auto *cls = static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(name, 76)));
  cls->markDefined();
  feDeclareTypeName(name, cls, nullptr);
  for (const auto &[member, type] : members)
    feDeclareVariable(member ? member : feUniqueIdent(), type, cls, false, false);
  return cls;
}

FeType *tovSigObjectFromClass(TovState &s) {
  return signature(s, s.sigObjectFromClass, tovObjectPtrType(s), {tovClassPtrType(s)});
}
FeType *tovSigObjectFromClassAndPlace(TovState &s) {
  return signature(s, s.sigObjectFromClassAndPlace, tovObjectPtrType(s),
                   {tovClassPtrType(s), voidPtr()});
}
FeType *tovSigObjectFromPointer(TovState &s) {
  return signature(s, s.sigObjectFromPointer, tovObjectPtrType(s), {voidPtr()});
}
FeType *tovSigControlInit(TovState &s, int i) {
  return signature(s, s.sigControlInit[i], ptr(feBuiltinType('c')),
                   {tovClassPtrType(s), tovControlInfoPtrType(s, i)});
}
FeType *tovSigClassFromObject(TovState &s) {
  return signature(s, s.sigClassFromObject, tovClassPtrType(s), {tovObjectPtrType(s)});
}
FeType *tovSigIntFromObjectAndClass(TovState &s) {
  return signature(s, s.sigIntFromObjectAndClass, feBuiltinType('i'),
                   {tovObjectPtrType(s), tovClassPtrType(s)});
}
FeType *tovSigIntFromObject(TovState &s) {
  return signature(s, s.sigIntFromObject, feBuiltinType('i'), {tovObjectPtrType(s)});
}
FeType *tovSigLongFromClass(TovState &s) {
  return signature(s, s.sigLongFromClass, feBuiltinType('l'), {tovClassPtrType(s)});
}
FeType *tovSigProc2(TovState &s) { return procedure(s, s.sigProc2, {voidPtr(), voidPtr()}); }
FeType *tovSigProc3(TovState &s) {
  return procedure(s, s.sigProc3, {voidPtr(), voidPtr(), voidPtr()});
}
FeType *tovSigProcIntMiddle(TovState &s) {
  return procedure(s, s.sigProcIntMiddle, {voidPtr(), feBuiltinType('i'), voidPtr()});
}

FeType *tovControlStructPtrType(TovState &s, int i) {
  static const char *const kNames[3] = {"__tovct", "__tovdt", "__tovas"};
  if (s.controlPtrTypes[i])
    return s.controlPtrTypes[i];
  std::vector<std::pair<FeIdent *, FeType *>> members{
      {identLookup("cls", -1, true), tovClassPtrType(s)}};
  if (i == 0) {
    members.push_back({cell(s, "dfltCtr"), tovSigProc2(s)});
    members.push_back({cell(s, "dfltCpyCtr"), tovSigProc3(s)});
    members.push_back({cell(s, "dfltConstCpyCtr"), tovSigProc3(s)});
    members.push_back({identLookup("defaultNCArgCopyInit", -1, true), tovSigProc3(s)});
  } else if (i == 1) {
    members.push_back({cell(s, "dfltDtr"), tovSigProcIntMiddle(s)});
  } else {
    members.push_back({feUniqueIdent(), tovSigProc3(s)});
    members.push_back({cell(s, "tovConstAssign"), tovSigProc3(s)});
    members.push_back({cell(s, "tovNCArgAssign"), tovSigProc3(s)});
    members.push_back({cell(s, "userAssign"), tovSigProc2(s)});
    members.push_back({cell(s, "userConstAssign"), tovSigProc2(s)});
  }
  s.controlPtrTypes[i] = makeStruct(kNames[i], members);
  return s.controlPtrTypes[i];
}

FeType *tovControlInfoPtrType(TovState &s, int i) {
  static const char *const kNames[3] = {"__tovCinfo", "__tovDinfo", "__tovAinfo"};
  if (s.controlInfoPtrTypes[i])
    return s.controlInfoPtrTypes[i];
  s.controlInfoPtrTypes[i] = makeStruct(kNames[i], {{cell(s, "mask"), ptr(feBuiltinType('c'))},
                                                    {cell(s, "cip"), tovControlStructPtrType(s, i)},
                                                    {cell(s, "infoSize"), feBuiltinType('l')},
                                                    {feUniqueIdent(), voidPtr()}});
  return s.controlInfoPtrTypes[i];
}

} // namespace orx::fe
