// A part's entries: numbering across parts and lookups by number, name and address.
#include "model/parts/part_entries.hpp"

#include "part_places_fakes.hpp"

#include <gtest/gtest.h>

namespace {

class Counting_Function : public Entry_Function {
public:
  Counting_Function(const IString &name, int &lookups) : name_(name), lookups_(lookups) {}
  const IString &name() override { return name_; }
  uint32_t size() override { return 4; }
  bool debuggee_address(bool, uint32_t &address) override {
    ++lookups_;
    address = 0x1000;
    return true;
  }
  bool source_place(bool, uint32_t &, uint32_t &) override { return false; }

private:
  IString name_;
  int &lookups_;
};

Part_Entries::Function_Facts facts(const char *short_name, const char *full_name, uint32_t section,
                                   uint32_t start, uint32_t size) {
  return {{IString(short_name), IString(full_name)}, {section, start, size}};
}

struct Entries_Fixture {
  Part_Entries::Maker maker(const std::vector<Part_Entries::Function_Facts> &functions) {
    return [this, functions](size_t i, uint32_t number) {
      ++made;
      return std::make_unique<Function_Entry>(
          number, std::make_unique<Counting_Function>(functions[i].names.short_name, lookups),
          nullptr, places);
    };
  }
  void make(Part_Entries &entries, const std::vector<Part_Entries::Function_Facts> &functions) {
    entries.make(functions, maker(functions), counter);
  }
  Scripted_Places places;
  int lookups = 0;
  int made = 0;
  uint32_t counter = 4;
};

const std::vector<Part_Entries::Function_Facts> first_functions = {
    facts("f", "f(int)", 1, 0x100, 0x20),
    facts("g", "g()", 1, 0x120, 0),
    facts("f", "f(char*)", 2, 0x100, 0x10),
};
const std::vector<Part_Entries::Function_Facts> second_functions = {
    facts("main", "main(int,char**)", 1, 0x200, 0x40),
    facts("h", "h()", 1, 0x240, 8),
};

TEST(Part_Entries_Test, EntriesOfTwoPartsNumberOnFromTheCounter) {
  Entries_Fixture f;
  Part_Entries a, b;
  EXPECT_EQ(a.by_id(5), nullptr) << "nothing is made by a lookup";
  EXPECT_FALSE(a.made());
  f.make(a, first_functions);
  f.make(b, second_functions);
  EXPECT_EQ(f.counter, 9u);
  ASSERT_EQ(a.entries().size(), 3u);
  ASSERT_EQ(b.entries().size(), 2u);
  EXPECT_EQ(a.entries()[0]->identifier(), 5u);
  EXPECT_EQ(b.entries()[1]->identifier(), 9u);
  f.make(a, first_functions);
  EXPECT_EQ(f.made, 5) << "made once";
  EXPECT_EQ(f.counter, 9u);

  const std::pair<uint32_t, EPDC_Entry *> cases[] = {{4, nullptr},        {5, a.entries()[0]},
                                                     {7, a.entries()[2]}, {8, nullptr},
                                                     {0, nullptr},        {0xffffffffu, nullptr}};
  for (const auto &[id, expected] : cases)
    EXPECT_EQ(a.by_id(id), expected) << id;
  EXPECT_EQ(b.by_id(8), b.entries()[0]);
  EXPECT_EQ(b.by_id(7), nullptr);
}

TEST(Part_Entries_Test, FindByNameGivesTheEntriesOfTheMatchingFunctions) {
  Entries_Fixture f;
  Part_Entries a;
  f.make(a, first_functions);
  struct Case {
    const char *name;
    bool case_sensitive;
    std::vector<size_t> found;
  };
  const Case cases[] = {
      {"f", true, {0, 2}}, {"f(int)", true, {0}}, {"G", true, {}},
      {"G", false, {1}},   {"x", false, {}},
  };
  for (const Case &c : cases) {
    std::vector<EPDC_Entry *> out;
    a.find(out, IString(c.name), c.case_sensitive);
    std::vector<EPDC_Entry *> expected;
    for (size_t i : c.found)
      expected.push_back(a.entries()[i]);
    EXPECT_EQ(out, expected) << c.name;
  }
}

TEST(Part_Entries_Test, AtAddressNeedsTheSectionAndTheExtent) {
  Entries_Fixture f;
  Part_Entries a;
  f.make(a, first_functions);
  struct Case {
    uint32_t section, offset;
    int entry;
  };
  const Case cases[] = {
      {1, 0x100, 0}, {1, 0x11f, 0},  {1, 0x120, 1},  {1, 0x121, -1}, // size 0: only its start
      {2, 0x105, 2}, {3, 0x100, -1}, {2, 0x110, -1}, {1, 0xff, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(a.at(c.section, c.offset), c.entry < 0 ? nullptr : a.entries()[c.entry])
        << c.section << ":" << std::hex << c.offset;
}

TEST(Part_Entries_Test, ReleasedUnitsAreLookedUpAgain) {
  Entries_Fixture f;
  Part_Entries a;
  f.make(a, first_functions);
  EXPECT_EQ(f.lookups, 3) << "each entry finds its unit when made";
  a.release_units();
  uint32_t address = 0;
  for (EPDC_Entry *entry : a.entries())
    static_cast<Function_Entry *>(entry)->code_unit(address);
  EXPECT_EQ(f.lookups, 6);
}

TEST(Part_Entries_Test, SkippedFunctionStillCountsAndLookupsFindTheRest) {
  Entries_Fixture f;
  Part_Entries a;
  auto make = f.maker(first_functions);
  a.make(
      first_functions,
      [&](size_t i, uint32_t number) -> std::unique_ptr<Function_Entry> {
        return i == 1 ? nullptr : make(i, number);
      },
      f.counter);
  EXPECT_EQ(f.counter, 7u);
  ASSERT_EQ(a.entries().size(), 2u);
  EXPECT_EQ(a.by_id(5), a.entries()[0]);
  EXPECT_EQ(a.by_id(6), nullptr);
  EXPECT_EQ(a.by_id(7), a.entries()[1]);
  EXPECT_EQ(a.by_id(8), nullptr);
  EXPECT_EQ(a.at(1, 0x120), nullptr);
  EXPECT_EQ(a.at(2, 0x100), a.entries()[1]);
}

} // namespace
