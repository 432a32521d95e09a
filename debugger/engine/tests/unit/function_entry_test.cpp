// Function entries: their code unit and the records of their start and debug start.
#include "function_entry.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <utility>

namespace {

using Words = std::array<uint32_t, 7>;

Words words(const Location_Record &r) {
  return {r.owner, r.part, r.module_word, r.file, r.source_line, r.disassembly_line, r.mixed_line};
}

// Part 7 of module 3, with a mixed view for file 1 only.
class Scripted_Places : public Part_Places {
public:
  void load() override { ++loads; }
  uint32_t part_identifier() override { return identifier; }
  uint32_t module_identifier() override { return 3; }
  bool has_debug_info() override { return true; }
  bool first_code_address(uint32_t, uint32_t, uint32_t &) override { return false; }
  bool listing_address(uint32_t, uint32_t &) override { return false; }
  uint32_t exact_listing_line(uint32_t address) override {
    auto at = listing.find(address);
    return at == listing.end() ? 0 : at->second;
  }
  bool source_line_at(uint32_t, uint32_t &, uint32_t &) override { return false; }
  bool view_line_of(uint32_t view, uint32_t address, uint32_t &line) override {
    if (view != 1)
      return false;
    auto at = mixed.find(address);
    line = at == mixed.end() ? 0 : at->second;
    return true;
  }
  bool view_address(uint32_t, uint32_t, uint32_t &) override { return false; }

  int loads = 0;
  uint32_t identifier = 7;
  std::map<uint32_t, uint32_t> listing{{0x401000, 25}, {0x401003, 26}, {0x402000, 90}};
  std::map<uint32_t, uint32_t> mixed{{0x401000, 31}, {0x401003, 33}};
};

struct Place {
  bool known = false;
  uint32_t file = 0, line = 0;
};

class Scripted_Function : public Entry_Function {
public:
  const IString &name() override { return name_; }
  uint32_t size() override { return 0x20; }
  bool debuggee_address(bool debug_start, uint32_t &address) override {
    if (debug_start) {
      address = start + 3;
      return true;
    }
    ++lookups;
    address = start;
    return found;
  }
  bool source_place(bool debug_start, uint32_t &file, uint32_t &line) override {
    const Place &place = debug_start ? debug : entry;
    file = place.file;
    line = place.line;
    return place.known;
  }

  bool found = true;
  uint32_t start = 0x401000;
  int lookups = 0;
  Place entry{true, 1, 10};
  Place debug{true, 1, 11};

private:
  IString name_{"main"};
};

struct Entry_Fixture {
  // PREPARE scripts the function before the entry is made.
  explicit Entry_Fixture(const std::function<void(Scripted_Function &)> &prepare = {}) {
    auto owned = std::make_unique<Scripted_Function>();
    function = owned.get();
    if (prepare)
      prepare(*function);
    entry = std::make_unique<Function_Entry>(12, std::move(owned), nullptr, places);
  }
  Scripted_Places places;
  Scripted_Function *function = nullptr;
  std::unique_ptr<Function_Entry> entry;
};

TEST(Function_Entry_Test, DebugStartOnTheNextLineKeepsTheFile) {
  Entry_Fixture f;
  EXPECT_EQ(f.entry->identifier(), 12u);
  EXPECT_EQ(f.entry->name(), IString("main"));
  EXPECT_EQ(words(f.entry->location_record()), (Words{0, 7, 3, 1, 10, 25, 31}));
  EXPECT_EQ(words(f.entry->debug_start_record()), (Words{0, 7, 3, 1, 11, 26, 33}));
  EXPECT_EQ(words(f.entry->location_record()), (Words{0, 7, 3, 1, 10, 25, 31}));
  EXPECT_EQ(f.places.loads, 1);
}

TEST(Function_Entry_Test, WithoutOneProgramLocationTheFileIsZero) {
  Entry_Fixture f([](Scripted_Function &function) {
    function.entry = {};
    function.debug = {};
  });
  // The listing line is known; the mixed view needs a file.
  EXPECT_EQ(words(f.entry->location_record()), (Words{0, 7, 3, 0, 0, 25, 0}));
  EXPECT_EQ(words(f.entry->debug_start_record()), (Words{0, 7, 3, 0, 0, 26, 0}));
}

TEST(Function_Entry_Test, PartWithoutIdentifierComputesNothing) {
  Entry_Fixture f;
  f.places.identifier = 0;
  // Only the constructor's listing line.
  EXPECT_EQ(words(f.entry->location_record()), (Words{0, 0, 0, 0, 0, 25, 0}));
  EXPECT_EQ(f.places.loads, 0);
}

TEST(Function_Entry_Test, ContainsFromStartToBeforeEnd) {
  Entry_Fixture f;
  const std::pair<uint32_t, bool> cases[] = {
      {0x400fff, false}, {0x401000, true}, {0x40101f, true}, {0x401020, false}, {0, false}};
  for (const auto &[address, held] : cases)
    EXPECT_EQ(f.entry->contains(address), held) << std::hex << address;
}

TEST(Function_Entry_Test, NoCodeUnitLeavesListingLinesZeroAndAsksAgain) {
  Entry_Fixture f([](Scripted_Function &function) { function.found = false; });
  EXPECT_FALSE(f.entry->contains(0x401000));
  EXPECT_EQ(words(f.entry->location_record()), (Words{0, 7, 3, 1, 10, 0, 0}));
  int before = f.function->lookups;
  f.function->found = true;
  EXPECT_TRUE(f.entry->contains(0x401000));
  EXPECT_EQ(f.function->lookups, before + 1);
}

TEST(Function_Entry_Test, ReleasedUnitIsLookedUpAgain) {
  Entry_Fixture f;
  uint32_t address = 0;
  ASSERT_TRUE(f.entry->code_unit(address));
  ASSERT_TRUE(f.entry->code_unit(address));
  EXPECT_EQ(f.function->lookups, 1);
  f.function->start = 0x402000;
  f.entry->release_unit();
  ASSERT_TRUE(f.entry->code_unit(address));
  EXPECT_EQ(address, 0x402000u);
  EXPECT_EQ(f.function->lookups, 2);
  EXPECT_TRUE(f.entry->contains(0x40201f));
  EXPECT_FALSE(f.entry->contains(0x401000));
}

TEST(Function_Entry_Test, EndPastTheTopOfMemoryDoesNotWrap) {
  Entry_Fixture f([](Scripted_Function &function) { function.start = 0xfffffff0u; });
  EXPECT_TRUE(f.entry->contains(0xffffffffu));
  EXPECT_FALSE(f.entry->contains(0x5));
}

} // namespace
