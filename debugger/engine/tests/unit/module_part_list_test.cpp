/*
 * Checks how a module's parts are made from facts about its units, numbered, extended and looked
 * up. A unit with code gets a part from a maker callback under the next identifier of the shared
 * part table, while a unit without code uses up no number. Parts that come later join the same
 * list but are also kept apart, and the session's change lists hear of them only when the module
 * has been reported. Lookup goes by identifier or by a predicate that tries the last match first.
 * The fixture uses up the identifiers to 4, so the first part made in a test is 5.
 */
#include "model/parts/module_part_list.hpp"

#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Facts = Module_Part_List::Unit_Facts;

class Module_Part_List_Test : public Model_Fixture {
protected:
  void SetUp() override {
    Model_Fixture::SetUp();
    table = model->part_table();
    while (table->last_part_identifier() < 4)
      table->take_part_identifier();
  }
  // Makes fake parts and remembers for which units.
  Module_Part_List::Maker maker() {
    // Records the unit's index, not the identifier, which shows which units were skipped. The
    // record runs on over all makers of a test.
    return [this](size_t unit, uint32_t identifier) {
      made_for.push_back(unit);
      return std::make_unique<Fake_Part>(identifier, &module, &log);
    };
  }
  std::vector<std::string> part_flags_log() const {
    std::vector<std::string> out;
    for (const std::string &line : log)
      if (line.find(" flags ") != std::string::npos)
        out.push_back(line);
    return out;
  }

  EPDC_Part_Table *table = nullptr;
  Fake_Module module{1, &log};
  std::vector<size_t> made_for;
};

TEST_F(Module_Part_List_Test, UnitsWithCodeNumberOnFromTheTable) {
  // The first fact says the unit has code, the second that it has debug information. Unit 1 has no
  // code, so units 0 and 2 get the adjoining identifiers 5 and 6.
  Module_Part_List list(table, &module, {{true, true}, {false, true}, {true, false}}, maker());
  EXPECT_EQ(made_for, (std::vector<size_t>{0, 2}));
  ASSERT_EQ(list.parts().size(), 2u);
  EXPECT_EQ(list.parts()[0]->identifier(), 5u);
  EXPECT_EQ(list.parts()[1]->identifier(), 6u);
  EXPECT_EQ(table->last_part_identifier(), 6u);
  EXPECT_EQ(list.find_by_id(5), list.parts()[0]);
  EXPECT_EQ(list.find_by_id(6), list.parts()[1]) << "the third unit's part";
  EXPECT_EQ(list.find_by_id(4), nullptr);
  EXPECT_EQ(list.find_by_id(7), nullptr);
  EXPECT_EQ(list.unit_count(), 3u);
  EXPECT_EQ(part_flags_log(), (std::vector<std::string>{"part 5 flags 2"}))
      << "only the part with debug information";

  // The caller takes the identifier here, 7 after the two above. The plain pointer is saved first
  // because add_later() takes over ownership.
  auto later = std::make_unique<Fake_Part>(table->take_part_identifier(), &module, &log);
  EPDC_Part *added = later.get();
  list.add_later(std::move(later), EPDC_Module::new_module);
  EXPECT_EQ(list.find_by_id(7), added) << "found by linear search";
  EXPECT_EQ(list.later_parts(), (std::vector<EPDC_Part *>{added}));
  EXPECT_EQ(list.parts().size(), 3u);
  EXPECT_EQ(list.find_by_id(8), nullptr);
  EXPECT_EQ(list.find_by_id(6), list.parts()[1]);
}

TEST_F(Module_Part_List_Test, ModuleFlagsAndTheNoDebugWord) {
  struct Case {
    std::vector<Facts> units;
    uint8_t flags;
    uint32_t without_debug;
  };
  // 0x40 is there in every case, 0x04 comes with a part and 0x08 with a part that has debug
  // information: 0x40 + 0x04 + 0x08 is 0x4c. The word is 1 when no part has debug information,
  // also for a module without units.
  const Case cases[] = {
      {{{true, true}, {true, false}}, 0x4c, 0},
      {{{true, false}, {true, false}}, 0x44, 1},
      {{{false, true}}, 0x40, 1}, // debug information without code makes no part
      {{}, 0x40, 1},
  };
  for (const Case &c : cases) {
    Module_Part_List list(table, &module, c.units, maker());
    EXPECT_EQ(list.flags(), c.flags) << c.units.size();
    EXPECT_EQ(list.without_debug_info(), c.without_debug) << c.units.size();
  }
}

TEST_F(Module_Part_List_Test, AddedPartsAreNotedOnlyForAReportedModule) {
  Module_Part_List list(table, &module, {{true, true}}, maker());
  list.add_later(std::make_unique<Fake_Part>(table->take_part_identifier(), &module, &log),
                 EPDC_Module::new_module);
  EXPECT_TRUE(session->part_list->noted.empty());
  EXPECT_TRUE(session->module_list->noted.empty());

  auto part = std::make_unique<Fake_Part>(table->take_part_identifier(), &module, &log);
  EPDC_Part *added = part.get();
  // For a reported module both the module and the new part are noted; the part added before stays
  // out of the list.
  list.add_later(std::move(part), EPDC_Module::reported);
  EXPECT_EQ(session->module_list->noted, (std::vector<EPDC_Module *>{&module}));
  EXPECT_EQ(session->part_list->noted, (std::vector<EPDC_Part *>{added}));
  EXPECT_EQ(list.find_by_id(added->identifier()), added);
}

TEST_F(Module_Part_List_Test, AddedUnitsGoWithTheLaterParts) {
  std::vector<Facts> units = {{true, false}};
  Module_Part_List list(table, &module, units, maker());
  EXPECT_EQ(list.flags(), 0x44);
  units.push_back({false, true});
  units.push_back({true, true});
  // The whole vector is passed again, and the list goes on behind the one unit it knows. Unit 1 is
  // counted but makes no part, and unit 2 becomes part 6, whose debug information raises the flags
  // from 0x44 to 0x4c.
  list.add_units(units, maker(), EPDC_Module::new_module);
  EXPECT_EQ(made_for, (std::vector<size_t>{0, 2}));
  EXPECT_EQ(list.unit_count(), 3u);
  ASSERT_EQ(list.later_parts().size(), 1u);
  EXPECT_EQ(list.later_parts()[0]->identifier(), 6u);
  EXPECT_EQ(list.later_parts()[0]->flags() & EPDC_Part::has_debug_info, EPDC_Part::has_debug_info);
  EXPECT_EQ(list.flags(), 0x4c);
  EXPECT_EQ(list.find_by_id(6), list.later_parts()[0]);
  list.add_units(units, maker(), EPDC_Module::new_module);
  EXPECT_EQ(list.parts().size(), 2u) << "no unit is added twice";
}

TEST_F(Module_Part_List_Test, AGapInTheNumbersFallsBackToSearching) {
  // A maker that makes nothing for a unit leaves its identifier unused.
  Module_Part_List list(table, &module, {{true, false}, {true, false}, {true, false}},
                        [this](size_t unit, uint32_t identifier) -> std::unique_ptr<EPDC_Part> {
                          // Identifier 6 was handed out for this unit and is lost, leaving parts 5
                          // and 7. Taking identifier minus 5 as the index would return part 7 for
                          // 6, and for 7 would run past the end.
                          if (unit == 1)
                            return nullptr;
                          return std::make_unique<Fake_Part>(identifier, &module, &log);
                        });
  ASSERT_EQ(list.parts().size(), 2u);
  EXPECT_EQ(list.find_by_id(5), list.parts()[0]);
  EXPECT_EQ(list.find_by_id(6), nullptr);
  EXPECT_EQ(list.find_by_id(7), list.parts()[1]);
}

TEST_F(Module_Part_List_Test, LookupsTryTheLastPartFirst) {
  Module_Part_List list(table, &module, {{true, false}, {true, false}, {true, false}}, maker());
  std::vector<uint32_t> asked;
  // Each predicate logs the identifiers it is asked about, so the order of the search can be
  // checked and not just its result.
  auto wanting = [&asked](uint32_t low) {
    return [&asked, low](EPDC_Part *part) {
      asked.push_back(part->identifier());
      return part->identifier() >= low;
    };
  };
  EXPECT_EQ(list.find_remembered(wanting(6)), list.parts()[1]);
  EXPECT_EQ(asked, (std::vector<uint32_t>{5, 6}));
  asked.clear();
  // Part 5 would match as well, but part 6 was found last and is asked first, so the search ends
  // there.
  EXPECT_EQ(list.find_remembered(wanting(5)), list.parts()[1]) << "the last part matches";
  EXPECT_EQ(asked, (std::vector<uint32_t>{6}));
  asked.clear();
  // The remembered part 6 fails, and the walk then starts from the front without skipping it, so 6
  // is asked twice. Part 7 is remembered from here on.
  EXPECT_EQ(list.find_remembered(wanting(7)), list.parts()[2]);
  EXPECT_EQ(asked, (std::vector<uint32_t>{6, 5, 6, 7}));
  asked.clear();
  EXPECT_EQ(list.find_remembered(wanting(8)), nullptr);
  EXPECT_EQ(asked, (std::vector<uint32_t>{7, 5, 6, 7}));
  asked.clear();
  EXPECT_EQ(list.find_remembered(wanting(7)), list.parts()[2]) << "a miss keeps the last part";
  EXPECT_EQ(asked, (std::vector<uint32_t>{7}));
}

} // namespace
