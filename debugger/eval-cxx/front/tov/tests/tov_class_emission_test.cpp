// The emitted records of a class: the class-initialisation block, its method tables, the class
// details and the static class information.
#include "../src/tov_class_data.h"
#include "../src/tov_class_details.h"
#include "../src/tov_class_entries.h"
#include "../src/tov_class_init_block.h"
#include "../src/tov_class_names.h"
#include "../src/tov_class_record.h"
#include "../src/tov_generated_records.h"
#include "../src/tov_method_record.h"
#include "../src/tov_method_tables.h"
#include "../src/tov_static_class_info.h"
#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"

#include "tov_expr_text.h"
#include "tov_fixture.h"
#include "tov_golden.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

using testing::exprText;
using testing::golden;
using testing::GoldenLines;
using testing::takeText;

// Builds small classes, runs the emitters on them and reads the generated initialisers back as
// text. Tests that need entries add the members first, then call tovBuildClassEntries, then emit.
// An emitter returns a declaration or an expression that refers to one; takeText gives the
// expression's text, addressed() finds the declaration it names, and elements() or rows() list
// that declaration's values. Chains of records are followed by repeating these steps. Values are
// checked by position or against golden text, and the generated names are numbered per kind in the
// order they are made.
class TovClassEmissionTest : public testing::TovFixture {
protected:
  TovClassEmissionTest() {
    stacks.push("TOVNoMangling", 1, true);
    switches.switches[1] = 1; // not WKR classes
  }
  FeClassType *named(const char *name) {
    FeClassType *c = makeClass(name);
    tovSetClassExternalName(state(), *c->tovClassInfo, name, true, true, nullptr);
    return c;
  }
  // A null result stands for void. With token false the method lacks the token call flag, which
  // keeps it out of the method definitions. The flags are set before the declaration enters the
  // class scope.
  FeFunctionDecl *method(FeClassType *cls, const char *name, bool token = true, uint32_t flags = 0,
                         FeType *result = nullptr, std::vector<FeParamEntry> params = {}) {
    auto f = std::make_unique<FeFunctionDecl>(id(name), cls);
    auto *type = feFunctionOf(result ? result : feBuiltinType('v'), std::move(params), 0);
    if (token)
      type->functionFlags |= kTovFnTokenCall;
    f->type = type;
    f->flags |= flags;
    f->setMemberOffset(0);
    FeFunctionDecl *d = f.release();
    feEnterDecl(d, cls, false, kFeBindDeclared);
    // The record is attached and named in one step; the name given here is the text the id tables
    // later show.
    tovSetMethodName(state(), tovAttachMethodRecord(state(), *d, *cls->tovClassInfo), name, true,
                     true);
    return d;
  }
  // The texts of a generated declaration's elements, one level down.
  std::vector<std::string> elements(const FeDecl *d) {
    std::vector<std::string> out;
    const FeInitNode *init = d ? tovGeneratedInitialiser(state(), d) : nullptr;
    // A missing declaration or initialiser gives an empty list. An element without an expression
    // gives an empty string, so the indices still match the positions in the record.
    for (const FeInitNode *n = init ? init->nested.get() : nullptr; n; n = n->next.get())
      out.push_back(n->chain.empty() ? "" : exprText(n->chain.at(0)));
    return out;
  }
  // The members of each struct element of a generated array.
  std::vector<std::vector<std::string>> rows(const FeDecl *d) {
    std::vector<std::vector<std::string>> out;
    const FeInitNode *init = d ? tovGeneratedInitialiser(state(), d) : nullptr;
    // A struct without members still adds an empty row, which keeps row numbers in line with the
    // array's elements.
    for (const FeInitNode *n = init ? init->nested.get() : nullptr; n; n = n->next.get()) {
      out.emplace_back();
      for (const FeInitNode *m = n->nested.get(); m; m = m->next.get())
        out.back().push_back(m->chain.empty() ? "" : exprText(m->chain.at(0)));
    }
    return out;
  }
  // A block's elements, numbered from 1, with fresh names shown as "__#".
  std::string blockText(const FeDecl *block) {
    std::string text;
    int n = 1;
    for (const std::string &e : elements(block))
      text += std::to_string(n++) + ": " + e + "\n";
    // Only underscores directly followed by digits match: `__12` becomes `__#`, while `__tov_cib0`
    // keeps its number.
    return std::regex_replace(text, std::regex("__[0-9]+"), "__#");
  }
  // Looks in the outermost scope alone, and gives null for a name not declared there.
  static FeDecl *declared(const std::string &name) {
    FeBinding *b = identLookup(name.c_str(), -1, true)->findOrdinary(nullptr);
    return b ? b->decl : nullptr;
  }
  // The declaration whose address (possibly converted) the text takes.
  static FeDecl *addressed(const std::string &text) {
    // For `(void(*)())&v` this looks up v. A text without an ampersand, such as the constant 0,
    // gives null, so a test for non-null also shows that a table was emitted.
    const size_t amp = text.rfind('&');
    return amp == std::string::npos ? nullptr : declared(text.substr(amp + 1));
  }
  static FeDecl *addressed(const FeExpr *e) { return addressed(exprText(e)); }
  // For an expression nobody else holds: retaining and then releasing it lets it go.
  static void drop(FeExpr *e) {
    feRetain(e);
    feRelease(e);
  }
};

TEST_F(TovClassEmissionTest, TheMinimalClassesBlock) {
  GoldenLines lines;
  TovClassRecord &r = *named("A")->tovClassInfo;
  tovBuildClassEntries(state(), r);
  FeDecl *block = tovEmitClassInitBlock(state(), r);
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block->ident->text, "__tov_cib0");
  EXPECT_EQ(block->storageClass(), kFeStatic);
  EXPECT_EQ(block->type, tovClassInitBlockType(state()));
  EXPECT_TRUE(block->compilerGenerated);
  // Flags 0x24030; no second style: no class data addresses, but the class information's; empty
  // tables are the constant 0.
  EXPECT_EQ(blockText(block), golden("class_init_block_minimal.txt"));
  const std::vector<std::string> e = elements(block);
  // Guards the fixed positions used below. The block has 40 elements even for a class without
  // members.
  ASSERT_EQ(e.size(), 40u);
  ASSERT_NE(r.idTableVar, nullptr);
  // The id table is named directly, without an ampersand, so its name is compared and addressed()
  // is not used.
  EXPECT_EQ(e[18], r.idTableVar->ident->text);
  lines.addList("elements", elements(r.idTableVar));
  EXPECT_EQ(addressed(e[22]), r.classInfoVar);

  // Asked again: the same declaration, nothing emitted.
  const size_t generated = state().generatedInitialisers.size();
  // The block is remembered in the class record; comparing the number of initialisers shows that
  // no part of it was built a second time.
  EXPECT_EQ(tovEmitClassInitBlock(state(), r), block);
  EXPECT_EQ(state().generatedInitialisers.size(), generated);
  EXPECT_EQ(lines.text(), golden("class_emission_the_minimal_classes_block.txt"));
}

// The block of a class with a base and two token methods, one virtual, against its golden text
// (fresh names shown as "__#").
TEST_F(TovClassEmissionTest, TheBlockOfAClassWithMethodsMatchesItsGoldenText) {
  FeClassType *base = named("Base");
  FeClassType *a = named("A");
  // The base is set before the entries are built, so that the build sees it.
  a->bases = {{base, 0, 0}};
  method(a, "v", true, kFeDeclVirtual);
  method(a, "f", true, kFeDeclDefined);
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  EXPECT_EQ(blockText(tovEmitClassInitBlock(state(), r)), golden("class_init_block_methods.txt"));
}

TEST_F(TovClassEmissionTest, BlocksAreNumberedInTheOrderTheyAreMade) {
  TovClassRecord &b = *named("B")->tovClassInfo;
  TovClassRecord &a = *named("A")->tovClassInfo;
  // B is asked for first and gets 0, A gets 1. The number counts blocks, so it says nothing about
  // the class.
  EXPECT_STREQ(tovEmitClassInitBlock(state(), b)->ident->text, "__tov_cib0");
  EXPECT_STREQ(tovEmitClassInitBlock(state(), a)->ident->text, "__tov_cib1");
}

TEST_F(TovClassEmissionTest, TheSecondStyleGivesTheClassDataAddresses) {
  stacks.push("TOVAbiStyle2", 1, true);
  TovClassRecord &r = *named("A")->tovClassInfo;
  const std::vector<std::string> e = elements(tovEmitClassInitBlock(state(), r));
  ASSERT_EQ(e.size(), 40u);
  // The test never asks for these two variables itself: emitting the block under this style makes
  // them and stores them in the class record.
  EXPECT_EQ(addressed(e[20]), r.classDataVar);
  EXPECT_EQ(addressed(e[21]), r.cClassDataVar);
}

TEST_F(TovClassEmissionTest, MethodDefinitionsByKind) {
  FeClassType *a = named("A");
  FeDecl *v = method(a, "v", true, kFeDeclVirtual);
  FeDecl *d = method(a, "d", true, kFeDeclDefined);
  FeDecl *p = method(a, "p");
  // With bit 22 set beside the virtual flag, the row names `__PureVirtualCalled` as the procedure
  // and not the method itself.
  FeDecl *pure = method(a, "pure", true, kFeDeclVirtual | (1u << 22));
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  // Defined and undefined methods are counted apart; the table holds both, so its bound is the
  // sum.
  ASSERT_EQ(r.introducedDefinedCount + r.introducedCount, 4);
  FeDecl *table = addressed(takeText(tovEmitMethodDefinitions(state(), r)));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(static_cast<FeArrayType *>(table->type)->bound, 4);
  const auto all = rows(table);
  ASSERT_EQ(all.size(), 4u);
  struct Case {
    FeDecl *member;
    const char *kind;
    std::string procedure;
  };
  // The rows come in the order the methods were added. Both virtual methods give 4, the defined
  // one gives 0, and the one with neither flag gives 2.
  const Case cases[] = {
      {v, "4", "(void(*)())&v"},
      {d, "0", "(void(*)())&d"},
      {p, "2", "(void(*)())&p"},
      {pure, "4", "(void(*)())&__PureVirtualCalled"},
  };
  for (size_t i = 0; i < 4; ++i) {
    const auto &row = all[i];
    ASSERT_EQ(row.size(), 10u);
    EXPECT_EQ(row[0], cases[i].kind) << i;
    EXPECT_EQ(row[1], "0");
    // The token stub's external reference: storage that carries the stub's name.
    FeDecl *storage = addressed(row[2]);
    ASSERT_NE(storage, nullptr) << row[2];
    // Asking for the stub here gives the name to compare with: the row addresses a separate
    // storage declaration that carries the stub's external name, not the stub.
    FeDecl *stub = tovTokenStub(state(), cases[i].member);
    ASSERT_NE(stub, nullptr);
    EXPECT_STREQ(storage->externalName(), stub->ident->text);
    EXPECT_STREQ(storage->type->declText(), "char[36]");
    EXPECT_EQ(row[3], cases[i].procedure);
    EXPECT_EQ(row[4], "0");
    EXPECT_EQ(row[5], "0");
    EXPECT_NE(addressed(row[6]), nullptr) << row[6]; // the method information record
    EXPECT_EQ(row[7], "0");                          // no second style: no token slot
    EXPECT_EQ(row[8], "0");
    EXPECT_EQ(row[9], "1");
  }
}

TEST_F(TovClassEmissionTest, AClassWithoutTokenMethodsHasNoMethodDefinitions) {
  FeClassType *a = named("A");
  // The class does have a method, but one without the token call flag, so elements 32 and 33 stay
  // 0.
  method(a, "plain", false);
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  const std::vector<std::string> e = elements(tovEmitClassInitBlock(state(), r));
  ASSERT_EQ(e.size(), 40u);
  EXPECT_EQ(e[32], "0");
  EXPECT_EQ(e[33], "0");
}

TEST_F(TovClassEmissionTest, StubTablesAddressTheIdTableSlots) {
  FeClassType *a = named("A");
  FeDecl *v = method(a, "v", true, kFeDeclVirtual);
  method(a, "p");
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  // p is not virtual and is not counted, so the table has a row for v alone.
  ASSERT_EQ(r.virtualCount, 1);
  FeDecl *table = addressed(takeText(tovEmitStubTable(state(), r, true)));
  ASSERT_NE(table, nullptr);
  ASSERT_NE(r.idTableVar, nullptr);
  GoldenLines lines;
  lines.addRows("rows", rows(table));
  // The table's name and the slot index are filled into the golden text from the records, so the
  // text does not fix their numbering.
  EXPECT_EQ(lines.text(), golden("class_emission_stub_tables_address_the_id_table_slots.txt",
                                 {{"idTable", r.idTableVar->ident->text},
                                  {"index", std::to_string(tovMethodRecordOf(v)->idsIndex)}}));
  // The inherited table is empty in this system.
  EXPECT_EQ(takeText(tovEmitStubTable(state(), r, false)), "0");
}

TEST_F(TovClassEmissionTest, TheThirdStyleReferencesTheStubs) {
  stacks.push("TOVAbiStyle3", 1, true);
  FeClassType *a = named("A");
  FeDecl *v = method(a, "v", true, kFeDeclVirtual);
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  FeDecl *table = addressed(takeText(tovEmitStubTable(state(), r, true)));
  ASSERT_NE(table, nullptr);
  const auto all = rows(table);
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0].size(), 3u);
  TovMethodRecord &m = *tovMethodRecordOf(v);
  FeDecl *init = addressed(all[0][1]);
  FeDecl *redispatch = addressed(all[0][2]);
  ASSERT_NE(init, nullptr);
  ASSERT_NE(redispatch, nullptr);
  // The storage and the stub are different declarations tied together by this name, which is why
  // names are compared here and not pointers.
  EXPECT_STREQ(init->externalName(), tovInitStub(state(), m)->ident->text);
  EXPECT_STREQ(init->type->declText(), "char[20]");
  EXPECT_STREQ(redispatch->externalName(), tovRedispatchStub(state(), m)->ident->text);

  // The stub method entry of a member takes the missing stubs from its record.
  std::unique_ptr<FeInitNode> list;
  // The emitter appends at the position tail points to, so it has to start at the empty head of
  // the list.
  std::unique_ptr<FeInitNode> *tail = &list;
  // Both stub arguments are null, and with the third style on they are looked up through the
  // member's record.
  tovEmitStubMethodEntry(state(), r, tail, v, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->nested, nullptr);
  EXPECT_NE(addressed(list->nested->chain.at(0)), nullptr);
  // Two steps along the nested list is the third value, the method's own procedure.
  EXPECT_EQ(exprText(list->nested->next->next->chain.at(0)), "(void(*)())&v");
}

TEST_F(TovClassEmissionTest, AnExportedClassExportsItsStubStorage) {
  FeClassType *a = named("A");
  FeClassType *b = named("B");
  b->exported = true;
  FeDecl *f = method(a, "f");
  FeDecl *g = method(b, "g");
  // The export mark comes from the class passed in, not from the stub: A is not exported and B is.
  FeDecl *plain = addressed(takeText(tovStubExternalReference(
      state(), *a->tovClassInfo, tovTokenStub(state(), f), TovStubKind::Token)));
  FeDecl *exported = addressed(takeText(tovStubExternalReference(
      state(), *b->tovClassInfo, tovTokenStub(state(), g), TovStubKind::Redispatch)));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(exported, nullptr);
  EXPECT_FALSE(plain->exportMark);
  EXPECT_TRUE(exported->exportMark);
  EXPECT_STREQ(exported->type->declText(), "char[36]");
  EXPECT_NE(exported->type, plain->type); // the second 36-byte form
  // A missing stub gives the constant 0, so a caller can pass null without testing for it first.
  EXPECT_EQ(
      takeText(tovStubExternalReference(state(), *a->tovClassInfo, nullptr, TovStubKind::Init)),
      "0");
}

TEST_F(TovClassEmissionTest, WithoutTheThirdStyleStubEntriesAreZero) {
  GoldenLines lines;
  FeClassType *a = named("A");
  FeDecl *f = method(a, "f");
  std::unique_ptr<FeInitNode> list;
  std::unique_ptr<FeInitNode> *tail = &list;
  // The same call as in the third-style test, but with that style off: null stubs are not looked
  // up from the record.
  tovEmitStubMethodEntry(state(), *a->tovClassInfo, tail, f, nullptr, nullptr);
  std::vector<std::string> values;
  for (const FeInitNode *n = list->nested.get(); n; n = n->next.get())
    values.push_back(exprText(n->chain.at(0)));
  lines.addList("values", values);
  EXPECT_EQ(lines.text(),
            golden("class_emission_without_the_third_style_stub_entries_are_zero.txt"));
}

TEST_F(TovClassEmissionTest, GeneratedMethodsNameThemselvesAndTheirSlots) {
  GoldenLines lines;
  stacks.push("TOVAbiStyle2", 1, true);
  FeClassType *a = named("A");
  FeDecl *g = method(a, "g");
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  // The list and its count are separate fields. Filling them by hand means setting both, or the
  // table would not match its list.
  r.generatedMethods = {{2, g}};
  r.generatedMethodCount = 1;
  FeDecl *table = addressed(takeText(tovEmitGeneratedMethodTable(state(), r)));
  ASSERT_NE(table, nullptr);
  const auto all = rows(table);
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0].size(), 3u);
  FeDecl *pointerId = addressed(all[0][0]);
  ASSERT_NE(pointerId, nullptr);
  // Two steps: the first column addresses a pointer, and that pointer's first element addresses
  // the array that holds the name.
  lines.addList("elements", elements(addressed(elements(pointerId).at(0))));
  lines.add("slot", all[0][1]);
  EXPECT_EQ(all[0][2], "0"); // no third style
  EXPECT_EQ(lines.text(),
            golden("class_emission_generated_methods_name_themselves_and_their_slots.txt",
                   {{"classData", r.classDataVar->ident->text},
                    {"entry", tovMethodEntryIdent(state(), *tovMethodRecordOf(g))->text}}));
}

TEST_F(TovClassEmissionTest, MethodInformationRecords) {
  GoldenLines lines;
  FeClassType *a = named("A");
  FeType *d = feBuiltinType('d');
  FeType *f = feBuiltinType('f');
  FeType *i = feBuiltinType('i');
  struct Case {
    const char *what;
    FeType *result;
    std::vector<FeParamEntry> params;
    std::vector<std::string> record;
  };
  // The second value is the size of the arguments: 8 bytes come before the parameters, so an int
  // and a double give 8 + 4 + 8 = 20. The first value depends on the result type; void, int and
  // pointer results all give 0.
  const Case cases[] = {
      {"void", nullptr, {}, {"0", "8", "0"}},
      {"double result", d, {}, {"4", "8", "0"}},
      {"float result", f, {}, {"2", "8", "0"}},
      {"char result", feBuiltinType('c'), {}, {"10", "8", "0"}},
      {"short result", feBuiltinType('s'), {}, {"12", "8", "0"}},
      {"pointer result", FeType::pointerTo(i, nullptr), {}, {"0", "8", "0"}},
      {"int and double", i, {FeParamEntry{i}, FeParamEntry{d}}, {"0", "20", "0"}},
  };
  int n = 0;
  // The methods pass an Environment: two argument slots before the parameters.
  for (const Case &c : cases) {
    // The methods share one class, so each gets a name of its own: m0, m1 and so on.
    FeDecl *m = method(a, ("m" + std::to_string(n++)).c_str(), true, 0, c.result, c.params);
    EXPECT_EQ(elements(addressed(takeText(tovMethodInfo(state(), *a->tovClassInfo, m)))), c.record)
        << c.what;
  }
  // With the target's map, the floating-point parameters are listed by their offsets.
  state().host.floatParameterMap = true;
  FeDecl *m =
      method(a, "mapped", true, 0, nullptr, {FeParamEntry{f}, FeParamEntry{i}, FeParamEntry{d}});
  const std::vector<std::string> record =
      elements(addressed(takeText(tovMethodInfo(state(), *a->tovClassInfo, m))));
  ASSERT_EQ(record.size(), 3u);
  // This method returns void as well, but with the map the first value is 1 where the void case
  // above had 0.
  EXPECT_EQ(record[0], "1");
  // 8 bytes before the parameters, then 4 for the float, 4 for the int and 8 for the double: 8 + 4
  // + 4 + 8 = 24.
  EXPECT_EQ(record[1], "24");
  // float at 8 (+1), double at 16 (+2, the last).
  lines.addList("elements", elements(addressed(record[2])));
  // Without the Environment argument, or for a static method, one slot.
  FeDecl *e = method(a, "noenv");
  ASSERT_TRUE(e->tovCallFlags & 0x04);
  EXPECT_EQ(tovMethodArgumentBytes(state(), e), 8u);
  // Clearing the bit takes away one 4-byte slot, so the size falls from 8 to 4. The assertion
  // above makes sure the bit was set to begin with.
  e->tovCallFlags &= ~0x04;
  EXPECT_EQ(tovMethodArgumentBytes(state(), e), 4u);
  EXPECT_EQ(lines.text(), golden("class_emission_method_information_records.txt"));
}

TEST_F(TovClassEmissionTest, DetailsRecordsAreNumberedAndPointAtTheBlock) {
  TovClassRecord &r = *named("A")->tovClassInfo;
  // Each call makes a new record with the next number, unlike the block, which is made once per
  // class.
  FeDecl *first = addressed(takeText(tovDetailsRecord(state(), r)));
  FeDecl *second = addressed(takeText(tovDetailsRecord(state(), r)));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(first->ident->text, "__tov_details0");
  EXPECT_STREQ(second->ident->text, "__tov_details1");
  EXPECT_EQ(first->storageClass(), kFeExtern);
  const std::vector<std::string> e = elements(first);
  ASSERT_EQ(e.size(), 24u);
  EXPECT_EQ(e[0], "0");
  EXPECT_NE(addressed(e[1]), nullptr);
  EXPECT_EQ(addressed(e[2]), r.cibVar);
  EXPECT_STREQ(r.cibVar->ident->text, "__tov_cib0");
  EXPECT_EQ(e[6], "0"); // no second style
  EXPECT_EQ(e[19], "1");
  // Both records point to the same block, although the records themselves are separate.
  EXPECT_EQ(elements(second)[2], e[2]); // one block per class
}

TEST_F(TovClassEmissionTest, TheDefineFormsInitialiseTheClassVariables) {
  GoldenLines lines;
  TovClassRecord &r = *named("A")->tovClassInfo;
  // The last argument asks for the definition: the variable gets an initialiser and the defined
  // flag, and the details record it points to is made on the way.
  FeDecl *info = tovClassInfoVariable(state(), r, true);
  ASSERT_NE(info, nullptr);
  const std::vector<std::string> e = elements(info);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0], "0");
  EXPECT_EQ(e[1], "&__tov_details0");
  EXPECT_TRUE(info->flags & kFeDeclDefined);
  lines.addList("elements", elements(tovCClassDataVariable(state(), r, true)));
  lines.addList("elements", elements(tovClassDataVariable(state(), r, true)));
  // The declaration form gives no initialiser.
  TovClassRecord &b = *named("B")->tovClassInfo;
  // B is a fresh class, so the definitions made for A cannot supply an initialiser here.
  EXPECT_EQ(tovGeneratedInitialiser(state(), tovClassInfoVariable(state(), b, false)), nullptr);
  EXPECT_EQ(lines.text(),
            golden("class_emission_the_define_forms_initialise_the_class_variables.txt"));
}

TEST_F(TovClassEmissionTest, TheSpecialMemberTableListsTheClassesOwnSpecialMembers) {
  GoldenLines lines;
  FeClassType *a = named("A");
  FeDecl *copy = method(a, "copy");
  TovClassRecord &r = *a->tovClassInfo;
  // copy has an ordinary name, so it does not count as a special member until it is put in the
  // variant list below.
  EXPECT_EQ(takeText(tovSpecialMemberTable(state(), r)), "0");
  method(a, "tovDefaultInit");
  method(a, "tovDestruct");
  r.copyInitVariants[2].member = copy;
  FeDecl *table = addressed(takeText(tovSpecialMemberTable(state(), r)));
  ASSERT_NE(table, nullptr);
  // Two members are recognised by name and one through the variant list: 2 + 1 = 3.
  EXPECT_EQ(static_cast<FeArrayType *>(table->type)->bound, 3);
  lines.addRows("rows", rows(table));
  // The no-destruct flag leaves the destructor out.
  r.flags |= FeTovClassData::kNoDestruct;
  // The table is built anew from the class's current flags on this call, so the changed flag shows
  // in the rows.
  lines.addRows("rows", rows(addressed(takeText(tovSpecialMemberTable(state(), r)))));
  EXPECT_EQ(
      lines.text(),
      golden("class_emission_the_special_member_table_lists_the_classes_own_special_members.txt"));
}

// The override table holds the substituted variants, the special-member table every own special
// member; neither bound depends on which table, or the class information, was made first.
TEST_F(TovClassEmissionTest, TheOverrideAndSpecialMemberTablesEachCountTheirOwnElements) {
  // The two rounds use separate classes, A and B, so no table or count kept in a class record can
  // carry over from one order to the other.
  for (const bool abi3 : {true, false}) {
    SCOPED_TRACE(abi3 ? "third style, class information first" : "special members first");
    if (abi3)
      stacks.push("TOVAbiStyle3", 1, true);
    FeClassType *a = named(abi3 ? "A" : "B");
    if (abi3)
      stacks.pop("TOVAbiStyle3");
    method(a, "tovDefaultInit");
    method(a, "tovDefaultConstVCopyInit");
    TovClassRecord &r = *a->tovClassInfo;
    tovBuildClassEntries(state(), r);
    ASSERT_EQ(r.specialMemberCount, 3); // plain, const and volatile taken from const volatile
    auto bound = [](const FeDecl *d) { return static_cast<FeArrayType *>(d->type)->bound; };
    FeDecl *special = nullptr;
    if (abi3) {
      // Asked for first on purpose: it touches the special members before either table is made,
      // and must not change the bounds checked below.
      ASSERT_NE(tovClassInfoVariable(state(), r, false), nullptr);
    } else {
      special = addressed(takeText(tovSpecialMemberTable(state(), r)));
    }
    FeExpr *overrides = nullptr;
    // The count returned, the array's bound and the number of rows must agree; here each is 3, for
    // the three substituted variants.
    EXPECT_EQ(tovEmitOverrideTable(state(), r, &overrides), 3);
    FeDecl *table = addressed(takeText(overrides));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(bound(table), 3);
    EXPECT_EQ(rows(table).size(), 3u);
    if (abi3)
      special = addressed(takeText(tovSpecialMemberTable(state(), r)));
    ASSERT_NE(special, nullptr);
    // tovDefaultInit makes one row and the copy variants four, one declared and three substituted:
    // 1 + 4 = 5. Counting the substituted ones twice would give 8.
    EXPECT_EQ(bound(special), 5);
    EXPECT_EQ(rows(special).size(), 5u);
  }
}

TEST_F(TovClassEmissionTest, RedirectsNameTheMethodAndItsSlot) {
  GoldenLines lines;
  FeClassType *a = named("A");
  FeDecl *f = method(a, "f");
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  EXPECT_EQ(takeText(tovRedirectTable(state(), r)), "0");
  // Filled by hand, so the count has to be set along with the list. The 2 given here comes back as
  // the second column of the row.
  r.redirects = {{f, 2}};
  r.redirectCount = 1;
  FeDecl *table = addressed(takeText(tovRedirectTable(state(), r)));
  ASSERT_NE(table, nullptr);
  const auto all = rows(table);
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0].size(), 3u);
  FeDecl *pointerId = addressed(all[0][0]);
  ASSERT_NE(pointerId, nullptr);
  // The first column addresses a pointer to the id, so the name is reached in two steps.
  lines.addList("elements", elements(addressed(elements(pointerId).at(0))));
  EXPECT_EQ(all[0][1], "2");
  lines.add("slot", all[0][2]);
  EXPECT_EQ(lines.text(),
            golden("class_emission_redirects_name_the_method_and_its_slot.txt",
                   {{"entry", tovMethodEntryIdent(state(), *tovMethodRecordOf(f))->text}}));
}

TEST_F(TovClassEmissionTest, EmbeddedObjectsGetATableWithAZeroEnd) {
  FeClassType *part = named("Part");
  FeClassType *a = named("A");
  TovClassRecord &r = *a->tovClassInfo;
  EXPECT_EQ(takeText(tovEmbeddedObjectTable(state(), r)), "0");

  FeBinding *b = feDeclareVariable(id("parts"), FeType::arrayOf(part), a, false, false);
  ASSERT_NE(b, nullptr);
  // The bound is set on the array's type after the variable is declared, and returns as the second
  // column of the row: 3 objects.
  static_cast<FeArrayType *>(b->decl->type)->bound = 3;
  // The second entry has no declaration and closes the list; embeddedCount counts the real entry
  // alone.
  r.entries = {{4, b->decl, nullptr}, {0, nullptr, nullptr}};
  r.embeddedCount = 1;
  FeDecl *table = addressed(takeText(tovEmbeddedObjectTable(state(), r)));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table, r.embeddedTableVar);
  // One row is written but the bound is 2, since the last element is the zero end. It has no
  // initialiser of its own, so rows() shows one row and the language fills the rest with zeros.
  EXPECT_EQ(static_cast<FeArrayType *>(table->type)->bound, 2);
  const auto all = rows(table);
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0].size(), 3u);
  // rfind with position 0 tests whether the text begins with this prefix.
  EXPECT_EQ(all[0][0].rfind("(void*)&", 0), 0u) << all[0][0];
  EXPECT_EQ(all[0][1], "3");
  EXPECT_EQ(all[0][2], "0");
  // Made once.
  EXPECT_EQ(addressed(takeText(tovEmbeddedObjectTable(state(), r))), table);
}

TEST_F(TovClassEmissionTest, StaticClassInformation) {
  GoldenLines lines;
  FeClassType *base = named("Base");
  FeClassType *a = named("A");
  a->bases = {{base, 0, 0}};
  TovClassRecord &r = *a->tovClassInfo;
  FeDecl *first = tovEmitStaticClassInfo(state(), r);
  // A second call makes a second record with the next number; the class does not keep the first.
  FeDecl *second = tovEmitStaticClassInfo(state(), r);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(first->ident->text, "__tov_data0");
  EXPECT_STREQ(second->ident->text, "__tov_data1");
  EXPECT_EQ(first->type, tovStaticClassInfoType(state()));
  // The struct is also entered under its tag, and both ways must lead to the same type.
  EXPECT_EQ(id("__tovStaticClassInfo")->findTag(nullptr)->decl->type, first->type);
  const std::vector<std::string> e = elements(first);
  // Guards the fixed positions checked below, up to the last one, 40.
  ASSERT_EQ(e.size(), 41u);
  EXPECT_EQ(e[0], "4");
  EXPECT_EQ(e[10], "1"); // one base
  EXPECT_EQ(e[12], "0"); // no metaclass
  EXPECT_EQ(e[13], "1"); // so it needs the metaclass parent
  EXPECT_EQ(e[30], "1");
  EXPECT_EQ(e[39], "0"); // not a WKR class
  EXPECT_EQ(e[40], "0"); // no embedded objects
  FeDecl *nameId = addressed(e[11]);
  ASSERT_NE(nameId, nullptr);
  lines.addList("elements", elements(nameId));
  EXPECT_EQ(lines.text(), golden("class_emission_static_class_information.txt"));
}

TEST_F(TovClassEmissionTest, StaticClassInformationSharesOneInstanceRecord) {
  FeClassType *part = named("Part");
  FeClassType *a = named("A");
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  FeBinding *b = feDeclareVariable(id("part"), part, a, false, false);
  ASSERT_NE(b, nullptr);
  // Put in front by hand after the entries are built, so the entries the build made stay behind
  // it. The count is raised to match.
  r.entries.insert(r.entries.begin(), TovClassEntry{4, b->decl, nullptr});
  r.embeddedCount = 1;
  const std::vector<std::string> first = elements(tovEmitStaticClassInfo(state(), r));
  const std::vector<std::string> second = elements(tovEmitStaticClassInfo(state(), r));
  ASSERT_EQ(first.size(), 41u);
  ASSERT_NE(r.instanceInfoVar, nullptr);
  EXPECT_EQ(addressed(first[40]), r.instanceInfoVar);
  // Unlike the static class information, the instance record is made once: both records address
  // the same one.
  EXPECT_EQ(second.at(40), first[40]);
  const std::vector<std::string> instance = elements(r.instanceInfoVar);
  ASSERT_EQ(instance.size(), 4u);
  EXPECT_EQ(instance[0], "1");
  // The instance record leads on to the embedded object table, which emitting it has also made.
  EXPECT_EQ(addressed(instance[3]), r.embeddedTableVar);
}

TEST_F(TovClassEmissionTest, SlotIdsAndVirtualIdsNameTheClassesSlots) {
  GoldenLines lines;
  FeClassType *a = named("A");
  method(a, "v", true, kFeDeclVirtual);
  method(a, "p");
  TovClassRecord &r = *a->tovClassInfo;
  tovBuildClassEntries(state(), r);
  FeExpr *virtuals = tovEmitVirtualIds(state(), r);
  // The expression names the array without an ampersand, so declared() is used here and not
  // addressed(). The text is read before the expression is dropped; the declaration stays.
  FeDecl *array = declared(exprText(virtuals)); // a reference to the array
  drop(virtuals);
  ASSERT_NE(array, nullptr);
  // Of the two methods only v is virtual, so the array has one id.
  ASSERT_EQ(elements(array).size(), 1u);
  lines.addList("elements", elements(addressed(elements(array)[0])));
  const std::string slots = takeText(tovEmitSlotIds(state(), r));
  EXPECT_EQ(slots.rfind("(char***)&", 0), 0u) << slots;
  std::vector<std::string> names;
  // Each element addresses an id pointer, whose first element holds the name, so the names are
  // collected one step further down.
  for (const std::string &id : elements(addressed(slots)))
    names.push_back(elements(addressed(id)).at(0));
  lines.addList("names", names);
  EXPECT_EQ(lines.text(),
            golden("class_emission_slot_ids_and_virtual_ids_name_the_classes_slots.txt"));
}

} // namespace
} // namespace orx::fe
