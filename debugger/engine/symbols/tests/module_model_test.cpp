// The module debug model over images with HLL units written by pefix: units
// and functions at addresses, the program's entry, publics by name and the
// process modules attached to it.
#include "hll_fixture.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "idsl/section.hpp"
#include "program/module_debug_model.hpp"
#include "readers/debug_info.hpp"
#include "symbol_fakes.hpp"

namespace {

using pefix::Bytes;
namespace hll = pefix::hll;

// What image_of writes for one unit: a module record, then publics and symbols, each left out when
// its bytes are empty.
struct Unit {
  std::string name;
  std::vector<pefix::Segment> segments;
  Bytes publics, symbols;
};

// .text (section 1, 0x80 bytes), .rdata (2), .text2 (3, 0x40 bytes), .data (4).
// "one" covers .text 0-0x40; "two" .text 0x30-0x60 with main, WinMain
// (entry code 3 bytes) and shadow inside WinMain; a second "one" .text2
// 0-0x20 with publics only. The rest of each code section is a gap module's.
class Module_Model_Test : public HLL_Fixture {
protected:
  static std::vector<Unit> units() {
    // Each procedure is followed by its own empty 0x02 record before the next begins, so shadow
    // lies inside WinMain by its addresses only, not by the order of records.
    auto proc = [](uint32_t offset, uint32_t length, const std::string &name,
                   uint16_t prologue = 0) {
      return hll::join({hll::procedure(4, 0x01, offset, length, name, prologue),
                        hll::symbol_record(4, 0x02, {})});
    };
    return {
        {"one",
         {{1, 0, 0x40}},
         hll::join({hll::public_record(4, 4, 1, "helper"), hll::public_record(4, 0x20, 1, "Main"),
                    hll::public_record(4, 4, 2, "table")}),
         hll::join({proc(4, 0x1C, "helper", 2), proc(0x20, 0x20, "first")})},
        {"two",
         {{1, 0x30, 0x30}},
         hll::join(
             {hll::public_record(4, 0x40, 1, "main"), hll::public_record(4, 0x48, 1, "WinMain")}),
         hll::join(
             {proc(0x40, 8, "main"), proc(0x48, 0x10, "WinMain", 3), proc(0x48, 4, "shadow")})},
        {"one",
         {{3, 0, 0x20}},
         hll::join({hll::public_record(4, 8, 3, "helper"), hll::public_record(4, 0x10, 3, "late")}),
         {}},
    };
  }
  Module_Image *image_of(const std::vector<Unit> &list) {
    std::vector<pefix::Subsection> items;
    // Module indexes count from 1 and are shared by all items of a unit, which ties publics and
    // symbols to their module record.
    uint16_t index = 1;
    for (const Unit &unit : list) {
      items.push_back({0x101, index, pefix::hll_module(0, 0, 4, unit.segments, unit.name, false)});
      if (!unit.publics.empty())
        items.push_back({0x102, index, unit.publics});
      if (!unit.symbols.empty())
        items.push_back({0x104, index, unit.symbols});
      ++index;
    }
    return image_with_items(items, true);
  }
  // A model that owns the fixture's last file.
  std::unique_ptr<Module_Debug_Model> model_of(Module_Image *image) {
    EXPECT_NE(image, nullptr);
    // The model takes the file over, and the image with it, so the fixture must not keep it. The
    // last file has to be the one the image came from: open nothing else between making the image
    // and this call.
    std::unique_ptr<Image_File> file = std::move(files_.back());
    files_.pop_back();
    // at() builds its addresses with this name, so they belong to the model made last.
    path_ = file->name().str();
    return std::make_unique<Module_Debug_Model>(std::move(file), image, nullptr, nullptr, nullptr);
  }
  std::unique_ptr<Module_Debug_Model> model() { return model_of(image_of(units())); }
  Module_Address at(uint32_t section, uint32_t offset) const {
    return Module_Address(path_.c_str(), section, offset);
  }
  // Counts the filled slots. Unit models are made on demand, and this shows which calls make them
  // without making any itself.
  static size_t made(const Module_Debug_Model &m) {
    size_t count = 0;
    for (const std::unique_ptr<Unit_Debug_Model> &slot : m.unit_slots())
      count += slot != nullptr ? 1 : 0;
    return count;
  }
  static std::string name_of(Unit_Debug_Model *unit) {
    return unit == nullptr ? "-" : unit->unit()->module_name().str();
  }

  std::string path_;
};

TEST_F(Module_Model_Test, UnitAtAnAddress) {
  auto m = model();
  // The units leave 0x60-0x80 of .text and 0x20-0x40 of .text2 uncovered, and each gets a gap
  // module, listed after the three units.
  ASSERT_EQ(m->units().count(), 5u) << "three units and two gap modules";
  EXPECT_EQ(made(*m), 0u);
  EXPECT_EQ(m->unit_at(at(2, 0)), nullptr) << "no unit's range";
  EXPECT_EQ(m->unit_at(Module_Address("elsewhere.exe", 1, 0x38)), nullptr) << "another image";
  EXPECT_EQ(made(*m), 0u) << "no unit model made";
  // 0x38 lies in both "one" (0-0x40) and "two" (0x30-0x60). With no unit found before, the order
  // of the units decides.
  EXPECT_EQ(m->unit_at(at(1, 0x38)), m->unit_for(m->units().at(0))) << "the first unit holding it";
  Unit_Debug_Model *two = m->unit_for(m->units().at(1));
  EXPECT_EQ(m->last_found(), two);
  // Asking for "two" made it the last found unit, and that one is tried first, so the same address
  // now has another answer.
  EXPECT_EQ(m->unit_at(at(1, 0x38)), two) << "the last unit found holds it too";
  // Only "one" holds 0x10, so the search has to go on when the last found unit does not fit.
  EXPECT_EQ(m->unit_at(at(1, 0x10)), m->unit_for(m->units().at(0)));
  EXPECT_EQ(name_of(m->unit_at(at(1, 0x70))), m->units().at(3)->module_name().str()) << "gap";
  EXPECT_EQ(m->unit_at(at(1, 0x80)), nullptr) << "past .text";
  // Makes the models that the lookups above had no need for.
  EXPECT_EQ(m->all_units().size(), 5u);
  EXPECT_EQ(made(*m), 5u);
}

TEST_F(Module_Model_Test, FunctionAtAnAddress) {
  // Ends are exclusive: helper covers 4 to 0x20, so 0x1F is its last byte, and WinMain ends at
  // 0x58, still inside "two". Section 3 has publics but no procedures, so 8 finds nothing there.
  struct Case {
    uint32_t section, offset;
    const char *function;
  } cases[] = {
      {1, 0x48, "WinMain"}, // in a unit whose model was not made yet
      {1, 4, "helper"},     {1, 0x1F, "helper"},  {1, 0x20, "first"}, // first starts at helper's
                                                                      // end
      {1, 0x40, "main"},    {1, 0x49, "WinMain"},                     // shadow overlaps it
      {1, 0x58, nullptr},   {3, 8, nullptr},      {2, 4, nullptr},    {1, 0x70, nullptr},
  };
  // The first round uses a new model for each case, the second one model for all of them, so the
  // answers must not depend on which units were made or found before.
  for (bool fresh : {true, false}) {
    auto m = model();
    for (const Case &c : cases) {
      SCOPED_TRACE(c.offset);
      if (fresh)
        m = model();
      Symbol_Address *symbol = m->symbol_at(at(c.section, c.offset));
      // Null on either side becomes "-", so a missing function shows up as a plain text
      // difference.
      EXPECT_EQ(symbol == nullptr ? "-" : symbol->entry()->name.str(),
                c.function == nullptr ? "-" : c.function);
    }
  }
  auto m = model();
  EXPECT_EQ(m->symbol_at(Module_Address("elsewhere.exe", 1, 0x48)), nullptr);
  Symbol_Address *win_main = m->symbol_at(at(1, 0x48));
  ASSERT_NE(win_main, nullptr);
  // The code address lies past the entry code, 0x48 + 3, and the code range's length is that of
  // the entry code, not of the function.
  EXPECT_EQ(win_main->code_address().offset().low_word(), 0x4Bu);
  EXPECT_EQ(win_main->code_range().length().low_word(), 3u);
}

TEST_F(Module_Model_Test, EntryAddress) {
  auto m = model();
  std::unique_ptr<Module_Address> entry = m->entry_address(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->module_name().str(), path_);
  EXPECT_EQ(entry->section(), 1u);
  EXPECT_EQ(entry->offset().low_word(), 0x48u) << "WinMain before main";
  // The argument 1 asks for the place after the entry code; 0 gives the function's first byte.
  entry = m->entry_address(1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->offset().low_word(), 0x4Bu) << "past WinMain's entry code";

  std::vector<Unit> plain = units();
  // WinMain keeps its procedure record and loses only its public, so this shows that the entry is
  // looked up among the publics.
  plain[1].publics = hll::public_record(4, 0x40, 1, "main");
  m = model_of(image_of(plain));
  entry = m->entry_address(1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->offset().low_word(), 0x40u) << "main, which has no entry code";

  // With both publics gone, "Main" in the first unit is still there. It must not be taken for
  // main, so the image's own entry point is used.
  plain[1].publics = {};
  m = model_of(image_of(plain));
  entry = m->entry_address(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->section(), 1u);
  EXPECT_EQ(entry->offset().low_word(), 0x10u) << "the image's entry point";
}

TEST_F(Module_Model_Test, EntryAddressWithoutEntryPoint) {
  pefix::Image image = two_sections();
  // With neither publics nor an entry point nothing is left to fall back on, so the answer is null
  // and not an address at 0.
  image.entry_rva = 0;
  auto m = model_of(open("bare.exe", image));
  EXPECT_EQ(m->entry_address(0), nullptr);
}

TEST_F(Module_Model_Test, PublicsByName) {
  auto m = model();
  EXPECT_EQ(m->symbol_offset("one", "helper"), 4u) << "the first unit of that name";
  // The first "one" has no such public, so the search goes on to the next unit with that name.
  EXPECT_EQ(m->symbol_offset("one", "late"), 0x10u) << "the second unit of that name";
  // 0 stands for not found, whether the unit lacks the name or, as in the next check, there is no
  // such unit.
  EXPECT_EQ(m->symbol_offset("two", "late"), 0u);
  EXPECT_EQ(m->symbol_offset("nobody", "helper"), 0u);
  Address_List named;
  m->addresses_named(named, "helper");
  // Unlike symbol_offset, this collects from every unit, in the order of the units.
  ASSERT_EQ(named.size(), 2u);
  EXPECT_EQ(named[0]->section(), 1u);
  EXPECT_EQ(named[0]->offset().low_word(), 4u);
  EXPECT_EQ(named[1]->section(), 3u);
  EXPECT_EQ(named[1]->offset().low_word(), 8u);
  EXPECT_EQ(named[1]->module_name().str(), path_);
}

TEST_F(Module_Model_Test, UnitRangesHoldTheirAddresses) {
  auto m = model();
  Compile_Unit *one = m->unit_table().unit_for(m->units().at(0));
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(m->unit_table().unit_for(m->units().at(0)), one) << "made once";
  ASSERT_EQ(one->ranges().size(), 1u);
  const Unit_Range &range = *one->ranges()[0];
  EXPECT_EQ(range.holds(at(1, 0)), 1u);
  // The range is 0x40 bytes from offset 0, so 0x3F is the last one held.
  EXPECT_EQ(range.holds(at(1, 0x3F)), 1u);
  EXPECT_EQ(range.holds(at(1, 0x40)), 0u) << "at its end";
  EXPECT_EQ(range.holds(at(3, 0)), 0u) << "another section";
  EXPECT_EQ(range.holds(Module_Address("elsewhere.exe", 1, 0)), 0u) << "another image";
  ASSERT_NE(range.section(), nullptr);
  EXPECT_EQ(range.section()->section()->name.str(), ".text");
  EXPECT_EQ(m->unit_table().section_by_number(9), nullptr);
  EXPECT_EQ(m->unit_table().sections().size(), 4u);
  // A module that is not one of this image's units gets null from both lookups instead of a new
  // entry.
  Scripted_Module stranger(nullptr);
  EXPECT_EQ(m->unit_table().unit_for(&stranger), nullptr);
  EXPECT_EQ(m->unit_for(&stranger), nullptr);
}

TEST_F(Module_Model_Test, AttachedProcessModules) {
  auto m = model();
  Image_File same(path_.c_str(), "", nullptr, nullptr);
  Image_File other("other.exe", "", nullptr, nullptr);
  // Both use other.exe, so a match for them can only come from being attached; by_name matches
  // without it.
  Module first(nullptr, &other, 0, 0x400000);
  Module second(nullptr, &other, 0, 0x400000);
  Module by_name(nullptr, &same, 0, 0x400000);
  EXPECT_EQ(m->data_section(), nullptr) << "nothing attached";
  EXPECT_EQ(m->matches(&first), 0u);
  EXPECT_EQ(m->matches(&by_name), 1u) << "the image's path";
  m->attach(&first);
  m->attach(&second);
  // Attaching again adds a second entry, so first needs two detaches before it stops matching, and
  // a third answers 0.
  m->attach(&first);
  EXPECT_EQ(m->matches(&first), 1u) << "attached, whatever its name";
  EXPECT_EQ(m->detach(&first), 1u);
  EXPECT_EQ(m->detach(&second), 1u) << "the earlier entry of first stays";
  EXPECT_EQ(m->matches(&first), 1u);
  EXPECT_EQ(m->detach(&first), 1u);
  EXPECT_EQ(m->detach(&first), 0u);
  EXPECT_EQ(m->matches(&first), 0u);

  // The data section comes from the first attached module only.
  for (uint32_t number : {1u, 4u})
    first.add_section(
        std::make_unique<Section>(nullptr, number, "s", 0, 32, 0x10, 0x400000, 0x1000 * number)
            .release());
  second.add_section(
      std::make_unique<Section>(nullptr, 4, "s", 0, 32, 0x10, 0x400000, 0x4000).release());
  // The list is empty again by now, which makes second the first one attached.
  m->attach(&second);
  m->attach(&first);
  ASSERT_NE(m->data_section(), nullptr);
  EXPECT_EQ(m->data_section(), second.sections().at(0));
  m->detach(&second);
  // With second gone, first takes its place, and its section 4 is chosen, not section 1, which was
  // added before it.
  EXPECT_EQ(m->data_section(), first.sections().at(1));
}

TEST_F(Module_Model_Test, UnitWithFileMakesEveryUnitModel) {
  auto m = model();
  // No unit has this file, so the search cannot stop early and has to make every model, those of
  // the gap modules too.
  EXPECT_EQ(m->unit_with_file("nothing.c"), nullptr);
  EXPECT_EQ(made(*m), 5u) << "every unit model made";
}

} // namespace
