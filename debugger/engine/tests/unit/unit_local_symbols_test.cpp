// The local symbols of the functions of a part over an HLL unit of a pefix
// image: the data symbols of the function that holds an address, with those
// of the blocks that hold it, through the scope trees of the program's
// context source.
#include "model/parts/unit_local_symbols.hpp"

#include "eval/scope_context_source.hpp"
#include "eval/symbol_entry.hpp"
#include "hll_fixture.hpp"
#include "idsl/module_address.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/module_code_service.hpp"
#include "model/parts/unit_module.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model_fixture.hpp"
#include "program/debuggee_program.hpp"
#include "program/module_debug_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace hll = pefix::hll;
using pefix::Bytes;

// Section 1 of the image at 0x401000: only the module forms are asked.
class Section_Code : public Module_Code_Service {
public:
  explicit Section_Code(IString path) : path_(std::move(path)) {}
  void machine_addresses(std::vector<uint32_t> &, const Module_Address &) override {}
  std::unique_ptr<Location> machine_location(const Module_Address &) override { return nullptr; }
  void module_addresses(std::vector<Module_Address> &out, uint32_t address) override {
    if (address >= 0x401000 && address < 0x401080)
      out.emplace_back(path_, 1, Unsigned_Bits(address - 0x401000));
    // A second form of the same place, as an image mapped twice gives.
    if (twice && address >= 0x401000 && address < 0x401080)
      out.emplace_back(path_, 1, Unsigned_Bits(address - 0x401000 + 0x40));
  }
  bool read_code(CUL_Buffer &, uint32_t, uint32_t) override { return false; }
  bool readable_range(uint32_t, uint32_t &, uint32_t &) override { return false; }
  bool segmented_text(uint32_t, IString &) override { return false; }
  const Unsigned_Bits_Holder *disassembler() override { return nullptr; }
  Engine_Session *session() override { return nullptr; }
  CUL_OS_Services *os_services() override { return nullptr; }
  IString message_text(uint32_t) override { return IString(); }
  IString setting(const IString &) override { return IString(); }
  bool twice = false;

private:
  IString path_;
};

// outer (0x10, 0x30 long): frame variable n, a block at 0x18 with frame
// variable k and a label; second (0x50): register variable p; body (0x60):
// frame variables in a body block and an inner block, as the twin writes
// them; third (0x40): a constant of an int and an enumerator of the
// enumeration it declares; a static variable g at module level.
std::vector<pefix::Subsection> unit_items() {
  uint16_t l = 4;
  auto plain = [&](uint32_t i) { return hll::type_index(l, hll::Index_Form::plain, i); };
  auto fid = [&](uint32_t i) { return hll::type_index(l, hll::Index_Form::fid, i); };
  // 512: the enumerators, 513: the enumeration.
  Bytes types = hll::join({
      hll::type_record(l, 0x7F, 2, hll::join({hll::name(l, 0, "POSITIVE"), hll::number(0x85, 1)})),
      hll::type_record(l, 0x7B, 0,
                       hll::join({fid(0x82), fid(512), hll::number(0x8B, 1), hll::number(0x8B, 1),
                                  hll::name(l, 0, "sign")})),
  });
  auto constant = [&](uint32_t type, const std::string &name) {
    return hll::symbol_record(
        l, 0x0E, hll::join({plain(type), Bytes{4, 1, 0, 0, 0}, hll::name(l, 1, name)}));
  };
  Bytes symbols = hll::join({
      hll::symbol_record(
          l, 0x05, hll::join({u32_bytes(0x4), u16_bytes(2), plain(0x82), hll::name(l, 1, "g")})),
      hll::procedure(l, 0x01, 0x10, 0x30, "outer"),
      hll::symbol_record(l, 0x04, hll::join({u32_bytes(8), plain(0x82), hll::name(l, 1, "n")})),
      hll::symbol_record(l, 0x00,
                         hll::join({u32_bytes(0x18), u32_bytes(8), hll::name(l, 1, "blk")})),
      hll::symbol_record(l, 0x04, hll::join({u32_bytes(12), plain(0x82), hll::name(l, 1, "k")})),
      hll::symbol_record(l, 0x0B, hll::join({u32_bytes(0x1A), Bytes{0}, hll::name(l, 1, "lbl")})),
      hll::symbol_record(l, 0x02, {}),
      hll::symbol_record(l, 0x02, {}),
      hll::procedure(l, 0x01, 0x50, 0x10, "second"),
      hll::symbol_record(l, 0x0D, hll::join({plain(0x82), Bytes{3}, hll::name(l, 1, "p")})),
      hll::symbol_record(l, 0x02, {}),
      // As the twin writes a function: its names in a body block after the
      // entry code, and an inner block in that.
      hll::procedure(l, 0x01, 0x60, 0x20, "body", 3),
      hll::symbol_record(l, 0x00,
                         hll::join({u32_bytes(0x63), u32_bytes(0x1D), hll::name(l, 1, "")})),
      hll::symbol_record(l, 0x04, hll::join({u32_bytes(8), plain(0x82), hll::name(l, 1, "a")})),
      hll::symbol_record(l, 0x00, hll::join({u32_bytes(0x70), u32_bytes(4), hll::name(l, 1, "")})),
      hll::symbol_record(l, 0x04, hll::join({u32_bytes(-8), plain(0x82), hll::name(l, 1, "b")})),
      hll::symbol_record(l, 0x02, {}),
      hll::symbol_record(l, 0x02, {}),
      hll::symbol_record(l, 0x02, {}),
      hll::procedure(l, 0x01, 0x40, 0x08, "third"),
      constant(0x82, "limit"),
      constant(513, "POSITIVE"),
      hll::symbol_record(l, 0x02, {}),
  });
  return {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 0x80}}, "u", false)},
          {0x103, 1, types},
          {0x104, 1, symbols}};
}

std::vector<std::string> names(const std::vector<const void *> &symbols) {
  std::vector<std::string> out;
  for (const void *symbol : symbols)
    out.push_back(static_cast<const Symbol_Entry *>(symbol)->name().str());
  return out;
}

class Unit_Local_Symbols_Test : public Model_Fixture {
protected:
  struct Images : HLL_Fixture {
    void TestBody() override {}
    using Image_Fixture::factory_;
    using Image_Fixture::SetUp;
    using Image_Fixture::TearDown;
    using Image_Fixture::write;
  };

  void SetUp() override {
    Model_Fixture::SetUp();
    images.SetUp();
    pefix::Image image = two_sections();
    pefix::add_debug_content(image, 1, pefix::nb_data("NB04", pefix::Layout::hll, unit_items()));
    std::string path = images.write("locals.exe", pefix::build(image));
    std::unique_ptr<Image_File> file = images.factory_.make_owned_file(IString(path), nullptr);
    ASSERT_NE(file, nullptr);
    Module_Image *module_image = file->module_image();
    ASSERT_NE(module_image, nullptr);
    IString name = file->name();
    debug_model = std::make_unique<Module_Debug_Model>(std::move(file), module_image, nullptr,
                                                       &program, nullptr, &contexts);
    auto code = std::make_unique<Section_Code>(name);
    code_ = code.get();
    module = std::make_unique<Unit_Module>(1, debug_model.get(), nullptr, model->part_table(),
                                           std::move(code));
    for (EPDC_Part *each : module->parts())
      if (dynamic_cast<Unit_Part *>(each) != nullptr)
        part = each;
    ASSERT_NE(part, nullptr);
  }
  void TearDown() override {
    module.reset();
    debug_model.reset();
    images.TearDown();
    Model_Fixture::TearDown();
  }
  std::vector<std::string> at(uint32_t address, bool *found = nullptr) {
    std::vector<const void *> symbols;
    bool answer = locals.function_symbols(part, Unsigned_Bits(address), symbols);
    if (found != nullptr)
      *found = answer;
    return names(symbols);
  }

  Images images;
  Debuggee_Program program;
  Scope_Context_Source contexts{&program};
  std::unique_ptr<Module_Debug_Model> debug_model;
  std::unique_ptr<Unit_Module> module;
  Section_Code *code_ = nullptr;
  EPDC_Part *part = nullptr;
  Unit_Local_Symbols locals{nullptr};
};

} // namespace

TEST_F(Unit_Local_Symbols_Test, TheFunctionsDataSymbolsWithThoseOfTheBlocksHoldingTheAddress) {
  bool found = false;
  // Not the label, the block or the module's static; the block's k only
  // inside the block, and then before the function's n.
  const struct {
    uint32_t address;
    std::vector<std::string> names;
  } cases[] = {
      {0x401012, {"n"}},      // before the block
      {0x401018, {"k", "n"}}, // the block's first byte
      {0x40101F, {"k", "n"}}, // its last
      {0x401020, {"k", "n"}}, // a block right in its procedure is read a byte longer
      {0x401021, {"n"}},      // after it
      {0x40103F, {"n"}},      // the function's last byte
      {0x401060, {"a"}},      // the entry code, before the body's block
      {0x401063, {"a"}},      // the body
      {0x401070, {"b", "a"}}, // the inner block's first byte
      {0x401073, {"b", "a"}}, // its last
      {0x401074, {"a"}},      // after it
      {0x40107F, {"a"}},      // the function's last byte
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(at(c.address, &found), c.names);
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(at(0x401054, &found), std::vector<std::string>{"p"});
  EXPECT_TRUE(found);
  // A constant is a local; an enumerator, a name of its enumeration, is not.
  EXPECT_EQ(at(0x401044, &found), std::vector<std::string>{"limit"});
  EXPECT_TRUE(found);
  // The same symbol objects each time, so a view can tell which stayed.
  std::vector<const void *> first, second;
  ASSERT_TRUE(locals.function_symbols(part, Unsigned_Bits(0x401012u), first));
  ASSERT_TRUE(locals.function_symbols(part, Unsigned_Bits(0x40103Fu), second));
  EXPECT_EQ(first, second);
}

TEST_F(Unit_Local_Symbols_Test, NoFunctionOrSeveralGiveNone) {
  bool found = true;
  // Between the functions, before the first and outside the section.
  for (uint32_t address : {0x40104Cu, 0x401004u, 0x402000u}) {
    SCOPED_TRACE(address);
    EXPECT_TRUE(at(address, &found).empty());
    EXPECT_FALSE(found);
  }
  // Two forms of the address in two functions.
  code_->twice = true;
  EXPECT_TRUE(at(0x401012, &found).empty());
  EXPECT_FALSE(found);
  // A part that is not over a unit.
  Fake_Part other(9, nullptr, nullptr);
  std::vector<const void *> symbols;
  EXPECT_FALSE(locals.function_symbols(&other, Unsigned_Bits(0x401012u), symbols));
}
