// Class data variables: their structs, names, numbering of the class's methods and renaming.
#include "../src/tov_class_data.h"
#include "../src/tov_class_details.h"
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "../src/tov_generated_records.h"
#include "../src/tov_method_record.h"
#include "fe/fe_decl.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_class_object.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::golden;
using testing::GoldenLines;
using testing::takeText;
// Checks the variables generated for a class: the struct type of each, its name, whether it is
// imported, and what renaming the class does to it. Tests make a class, add methods and attributes
// with their records, and then ask for a variable; its struct is read back through members(). The
// same declaration comes back when a variable is asked for again, so pointers kept from the first
// request can be checked after a rename. The methods' slot numbers and stubs are read from their
// records once the variable exists.
class TovClassDataTest : public testing::TovFixture {
protected:
  TovClassDataTest() { stacks.push("TOVNoMangling", 1, true); }
  // Uses the class's own name as its external name, so the symbols can be predicted: A gives
  // AClassData. The renaming tests set the name themselves, with a false fifth argument.
  FeClassType *named(const char *name) {
    FeClassType *c = makeClass(name);
    tovSetClassExternalName(state(), *c->tovClassInfo, name, true, true, nullptr);
    return c;
  }
  // Makes a void method without parameters that has the token call flag. The class scope takes
  // over the declaration, and the returned pointer stays usable for reading its record.
  FeFunctionDecl *method(FeClassType *cls, const char *name) {
    auto f = std::make_unique<FeFunctionDecl>(id(name), cls);
    auto *type = feFunctionOf(feBuiltinType('v'), {}, 0);
    type->functionFlags |= kTovFnTokenCall;
    f->type = type;
    f->setMemberOffset(0);
    FeFunctionDecl *d = f.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    tovAttachMethodRecord(state(), *d, *cls->tovClassInfo);
    return d;
  }
  FeDecl *attribute(FeClassType *cls, const char *name, uint8_t flags) {
    auto v = std::make_unique<FeMemberVarDecl>(id(name), cls);
    v->type = feBuiltinType('i');
    v->attributeFlags = kTovAttribute | flags;
    FeDecl *d = v.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    tovAttachDataRecord(*d, *cls->tovClassInfo);
    return d;
  }
  // The struct's members: "name:type", unnamed ones as "-:type".
  static std::vector<std::string> members(FeDecl *variable) {
    std::vector<std::string> out;
    // The cast is unchecked: the variable passed in must have a struct type.
    auto *s = static_cast<FeClassType *>(variable->type);
    for (FeBinding *b = s->members.head; b; b = b->link) {
      const std::string name = b->decl->ident->text;
      // Generated names such as `__12` become "-", so the golden text does not depend on their
      // numbering. `__e1` has no digit after the underscores and is kept.
      const bool unnamed = name.size() > 2 && name[0] == '_' && name[1] == '_' &&
                           std::isdigit(static_cast<unsigned char>(name[2]));
      out.push_back((unnamed ? std::string("-") : name) + ":" + b->decl->type->declText());
    }
    return out;
  }
};

TEST_F(TovClassDataTest, TheClassDataHoldsTheClassesOwnMethodSlots) {
  GoldenLines lines;
  FeClassType *base = named("Base");
  FeClassType *a = named("A");
  FeFunctionDecl *f = method(a, "f");
  FeFunctionDecl *inherited = method(a, "o");
  // Makes Base the introducing class of o. A therefore gives it no slot: its index is -1 and it
  // has no entry name, while f gets index 1 and `__e1`.
  tovSetIntroducingClass(state(), *tovMethodRecordOf(inherited), base->tovClassInfo);
  attribute(a, "ro", kTovReadonly);
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *data = tovClassDataVariable(state(), r, false);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->ident, id("AClassData"));
  EXPECT_EQ(data->storageClass(), kFeExtern);
  EXPECT_EQ(data->scope(), nullptr);
  lines.addList("members", members(data));
  EXPECT_EQ(tovMethodRecordOf(f)->entryIndex, 1);
  EXPECT_EQ(tovMethodEntryIdent(state(), *tovMethodRecordOf(f)), id("__e1"));
  EXPECT_EQ(tovMethodRecordOf(inherited)->entryIndex, -1);
  EXPECT_EQ(tovMethodEntryIdent(state(), *tovMethodRecordOf(inherited)), nullptr);
  EXPECT_EQ(tovClassDataVariable(state(), r, false), data); // once
  EXPECT_FALSE(data->imported);
  EXPECT_EQ(lines.text(),
            golden("class_data_the_class_data_holds_the_classes_own_method_slots.txt"));
}

TEST_F(TovClassDataTest, OnlyInheritedMethodsLeaveTheClassObjectAlone) {
  GoldenLines lines;
  FeClassType *base = named("Base");
  FeClassType *a = named("A");
  // The class's single method is introduced by Base, so no method slot of A's own is left to put
  // in the struct.
  tovSetIntroducingClass(state(), *tovMethodRecordOf(method(a, "o")), base->tovClassInfo);
  lines.addList("members", members(tovClassDataVariable(state(), *a->tovClassInfo, false)));
  EXPECT_EQ(lines.text(),
            golden("class_data_only_inherited_methods_leave_the_class_object_alone.txt"));
}

TEST_F(TovClassDataTest, TheOtherVariablesAndTheirStructs) {
  GoldenLines lines;
  FeClassType *a = named("A");
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *info = tovClassInfoVariable(state(), r, false);
  EXPECT_EQ(info->ident, id("__tovC_A_ClassInfo"));
  lines.addList("members", members(info));
  FeDecl *c = tovCClassDataVariable(state(), r, false);
  EXPECT_EQ(c->ident, id("ACClassData"));
  lines.addList("members", members(c));
  FeClassType *details = tovDetailsStructType(state());
  // The struct type is shared: a second request must return the same type, not an equal copy.
  EXPECT_EQ(tovDetailsStructType(state()), details);
  int count = 0;
  for (FeBinding *b = details->members.head; b; b = b->link)
    ++count;
  EXPECT_EQ(count, 15);
  // The struct is reached through its tag in the outermost scope, after the details type has been
  // asked for.
  FeBinding *mtab = id("__mtab")->findTag(nullptr);
  ASSERT_NE(mtab, nullptr);
  count = 0;
  for (FeBinding *b = static_cast<FeClassType *>(mtab->decl->type)->members.head; b; b = b->link)
    ++count;
  EXPECT_EQ(count, 9);
  EXPECT_TRUE(static_cast<FeClassType *>(mtab->decl->type)->defined);
  EXPECT_EQ(lines.text(), golden("class_data_the_other_variables_and_their_structs.txt"));
}

TEST_F(TovClassDataTest, TheRootClassesDataIsImported) {
  // Neither class is marked imported here; the name is enough for the class data and the C class
  // data. The class information is still not imported.
  for (const char *name : {"TOVObject", "TOVClass"}) {
    TovClassRecord &r = *named(name)->tovClassInfo;
    EXPECT_TRUE(tovClassDataVariable(state(), r, false)->imported) << name;
    EXPECT_TRUE(tovCClassDataVariable(state(), r, false)->imported) << name;
    EXPECT_FALSE(tovClassInfoVariable(state(), r, false)->imported) << name;
  }
  FeClassType *imported = named("Imp");
  // The mark is set before the variable is asked for. Own is the counterpart without a mark.
  imported->imported = true;
  EXPECT_TRUE(tovClassDataVariable(state(), *imported->tovClassInfo, false)->imported);
  EXPECT_FALSE(tovClassDataVariable(state(), *named("Own")->tovClassInfo, false)->imported);
}

TEST_F(TovClassDataTest, RenamingTheClassRenamesItsSymbols) {
  FeClassType *a = makeClass("A");
  TovClassRecord &r = *a->tovClassInfo;
  tovSetClassExternalName(state(), r, "First", true, false, nullptr);
  FeDecl *data = tovClassDataVariable(state(), r, false);
  FeDecl *info = tovClassInfoVariable(state(), r, false);
  EXPECT_EQ(data->ident, id("FirstClassData"));
  tovSetClassExternalName(state(), r, "Second", true, false, nullptr);
  // The variables were made under the first name, and the rename has to reach those same
  // declarations through their external names.
  EXPECT_STREQ(data->externalName(), "SecondClassData");
  EXPECT_STREQ(info->externalName(), "__tovC_Second_ClassInfo");
  EXPECT_EQ(r.cClassDataVar, nullptr); // not made by the renaming
  EXPECT_TRUE(diagnostics.reports.empty());
}

// The creation function keeps its identifier: a macro of the new name stands for it.
TEST_F(TovClassDataTest, RenamingRenamesEachOfTheFourSymbolsMade) {
  std::vector<std::string> macros;
  // Records each macro as "name=value". The callback refers to the local vector, so it must not be
  // called after this test's body ends.
  state().host.definePredefined = [&macros](const char *name, const char *value) {
    macros.push_back(std::string(name) + "=" + value);
  };
  TovClassRecord &r = *makeClass("A")->tovClassInfo;
  tovSetClassExternalName(state(), r, "First", true, false, nullptr);
  // The order matches that of the wanted names below, which are compared by index.
  FeDecl *const made[] = {tovClassDataVariable(state(), r, false),
                          tovCClassDataVariable(state(), r, false),
                          tovClassInfoVariable(state(), r, false), tovNewClassFunction(state(), r)};
  for (FeDecl *d : made)
    ASSERT_NE(d, nullptr);
  EXPECT_EQ(made[3]->ident, id("FirstNewClass"));
  tovSetClassExternalName(state(), r, "Second", true, false, nullptr);
  const char *const want[] = {"SecondClassData", "SecondCClassData", "__tovC_Second_ClassInfo",
                              "SecondNewClass"};
  for (size_t i = 0; i < std::size(want); ++i)
    EXPECT_STREQ(made[i]->externalName(), want[i]);
  EXPECT_EQ(macros, std::vector<std::string>{"SecondNewClass=FirstNewClass"});
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(TovClassDataTest, AnAbiStyle3ClassDeclaresItsMembersSymbols) {
  // The style is on before the class is made and stays on for the whole test.
  stacks.push("TOVAbiStyle3", 1, true);
  FeClassType *a = named("A");
  FeFunctionDecl *f = method(a, "f");
  FeFunctionDecl *v = method(a, "v");
  // The record is already attached at this point; the virtual flag still counts, because the stubs
  // are asked for later.
  v->flags |= kFeDeclVirtual;
  FeFunctionDecl *init = method(a, "tovDefaultInit");
  tovMethodName(state(), *tovMethodRecordOf(init), false);
  // Asking for the declaration alone is enough to declare the members' symbols. The records read
  // next show which: f has a procedure but no init stub, v has both stubs, and tovDefaultInit has
  // an init stub.
  tovClassInfoVariable(state(), *a->tovClassInfo, false);
  EXPECT_NE(tovMethodRecordOf(f)->methodProc, nullptr);
  EXPECT_EQ(tovMethodRecordOf(f)->initStub, nullptr);
  EXPECT_NE(tovMethodRecordOf(v)->initStub, nullptr);
  EXPECT_NE(tovMethodRecordOf(v)->redispatchStub, nullptr);
  EXPECT_NE(tovMethodRecordOf(init)->initStub, nullptr);
  // The special-member table lists the one own special member, through its stub.
  const std::string table = takeText(tovSpecialMemberTable(state(), *a->tovClassInfo));
  // The table comes back as an address expression, possibly converted, so the name is what follows
  // the last ampersand.
  const size_t amp = table.rfind('&');
  ASSERT_NE(amp, std::string::npos) << table;
  FeBinding *b = id(table.substr(amp + 1).c_str())->findOrdinary(nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<FeArrayType *>(b->decl->type)->bound, 1);
  const FeInitNode *rows = tovGeneratedInitialiser(state(), b->decl);
  ASSERT_NE(rows, nullptr);
  ASSERT_NE(rows->nested, nullptr);
  // One row and no successor, in step with the bound of 1: f and v are not listed.
  EXPECT_EQ(rows->nested->next, nullptr);
  EXPECT_NE(id("__tovM_A_f")->findOrdinary(nullptr), nullptr);
}

} // namespace
} // namespace orx::fe
