// The contexts of a program's units over the HLL reader's records of a pefix
// image: the module scope, the innermost scope at an address, one context per
// scope, the program-wide search through them, a unit that goes, and the names
// of the other units a unit's top scope finds.
#include "eval/scope_context_source.hpp"
#include "eval/scope_node.hpp"
#include "eval/services_routines.hpp"
#include "hll_fixture.hpp"
#include "idsl/module_address.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_location.hpp"
#include "program/unit_debug_model.hpp"
#include "readers/debug_module.hpp"

#include <cstring>
#include <string>

namespace {

namespace hll = pefix::hll;
using pefix::Bytes;

const char *record_name(const void *record) {
  uint32_t kind = 0;
  std::memcpy(&kind, record, sizeof kind);
  if (kind != symbol_procedure)
    return "";
  return static_cast<const Procedure_Record *>(record)->name;
}

// Unit "u": outer (0x10, 0x30 long) with a block at 0x18, second at 0x50,
// and a procedure named as the unit at 0x70.
std::vector<pefix::Subsection> unit_items() {
  uint16_t l = 4;
  auto plain = [&](uint32_t i) { return hll::type_index(l, hll::Index_Form::plain, i); };
  Bytes symbols = hll::join({
      hll::procedure(l, 0x01, 0x10, 0x30, "outer"),
      hll::symbol_record(l, 0x04, hll::join({u32_bytes(8), plain(0x82), hll::name(l, 1, "n")})),
      hll::symbol_record(l, 0x00,
                         hll::join({u32_bytes(0x18), u32_bytes(8), hll::name(l, 1, "blk")})),
      hll::symbol_record(l, 0x04, hll::join({u32_bytes(12), plain(0x82), hll::name(l, 1, "k")})),
      hll::symbol_record(l, 0x02, {}),
      hll::symbol_record(l, 0x02, {}),
      hll::procedure(l, 0x01, 0x50, 0x10, "second"),
      hll::symbol_record(l, 0x02, {}),
      hll::procedure(l, 0x01, 0x70, 0x8, "u"),
      hll::symbol_record(l, 0x02, {}),
  });
  return {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 0x80}}, "u", false)}, {0x104, 1, symbols}};
}

class Scope_Context_Source_Test : public HLL_Fixture {
protected:
  void SetUp() override {
    HLL_Fixture::SetUp();
    pefix::Image image = two_sections();
    pefix::add_debug_content(image, 1, pefix::nb_data("NB04", pefix::Layout::hll, unit_items()));
    std::string file = write("contexts.exe", pefix::build(image));
    std::unique_ptr<Image_File> owned = factory_.make_owned_file(IString(file), nullptr);
    ASSERT_NE(owned, nullptr);
    Module_Image *module_image = owned->module_image();
    ASSERT_NE(module_image, nullptr);
    name = owned->name();
    module = std::make_unique<Module_Debug_Model>(std::move(owned), module_image, nullptr, &program,
                                                  nullptr, &source);
    ASSERT_EQ(module->units().count(), 1u);
    unit = module->unit_for(module->units().at(0));
    ASSERT_NE(unit, nullptr);
  }
  void TearDown() override {
    module.reset();
    HLL_Fixture::TearDown();
  }
  Evaluation_Context *at(uint32_t offset) {
    return source.context_at(*unit->machine(), Module_Address(name, 1, Unsigned_Bits(offset)));
  }

  Debuggee_Program program;
  Scope_Context_Source source{&program};
  std::unique_ptr<Module_Debug_Model> module;
  Unit_Debug_Model *unit = nullptr;
  IString name;
};

} // namespace

TEST_F(Scope_Context_Source_Test, TheUnitsContextStandsInItsModuleScope) {
  Evaluation_Context *top = unit->machine()->default_context();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top, source.unit_context(*unit->machine())) << "made once";
  ASSERT_NE(top->scope(), nullptr);
  EXPECT_TRUE(top->scope()->is_module());
  EXPECT_EQ(top->program_object(), &program);
  EXPECT_EQ(top->thread_object(), nullptr);
  EXPECT_EQ(source.unit_count(), 1u);
}

TEST_F(Scope_Context_Source_Test, AnAddressGetsTheContextOfItsInnermostScope) {
  struct Case {
    uint32_t offset;
    const char *procedure; // the procedure whose scope holds it, or the block's
    uint32_t start;
  };
  for (const Case &c : {Case{0x12, "outer", 0x10}, Case{0x1C, "outer", 0x18},
                        Case{0x54, "second", 0x50}, Case{0x72, "u", 0x70}}) {
    SCOPED_TRACE(c.offset);
    Evaluation_Context *context = at(c.offset);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context, at(c.offset)) << "one context per scope";
    Scope_Node *scope = context->scope();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->start(), c.start);
    Scope_Node *procedure = scope->start() == 0x18 ? scope->parent() : scope;
    ASSERT_NE(procedure, nullptr);
    EXPECT_STREQ(record_name(procedure->symbol()), c.procedure);
    EXPECT_EQ(context->program_object(), &program);
  }
  // The block's context knows the procedure's as its parent's scope.
  Evaluation_Context *block = at(0x1C);
  ASSERT_NE(block->parent_context(), nullptr);
  EXPECT_EQ(block->parent_context()->scope(), at(0x12)->scope());
  // Another image's address, and one outside the unit's ranges.
  EXPECT_EQ(
      source.context_at(*unit->machine(), Module_Address("other.exe", 1, Unsigned_Bits(0x12u))),
      nullptr);
  EXPECT_EQ(at(0x400), nullptr);
}

TEST_F(Scope_Context_Source_Test, ProgramLocationsTakeTheirContextFromTheSource) {
  Module_Address address(name, 1, Unsigned_Bits(0x1Cu));
  Program_Location location(unit->machine(), nullptr, 3, &address);
  Evaluation_Context *context = location.context();
  // The unit has no line records, so the line has no code: the location
  // stands in the unit's module scope.
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context, source.unit_context(*unit->machine()));
}

TEST_F(Scope_Context_Source_Test, TheProgramWideSearchFindsTheUnitsOwnSymbol) {
  Evaluation_Context *top = unit->machine()->default_context();
  ASSERT_NE(top, nullptr);
  program.modules().append(module.get());
  constexpr uint32_t procedures = 0x2;
  constexpr uint32_t program_wide = 0x80000;
  const void *record = nullptr;
  // From the module's scope, the unit named "u" gives its procedure "u".
  EXPECT_EQ(services::search_symbol(top, "u", 1, procedures | program_wide, &record),
            services::done);
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record_name(record), "u");
  // In upper case only when the search ignores case.
  record = nullptr;
  EXPECT_EQ(services::search_symbol(top, "U", 0, procedures | program_wide, &record),
            services::done);
  EXPECT_STREQ(record == nullptr ? "" : record_name(record), "u");
  EXPECT_NE(services::search_symbol(top, "U", 1, procedures | program_wide, &record),
            services::done);
  // Not from a nested scope.
  EXPECT_EQ(services::search_symbol(at(0x12), "u", 1, procedures | program_wide, &record),
            services::cannot_answer);
  program.modules().remove_at(0);
}

TEST_F(Scope_Context_Source_Test, AUnitThatGoesTakesItsScopesAlong) {
  ASSERT_NE(at(0x1C), nullptr);
  EXPECT_EQ(source.unit_count(), 1u);
  module.reset();
  EXPECT_EQ(source.unit_count(), 0u);
}

namespace {

// A program of three units. "b" holds the static x (at 0x10) and the static
// only_b; "a" holds x (at 0x20) as an export, and the type shape; "c" has
// the procedure main with a block, and names nothing of the others.
std::vector<pefix::Subsection> three_units() {
  uint16_t l = 4;
  auto plain = [&](uint32_t i) { return hll::type_index(l, hll::Index_Form::plain, i); };
  auto data = [&](uint32_t offset, const char *name) {
    return hll::symbol_record(
        l, 0x05, hll::join({u32_bytes(offset), {2, 0}, plain(0x74), hll::name(l, 1, name)}));
  };
  Bytes b = hll::join({data(0x10, "x"), data(0x14, "only_b")});
  Bytes a =
      hll::join({data(0x20, "x"),
                 hll::symbol_record(l, 0x16, hll::join({plain(0x74), hll::name(l, 1, "shape")}))});
  Bytes c = hll::join({
      hll::procedure(l, 0x01, 0x40, 0x20, "main"),
      hll::symbol_record(l, 0x00, hll::join({u32_bytes(0x48), u32_bytes(8), hll::name(l, 1, "")})),
      hll::symbol_record(l, 0x02, {}),
      hll::symbol_record(l, 0x02, {}),
  });
  return {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0x00, 0x20}}, "b", false)},
          {0x104, 1, b},
          {0x101, 2, pefix::hll_module(0, 0, 4, {{1, 0x20, 0x20}}, "a", false)},
          {0x104, 2, a},
          {0x102, 2, hll::public_record(l, 0x20, 2, "x")},
          {0x101, 3, pefix::hll_module(0, 0, 4, {{1, 0x40, 0x40}}, "c", false)},
          {0x104, 3, c}};
}

class Program_Names_Test : public HLL_Fixture {
protected:
  void SetUp() override {
    HLL_Fixture::SetUp();
    pefix::Image image = two_sections();
    pefix::add_debug_content(image, 1, pefix::nb_data("NB04", pefix::Layout::hll, three_units()));
    std::string file = write("names.exe", pefix::build(image));
    std::unique_ptr<Image_File> owned = factory_.make_owned_file(IString(file), nullptr);
    ASSERT_NE(owned, nullptr);
    Module_Image *module_image = owned->module_image();
    ASSERT_NE(module_image, nullptr);
    name = owned->name();
    module = std::make_unique<Module_Debug_Model>(std::move(owned), module_image, nullptr, &program,
                                                  nullptr, &source);
    ASSERT_EQ(module->units().count(), 3u);
    program.modules().append(module.get());
  }
  void TearDown() override {
    program.modules().remove_at(0);
    module.reset();
    HLL_Fixture::TearDown();
  }
  // The top context of the unit of that name.
  Evaluation_Context *top(const char *unit_name) {
    for (uint32_t u = 0; u < module->units().count(); ++u)
      if (module->units().at(u)->module_name() == IString(unit_name))
        return module->unit_for(module->units().at(u))->machine()->default_context();
    return nullptr;
  }
  // The offset of the static the search gives, 0 for none.
  uint32_t found_at(Evaluation_Context *context, const char *symbol) {
    const void *record = nullptr;
    if (services::search_symbol(context, symbol, 1, statics, &record) != services::done ||
        record == nullptr)
      return 0;
    return static_cast<const Static_Variable_Record *>(record)->offset;
  }

  static constexpr uint32_t statics = 0x10;
  Debuggee_Program program;
  Scope_Context_Source source{&program};
  std::unique_ptr<Module_Debug_Model> module;
  IString name;
};

} // namespace

TEST_F(Program_Names_Test, AUnitsTopScopeGoesOnToTheNamesOfTheOtherUnits) {
  Evaluation_Context *a = top("a"), *b = top("b"), *c = top("c");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  // Its own first, then the unit that exports the name before one that holds
  // it as a static, then a static of another unit.
  EXPECT_EQ(found_at(b, "x"), 0x10u);
  EXPECT_EQ(found_at(a, "x"), 0x20u);
  EXPECT_EQ(found_at(c, "x"), 0x20u);
  EXPECT_EQ(found_at(c, "only_b"), 0x14u);
  EXPECT_EQ(found_at(c, "none"), 0u);
  // A type of another unit, as the mask selects it.
  const void *record = nullptr;
  EXPECT_EQ(services::search_symbol(c, "shape", 1, 0x1000, &record), services::done);
  EXPECT_EQ(services::search_symbol(c, "shape", 1, statics, &record), services::not_found);
}

TEST_F(Program_Names_Test, InnerScopesAndListsStayInTheirScope) {
  Evaluation_Context *block = source.context_at(*module->unit_for(module->units().at(2))->machine(),
                                                Module_Address(name, 1, Unsigned_Bits(0x4Au)));
  ASSERT_NE(block, nullptr);
  ASSERT_FALSE(block->scope()->is_module());
  EXPECT_EQ(found_at(block, "x"), 0u) << "the evaluator walks out to the unit's top scope itself";
  DbgSymbolChain *chain = nullptr;
  EXPECT_EQ(services::search_symbol_list(top("c"), "x", 1, statics, &chain), services::not_found);
}
