// Method and attribute records: external names, their registry clashes and the functions made
// per method.
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "../src/tov_method_record.h"
#include "../src/tov_special_names.h"
#include "fe/fe_decl.h"
#include "fe/fe_file_table.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// Members are put together by hand and taken through the same two steps, entry in the class scope
// and attachment of a record, so that a test can set flags between attachment and naming. Names
// are registered per class in methodTable under a case-folded key.
class TovMethodRecordTest : public testing::TovFixture {
protected:
  // A member function NAME of CLS, `int (int)`, bound in the class, with its method record.
  FeFunctionDecl *method(FeClassType *cls, const char *name, FeSrcPos at = {}) {
    auto f = std::make_unique<FeFunctionDecl>(id(name), cls);
    f->type = feFunctionOf(feBuiltinType('i'), {FeParamEntry{feBuiltinType('i')}}, 0);
    f->position = at;
    f->setMemberOffset(0);
    FeFunctionDecl *d = f.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    tovAttachMethodRecord(state(), *d, *cls->tovClassInfo);
    return d;
  }
  FeDecl *attribute(FeClassType *cls, const char *name, FeSrcPos at = {}) {
    auto v = std::make_unique<FeMemberVarDecl>(id(name), cls);
    v->type = feBuiltinType('i');
    v->position = at;
    FeDecl *d = v.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    tovAttachDataRecord(*d, *cls->tovClassInfo);
    return d;
  }
  static TovMethodRecord &rec(FeDecl *d) { return *tovMethodRecordOf(d); }
  static TovDataRecord &data(FeDecl *d) { return *tovDataRecordOf(d); }
  void noMangling() { stacks.push("TOVNoMangling", 1, true); }
};

TEST_F(TovMethodRecordTest, ARecordStartsUnnamedAndUnnumbered) {
  FeClassType *a = makeClass("A");
  FeDecl *f = method(a, "f");
  const TovMethodRecord &r = rec(f);
  EXPECT_EQ(r.owningClass, a->tovClassInfo);
  EXPECT_EQ(r.introducingClass, a->tovClassInfo);
  EXPECT_FALSE(r.hasName);
  // -1 stands for no number yet, as 0 is a usable entry index.
  EXPECT_EQ(r.entryIndex, -1);
  EXPECT_EQ(r.idsIndex, -1);
  EXPECT_EQ(r.flags1, TovMethodRecord::kMangled);
  EXPECT_EQ(f->tovCallFlags & 0x04, 0x04); // passes an Environment
  noMangling();
  EXPECT_EQ(rec(method(a, "g")).flags1, 0);
}

TEST_F(TovMethodRecordTest, OperatorNewAndDeleteTakeNoEnvironment) {
  FeClassType *a = makeClass("A");
  // The comparison is with the operator names held in the state: new and array delete are set
  // here, plain delete is not, so __dl still passes an Environment.
  state().newOperatorName = id("__nw");
  state().arrayDeleteOperatorName = id("__vd");
  EXPECT_EQ(method(a, "__nw")->tovCallFlags & 0x04, 0);
  EXPECT_EQ(method(a, "__vd")->tovCallFlags & 0x04, 0);
  EXPECT_EQ(method(a, "__dl")->tovCallFlags & 0x04, 0x04); // not declared as such here
}

TEST_F(TovMethodRecordTest, DefaultNamesAreMangledUnlessSwitchedOff) {
  FeClassType *a = makeClass("A");
  FeFunctionDecl *f = method(a, "f");
  const std::string mangled = feEncodeName("f", a, f->functionType());
  ASSERT_NE(mangled, "f");
  EXPECT_EQ(tovMethodName(state(), rec(f), false), mangled);
  noMangling();
  EXPECT_EQ(tovMethodName(state(), rec(method(a, "g")), false), "g");
  // An underscore or an implicit declaration always gets the mangled form.
  FeFunctionDecl *u = method(a, "_u");
  EXPECT_EQ(tovMethodName(state(), rec(u), false), feEncodeName("_u", a, u->functionType()));
  FeFunctionDecl *i = method(a, "i");
  // Set after attachment and before naming: the record has no kMangled, yet the name comes out
  // mangled, so the flag is looked at when the name is made.
  i->flags |= kFeDeclImplicit;
  EXPECT_EQ(tovMethodName(state(), rec(i), false), feEncodeName("i", a, i->functionType()));
  EXPECT_TRUE(diagnostics.reports.empty());
  EXPECT_EQ(tovMethodNameIdent(state(), rec(u))->text, tovMethodName(state(), rec(u), false));
}

TEST_F(TovMethodRecordTest, ANameDifferingOnlyInCaseIsReportedWithTheEarlierPlace) {
  noMangling();
  const int file = feFileIndex("names.cpp", true);
  FeClassType *a = makeClass("A");
  tovMethodName(state(), rec(method(a, "FOO", FeSrcPos{12, static_cast<uint16_t>(file), 1, 4})),
                false);
  FeDecl *foo = method(a, "Foo");
  tovMethodName(state(), rec(foo), false);
  ASSERT_EQ(diagnostics.numbers(), (std::vector<int>{3508, 3378}));
  EXPECT_EQ(diagnostics.insert(0, 0), "Foo");
  EXPECT_EQ(diagnostics.insert(1, 0), "foo"); // the folded key
  EXPECT_EQ(diagnostics.insert(1, 1), "12");
  EXPECT_EQ(diagnostics.insert(1, 2), "names.cpp");
  EXPECT_EQ(rec(foo).externalName, "Foo"); // stored all the same

  // Registered at the null position: no place to give.
  diagnostics.clear();
  // A new class has a registry of its own. BAR is registered without a position, so the clash
  // gives 3508 without the 3378 that would name the place.
  FeClassType *b = makeClass("B");
  tovMethodName(state(), rec(method(b, "BAR")), false);
  tovMethodName(state(), rec(method(b, "bar")), false);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3508});
}

TEST_F(TovMethodRecordTest, RenamingMovesTheKeyAndAFixedNameStays) {
  FeClassType *a = makeClass("A");
  FeDecl *f = method(a, "f");
  TovMethodRecord &r = rec(f);
  TovNameRegistry &names = a->tovClassInfo->methodTable;
  // The last two arguments ask for the check against a fixed name and for fixing this one. "one"
  // is set unfixed, so it can still be replaced.
  tovSetMethodName(state(), r, "one", true, false);
  tovSetMethodName(state(), r, "one", true, false); // the same text: nothing
  EXPECT_EQ(names.size(), 1u);
  // The old key has to leave the registry with the rename, otherwise "one" would still lead to f
  // and clash with another member that takes the name.
  tovSetMethodName(state(), r, "two", true, true);
  EXPECT_EQ(tovNameRegistryFind(names, tovNameKey("one")), nullptr);
  EXPECT_EQ(tovNameRegistryFind(names, tovNameKey("TWO")), f);
  EXPECT_EQ(r.nameAsGiven, "two");
  EXPECT_TRUE(diagnostics.reports.empty());
  tovSetMethodName(state(), r, "three", false, false); // unchecked: quietly kept
  EXPECT_TRUE(diagnostics.reports.empty());
  // The name is fixed by now. With the check on, the attempt is reported as 3509 with the kept
  // name as second insert; with it off, the call above is refused without a report.
  tovSetMethodName(state(), r, "three", true, false);
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3509});
  EXPECT_EQ(diagnostics.insert(0, 1), "two");
  EXPECT_EQ(r.externalName, "two");
  tovSetMethodName(state(), r, nullptr, true, true); // no name: nothing
  EXPECT_EQ(names.size(), 1u);
}

TEST_F(TovMethodRecordTest, AnExplicitNameIsRegisteredAtTheCurrentToken) {
  FeClassType *a = makeClass("A");
  state().host.tokenPosition = [] { return FeSrcPos{40, 0, 1, 2}; };
  tovSetMethodName(state(), rec(method(a, "f", FeSrcPos{3, 0, 1, 2})), "x", true, true);
  tovSetMethodName(state(), rec(method(a, "g", FeSrcPos{5, 0, 1, 2})), "y", true, false);
  FeSrcPos at;
  tovNameRegistryFind(a->tovClassInfo->methodTable, tovNameKey("x"), &at);
  EXPECT_EQ(at.line, 40);
  tovNameRegistryFind(a->tovClassInfo->methodTable, tovNameKey("y"), &at);
  EXPECT_EQ(at.line, 5);
}

TEST_F(TovMethodRecordTest, AttributesShareTheRegistryWithMethods) {
  noMangling();
  FeClassType *a = makeClass("A");
  // Methods and attributes use the same methodTable, so the method Count and the attribute count
  // meet under one folded key and clash.
  tovMethodName(state(), rec(method(a, "Count")), false);
  FeDecl *count = attribute(a, "count");
  EXPECT_EQ(tovAttributeName(state(), data(count), false, false), "count");
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3508});
  EXPECT_EQ(data(count).access, 1);
  EXPECT_EQ(data(count).entryIndex, -1);
  EXPECT_EQ(tovAttributeNameIdent(state(), data(count)), id("count"));
}

TEST_F(TovMethodRecordTest, AttributeNamesAreMangledByDefaultAndFixedWhenExplicit) {
  FeClassType *a = makeClass("A");
  FeDecl *n = attribute(a, "n");
  EXPECT_EQ(tovAttributeName(state(), data(n), false, false), feEncodeName("n", a, nullptr));
  TovDataRecord &r = data(attribute(a, "m"));
  tovSetAttributeName(state(), r, "given", true, true, false, false);
  tovSetAttributeName(state(), r, "other", true, false, false, false);
  EXPECT_EQ(r.externalName, "given");
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3509});
  // Not registered: a clash goes unseen.
  diagnostics.clear();
  TovDataRecord &q = data(attribute(a, "q"));
  // The last argument leaves the name out of the registry. GIVEN would fold to given, already held
  // by m, yet nothing is reported and the key still leads to m.
  tovSetAttributeName(state(), q, "GIVEN", true, false, false, true);
  EXPECT_TRUE(diagnostics.reports.empty());
  EXPECT_EQ(tovNameRegistryFind(a->tovClassInfo->methodTable, tovNameKey("given")), r.decl);
}

TEST_F(TovMethodRecordTest, ACopiedAttributeTakesTheCopiedName) {
  noMangling();
  FeClassType *a = makeClass("A"), *b = makeClass("B");
  FeDecl *x = attribute(a, "x");
  tovSetAttributeName(state(), data(x), "xName", true, true, false, false);
  FeMemberVarDecl copy(id("x"), b);
  tovCopyDataRecord(state(), copy, *x, false);
  ASSERT_NE(tovDataRecordOf(&copy), nullptr);
  EXPECT_EQ(tovDataRecordOf(&copy)->owningClass, b->tovClassInfo);
  EXPECT_EQ(tovDataRecordOf(&copy)->externalName, "xName");
  EXPECT_EQ(tovNameRegistryFind(b->tovClassInfo->methodTable, tovNameKey("xname")), &copy);
  // `copy` is a local object, and the registry of B holds its address. Without this removal the
  // entry would outlive it when the test body ends.
  tovNameRegistryRemove(b->tovClassInfo->methodTable, tovNameKey("xname"));
}

TEST_F(TovMethodRecordTest, EntryIdentifiersAndComposedNames) {
  EXPECT_EQ(tovEntryIdent(7), id("__e7"));
  EXPECT_EQ(tovEntryIdent(0), id("__e0"));
  EXPECT_EQ(tovComposeIdent("__tovM_", "A", "f"), id("__tovM_A_f"));
  FeClassType *a = makeClass("A");
  TovMethodRecord &r = rec(method(a, "f"));
  // The identifier is made from the index on first use and then kept: 3 gives __e3, and raising
  // the index to 9 later changes nothing. An index must be final before this call.
  r.entryIndex = 3;
  EXPECT_EQ(tovMethodEntryIdent(state(), r), id("__e3"));
  r.entryIndex = 9; // cached
  EXPECT_EQ(tovMethodEntryIdent(state(), r), id("__e3"));
}

TEST_F(TovMethodRecordTest, TheFunctionsMadePerMethodAreMadeOnce) {
  noMangling();
  FeClassType *a = makeClass("A");
  // The composed names contain the class's external name, so it is set before the procedures are
  // made: the prefix, A and f give __tovP_A_f.
  tovSetClassExternalName(state(), *a->tovClassInfo, "A", true, true, nullptr);
  FeFunctionDecl *f = method(a, "f");
  TovMethodRecord &r = rec(f);
  FeDecl *proc = tovMethodProc(state(), r);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->ident, id("__tovP_A_f"));
  EXPECT_EQ(tovMethodProc(state(), r), proc);
  EXPECT_NE(proc->type, f->type); // a copy of the method's type
  EXPECT_EQ(tovRedispatchStub(state(), r)->ident, id("__tovR_A_f"));
  // Making the procedure or the redispatch stub does not make the init stub; the flag appears with
  // the first tovInitStub call.
  EXPECT_EQ(r.flags2 & TovMethodRecord::kHasInitStub, 0);
  EXPECT_EQ(tovInitStub(state(), r)->ident, id("__tovI_A_f"));
  EXPECT_EQ(r.flags2 & TovMethodRecord::kHasInitStub, TovMethodRecord::kHasInitStub);
  EXPECT_EQ(tovInitStub(state(), r), r.initStub);
  // Called through a method token, the procedure is the introducing class's "__tovM_".
  FeFunctionDecl *g = method(a, "g");
  // The flag must be set before the procedure is made, since it selects the __tovM_ name over
  // __tovP_.
  g->functionType()->functionFlags |= kTovFnTokenCall;
  EXPECT_EQ(tovMethodProc(state(), rec(g))->ident, id("__tovM_A_g"));
  // The method's own external name becomes that of its procedure.
  tovUseMethodProcName(state(), r);
  EXPECT_STREQ(f->externalName(), proc->externalName());
  const std::string before = g->externalName();
  tovUseMethodProcName(state(), rec(g));
  EXPECT_EQ(g->externalName(), before);
}

TEST_F(TovMethodRecordTest, AnAbiStyle3ClassMakesInitStubsOfVirtualAndSpecialMethods) {
  noMangling();
  stacks.push("TOVAbiStyle3", 1, true);
  FeClassType *a = makeClass("A");
  tovSetClassExternalName(state(), *a->tovClassInfo, "A", true, true, nullptr);
  FeFunctionDecl *v = method(a, "v");
  // Naming is the step that makes the init stub, so the virtual flag has to be there before
  // tovMethodName. tovDestruct gets a stub through its special name without being marked virtual;
  // p, neither of the two, gets none.
  v->flags |= kFeDeclVirtual;
  tovMethodName(state(), rec(v), false);
  EXPECT_NE(rec(v).initStub, nullptr);
  TovMethodRecord &special = rec(method(a, "tovDestruct"));
  tovMethodName(state(), special, false);
  EXPECT_EQ(special.flags2 & TovMethodRecord::kSpecialName, TovMethodRecord::kSpecialName);
  EXPECT_NE(special.initStub, nullptr);
  TovMethodRecord &plain = rec(method(a, "p"));
  tovMethodName(state(), plain, false);
  EXPECT_EQ(plain.initStub, nullptr);
  EXPECT_TRUE(tovUsesAbiStyle3(plain));
}

TEST_F(TovMethodRecordTest, AnOverridingMethodTakesTheNameAndIntroducingClass) {
  noMangling();
  FeClassType *base = makeClass("Base"), *derived = makeClass("Derived");
  // The base link is what lets Base become the introducing class of the override. Lone below has
  // no bases, so a method of the same name in Other does not make Other its introducer.
  derived->bases = {{base, 0, 0}};
  FeDecl *bf = method(base, "f");
  tovSetMethodName(state(), rec(bf), "fName", true, true);
  TovMethodRecord &df = rec(method(derived, "f"));
  tovInheritMethod(state(), df, rec(bf));
  EXPECT_EQ(df.externalName, "fName");
  EXPECT_EQ(df.introducingClass, base->tovClassInfo);
  EXPECT_EQ(df.owningClass, derived->tovClassInfo);
  // A method the base does not have keeps its own class as the introducer.
  FeClassType *other = makeClass("Other");
  FeDecl *of = method(other, "f");
  TovMethodRecord &dg = rec(method(makeClass("Lone"), "f"));
  tovInheritMethod(state(), dg, rec(of));
  EXPECT_EQ(dg.introducingClass, dg.owningClass);
}

TEST_F(TovMethodRecordTest, StaticMembersAndStubFunctions) {
  noMangling();
  FeClassType *a = makeClass("A");
  tovSetClassExternalName(state(), *a->tovClassInfo, "A", true, true, nullptr);
  struct Case {
    const char *name;
    uint8_t storage;
    uint32_t flags;
    const char *key;
  } const cases[] = {
      {"__tf12count", kFeStatic, 1u << 7, "count"}, {"__tf12", kFeStatic, 1u << 7, "__tf12"},
      {"__tf12count", kFeStatic, 0, "__tf12count"}, {"__tf12count", 0, 1u << 7, "__tf12count"},
      {"plain", kFeStatic, 1u << 7, "plain"},
  };
  // The key is what follows "__tf" and the digits, so __tf12count gives count. It takes static
  // storage and flag bit 7 together and a rest that is not empty; otherwise the whole name is the
  // key.
  for (const Case &c : cases) {
    FeVarDecl d(id(c.name), a);
    d.storage = c.storage;
    d.flags = c.flags;
    EXPECT_EQ(tovStaticMemberKey(&d), id(c.key)) << c.name;
  }
  auto member = std::make_unique<FeExternObjectDecl>(id("s"), a);
  member->type = feBuiltinType('l');
  member->storage = kFeStatic;
  tovAttachDataRecord(*member, *a->tovClassInfo);
  // A separate variable, __tovS_A_s, stands for the member and is made once; the member itself
  // ends up with an empty external name.
  FeDecl *var = tovStaticMemberVariable(state(), member.get());
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(var->ident, id("__tovS_A_s"));
  EXPECT_EQ(var->type, member->type);
  EXPECT_STREQ(member->externalName(), "");
  EXPECT_EQ(tovStaticMemberVariable(state(), member.get()), var);

  FeFunctionDecl *f = method(a, "f");
  FeDecl *stub = tovStubFunction(state(), f);
  ASSERT_NE(stub, nullptr);
  EXPECT_EQ(tovStubFunction(state(), f), stub);
  EXPECT_NE(tovStubFunction(state(), method(a, "g")), stub);
  EXPECT_EQ(stub->storageClass(), kFeStatic);
  EXPECT_TRUE(stub->flags & kFeDeclImplicit);
  EXPECT_NE(stub->type, f->type);
  // Looked up with a null scope, which shows that the stub was entered at file scope and not in A.
  EXPECT_EQ(id(stub->ident->text)->findOrdinary(nullptr)->decl, stub);
}

TEST_F(TovMethodRecordTest, InitialisersAndGeneratedSpecialMembersAreRecognised) {
  noMangling();
  FeClassType *a = makeClass("A");
  struct Case {
    const char *name;
    bool initialiser, defaultInit;
  } const cases[] = {
      {"tovDefaultInit", true, true},
      {"tovDefaultCopyInit", true, false},
      {"tovDefaultConstVCopyInit", true, false},
      {"tovDefaultAssign", false, false},
      {"tovdefaultinit", false, false},
  };
  // The names are matched with their case, unlike the registry's keys, so tovdefaultinit is not
  // recognised. A copy initialiser counts as an initialiser but not as the default one.
  for (const Case &c : cases) {
    TovMethodRecord &r = rec(method(a, c.name));
    EXPECT_EQ(tovIsInitialiser(state(), r), c.initialiser) << c.name;
    EXPECT_EQ(tovIsDefaultInit(state(), r), c.defaultInit) << c.name;
  }
  FeClassType *b = makeClass("B");
  EXPECT_TRUE(tovIsGeneratedSpecialMember(method(b, "__dftcpas")));
  EXPECT_FALSE(tovIsGeneratedSpecialMember(method(b, "f")));
  // __as is recognised once it is implicit and as long as kSpecial is not set, so the flags are
  // changed one at a time; __dftcpas needs no implicit flag.
  FeFunctionDecl *as = method(b, "__as");
  EXPECT_FALSE(tovIsGeneratedSpecialMember(as)); // written by the user
  as->flags |= kFeDeclImplicit;
  EXPECT_TRUE(tovIsGeneratedSpecialMember(as));
  rec(as).flags1 |= TovMethodRecord::kSpecial;
  EXPECT_FALSE(tovIsGeneratedSpecialMember(as));
}

} // namespace
} // namespace orx::fe
