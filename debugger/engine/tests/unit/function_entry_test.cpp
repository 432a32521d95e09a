// Function entries: their code unit and the records of their start and debug start.
#include "model/parts/function_entry.hpp"

#include "part_places_fakes.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Words = Record_Words;

// A default Place, with known false and zeros, stands for a source place that cannot be found; the
// tests assign {} to get it.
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
      // The debug start is found even when found is false, and lies 3 bytes in: 0x401003 for the
      // default start.
      address = start + 3;
      return true;
    }
    // Lookups of the debug start are not counted, so the count shows whether the entry kept its
    // code unit or asked again.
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
    // The entry takes ownership below; this pointer lets a test change the script later and is
    // valid only while the entry lives.
    function = owned.get();
    // The constructor already takes the listing line of the start, so the script must be in place
    // before it runs.
    if (prepare)
      prepare(*function);
    entry = std::make_unique<Function_Entry>(12, std::move(owned), nullptr, places);
  }
  // Declared before the entry, so it is built first and destroyed last. The entry sees later
  // changes to it, such as an identifier set to 0.
  Scripted_Places places = [] {
    Scripted_Places p;
    p.exact = {{0x401000, 25}, {0x401003, 26}, {0x402000, 90}};
    p.view_lines = {{0x401000, 31}, {0x401003, 33}};
    return p;
  }();
  Scripted_Function *function = nullptr;
  std::unique_ptr<Function_Entry> entry;
};

TEST(Function_Entry_Test, DebugStartOnTheNextLineKeepsTheFile) {
  Entry_Fixture f;
  EXPECT_EQ(f.entry->identifier(), 12u);
  EXPECT_EQ(f.entry->name(), IString("main"));
  // The last four words are file, line, listing line and mixed-view line: 0x401000 gives 1, 10,
  // 25, 31 and 0x401003 gives 1, 11, 26, 33.
  EXPECT_EQ(record_words(f.entry->location_record()), (Words{0, 7, 3, 1, 10, 25, 31}));
  EXPECT_EQ(record_words(f.entry->debug_start_record()), (Words{0, 7, 3, 1, 11, 26, 33}));
  // Asking for the debug start in between must not disturb the first record.
  EXPECT_EQ(record_words(f.entry->location_record()), (Words{0, 7, 3, 1, 10, 25, 31}));
  EXPECT_EQ(f.places.loads, 1);
}

TEST(Function_Entry_Test, WithoutOneProgramLocationTheFileIsZero) {
  Entry_Fixture f([](Scripted_Function &function) {
    function.entry = {};
    function.debug = {};
  });
  // The listing line is known; the mixed view needs a file.
  EXPECT_EQ(record_words(f.entry->location_record()), (Words{0, 7, 3, 0, 0, 25, 0}));
  EXPECT_EQ(record_words(f.entry->debug_start_record()), (Words{0, 7, 3, 0, 0, 26, 0}));
}

TEST(Function_Entry_Test, PartWithoutIdentifierComputesNothing) {
  Entry_Fixture f;
  f.places.identifier = 0;
  // Only the constructor's listing line.
  EXPECT_EQ(record_words(f.entry->location_record()), (Words{0, 0, 0, 0, 0, 25, 0}));
  EXPECT_EQ(f.places.loads, 0);
}

TEST(Function_Entry_Test, ContainsFromStartToBeforeEnd) {
  Entry_Fixture f;
  // With size 0x20 the end is 0x401020, which is itself outside.
  const std::pair<uint32_t, bool> cases[] = {
      {0x400fff, false}, {0x401000, true}, {0x40101f, true}, {0x401020, false}, {0, false}};
  for (const auto &[address, held] : cases)
    EXPECT_EQ(f.entry->contains(address), held) << std::hex << address;
}

TEST(Function_Entry_Test, NoCodeUnitLeavesListingLinesZeroAndAsksAgain) {
  Entry_Fixture f([](Scripted_Function &function) { function.found = false; });
  EXPECT_FALSE(f.entry->contains(0x401000));
  EXPECT_EQ(record_words(f.entry->location_record()), (Words{0, 7, 3, 1, 10, 0, 0}));
  // The calls above have looked up too, so only the difference counts: a failed lookup is not
  // kept, and the next call asks again.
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
  // The release makes the next call fetch the new start, and contains moves with it to 0x402000
  // through 0x40201f.
  f.entry->release_unit();
  ASSERT_TRUE(f.entry->code_unit(address));
  EXPECT_EQ(address, 0x402000u);
  EXPECT_EQ(f.function->lookups, 2);
  EXPECT_TRUE(f.entry->contains(0x40201f));
  EXPECT_FALSE(f.entry->contains(0x401000));
}

TEST(Function_Entry_Test, EndPastTheTopOfMemoryDoesNotWrap) {
  // In 32 bits 0xfffffff0 + 0x20 is 0x10; comparing with that end would lose 0xffffffff, which
  // belongs to the function.
  Entry_Fixture f([](Scripted_Function &function) { function.start = 0xfffffff0u; });
  EXPECT_TRUE(f.entry->contains(0xffffffffu));
  EXPECT_FALSE(f.entry->contains(0x5));
}

} // namespace
