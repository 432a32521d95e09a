// The option table: entries, target masks, suboption lists and abbreviations.
#include "fe/fe_option_receiver.h"
#include "fe/fe_option_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace orx::fe;

namespace {

// The target mask is shared by the whole process and selections add up, so it is cleared on both
// sides of each test.
class FeOptionTableTest : public ::testing::Test {
protected:
  void SetUp() override { feTargetMaskReset(); }
  void TearDown() override { feTargetMaskReset(); }
};

// Entry names with "#k" for the k-th form of a name that occurs more than once.
std::vector<std::string> formNames(uint32_t mask) {
  // The totals are taken over the whole table before anything is filtered. A name with two forms
  // thus keeps its number even if the mask admits just one of them: arch shows up as "arch#0" for
  // the evaluator target.
  std::map<std::string, int> total, seen;
  for (const FeOptionEntry *e = feOptionTable(); e->name; ++e)
    ++total[e->name];
  std::vector<std::string> out;
  for (const FeOptionEntry *e = feOptionTable(); e->name; ++e) {
    // Counted before the mask is checked, so k is the position among all forms of the name, the
    // same number that tableEntry takes as form.
    int k = seen[e->name]++;
    if (!feOptionExists(*e, mask))
      continue;
    std::string n = e->name;
    if (total[n] > 1)
      n += "#" + std::to_string(k);
    out.push_back(n);
  }
  return out;
}

// Gives null when there is no such form, so the caller has to check before it reads the entry.
const FeOptionEntry *tableEntry(const char *name, int form = 0) {
  for (const FeOptionEntry *e = feOptionTable(); e->name; ++e)
    if (std::strcmp(e->name, name) == 0 && form-- == 0)
      return e;
  return nullptr;
}

TEST_F(FeOptionTableTest, TwoHundredTenEntriesEndedByANullName) {
  int n = 0;
  for (const FeOptionEntry *e = feOptionTable(); e->name; ++e)
    ++n;
  EXPECT_EQ(n, kFeOptionCount);
  // Byte order, apart from the two places the table keeps its own order.
  std::vector<std::pair<std::string, std::string>> outOfOrder;
  // Compares neighbours, so i stops one short of the end. Equal names pass, as the forms of one
  // option stand side by side. The two exceptions each have a longer name ahead of its own
  // beginning: "Q!" before "Q" and "info=reset" before "info".
  for (int i = 0; i + 1 < n; ++i)
    if (std::strcmp(feOptionTable()[i].name, feOptionTable()[i + 1].name) > 0)
      outOfOrder.emplace_back(feOptionTable()[i].name, feOptionTable()[i + 1].name);
  EXPECT_EQ(outOfOrder, (std::vector<std::pair<std::string, std::string>>{{"Q!", "Q"},
                                                                          {"info=reset", "info"}}));
}

TEST_F(FeOptionTableTest, TargetMaskCounts) {
  std::map<uint32_t, int> on;
  int actions = 0;
  for (const FeOptionEntry *e = feOptionTable(); e->name; ++e) {
    // Counted by the exact mask value, not by single bits: an entry with 0x18 adds to that count
    // and not to the one for 8.
    ++on[e->targetsOn];
    // An entry is carried out either by its own action or by a numbered operation, and whichever
    // it uses must be there to call.
    if (e->operation == kFeOptionAction) {
      ++actions;
      EXPECT_NE(e->action, nullptr) << e->name;
    } else {
      EXPECT_NE(feOptionOperation(e->operation), nullptr) << e->name;
    }
  }
  EXPECT_EQ(on[0x100], 103);
  EXPECT_EQ(on[8], 42);
  EXPECT_EQ(on[1], 33);
  EXPECT_EQ(on[0x2082], 11);
  EXPECT_EQ(on[2], 9);
  EXPECT_EQ(on[0x80], 3);
  EXPECT_EQ(on[0x40], 2);
  EXPECT_EQ(on[0x18], 2);
  EXPECT_EQ(actions, 4);
}

TEST_F(FeOptionTableTest, RowsAsTheTableSpellsThem) {
  // Values expected of one entry. The field form picks among entries of the same name, on and off
  // are target masks, and subList is an index into the suboption table, with -1 for none.
  struct Row {
    const char *name;
    int form;
    uint32_t flags;
    uint16_t minLength;
    int16_t op;
    uint32_t value, on, off;
    int32_t subList;
  };
  // A sample of the table with several forms of one name among them: arch form 0 belongs to bit
  // 0x40 with the list at 21, form 1 to bit 8 with the list at 26. A changed table entry needs the
  // same change here.
  const Row rows[] = {
      {"64bit", 0, 0x403, 0, 8, 0, 1, 0, -1},
      {"C", 0, 0x400, 0, 10, 0, 0x100, 0, -1},
      {"O3", 0, 0x4000, 0, 16, 3, 0x100, 0, -1},
      {"O4", 0, 0x4000, 0, 16, 4, 1, 0x48, -1},
      {"alias", 0, 0x2025, 4, 25, 0, 1, 0, 0},
      {"align", 0, 0x1025, 0, 26, 0, 2, 0, 6},
      {"arch", 0, 0x1005, 0, 29, 0, 0x40, 0, 21},
      {"arch", 1, 0x1005, 0, 30, 0, 8, 0, 26},
      {"assert", 1, 0x2005, 3, 32, 0, 0x100, 0, 33},
      {"attr", 1, 0x1025, 2, 34, 0, 0x100, 0, 38},
      {"datalocal", 1, 0x20003, 7, 53, 0, 0x2082, 0x40, -1},
      {"procunknown", 0, 0x403, 7, 52, 4, 0x2082, 0x40, -1},
      {"flag", 0, 0x20025, 2, 64, 0, 0x100, 0, -1},
      {"include_events", 0, 0x403, 14, 88, 0, 1, 0, -1},
      {"info", 1, 0x2005, 0, 91, 0, 0x100, 0, 90},
      {"inline", 1, 0x8001, 3, 19, 0, 0x100, 0, -1},
      {"initauto", 1, 0x20025, 5, kFeOptionAction, 0, 0x18, 0, -1},
      {"ldbl80", 0, 0x403, 0, 97, 0, 0x100, 0x3092, -1},
      {"linedebug", 0, 0x403, 5, 100, 0, 8, 0x800, -1},
      {"qorv", 0, 0x403, 0, 63, 0, 8, 0x1000, -1},
      {"tabsize", 0, 0x8025, 4, 157, 0, 0x100, 0, -1},
      {"tune", 1, 0x1005, 0, 165, 0, 8, 0, 158},
      {"volatileparms", 0, 0x403, 3, 173, 0, 8, 0x3000, -1},
      {"xref", 1, 0x1025, 2, 182, 0, 0x100, 0, 169},
      {"yz", 0, 0x4000, 0, 132, 3, 8, 0, -1},
      {"U", 0, 0x40000, 0, 11, 1, 0x100, 0, -1},
  };
  for (const Row &r : rows) {
    const FeOptionEntry *e = tableEntry(r.name, r.form);
    // Stops the test on a missing entry, since the checks below read through the pointer.
    ASSERT_NE(e, nullptr) << r.name;
    EXPECT_EQ(e->flags, r.flags) << r.name;
    // 0 is the whole name, which the option parser writes in once it matched the entry.
    const auto whole = [&](uint16_t n) { return n != 0 ? n : std::strlen(r.name); };
    // Both sides go through whole, so the result does not depend on whether an earlier test has
    // already looked the option up: for C, a stored 0 and a stored 1 both count as 1.
    EXPECT_EQ(whole(e->minLength), whole(r.minLength)) << r.name;
    EXPECT_EQ(e->operation, r.op) << r.name;
    EXPECT_EQ(e->value, r.value) << r.name;
    EXPECT_EQ(e->targetsOn, r.on) << r.name;
    EXPECT_EQ(e->targetsOff, r.off) << r.name;
    EXPECT_EQ(e->subList, r.subList) << r.name;
  }
}

TEST_F(FeOptionTableTest, EvaluatorTargetHasExactlyTheListedOptions) {
  feTargetMaskSelect(2);
  // The list below holds for this mask alone. An entry is in when the mask meets its on bits and
  // none of its off bits: O4 is on for 1 but off for 0x48, and 0xc1 contains 0x40, so it is
  // missing.
  ASSERT_EQ(feTargetMask(), 0xc1u);
  // Compared in table order and in full, so an option that is added, removed or moved for this
  // target shows up here. Both forms of rtti are in; the second form of arch needs bit 8 and is
  // not.
  EXPECT_EQ(formNames(feTargetMask()), (std::vector<std::string>{"64bit",
                                                                 "B",
                                                                 "Q-",
                                                                 "alias",
                                                                 "arch#0",
                                                                 "autoimported",
                                                                 "autothread",
                                                                 "bitfields",
                                                                 "browse#0",
                                                                 "compattovmangling",
                                                                 "digraph",
                                                                 "genidl",
                                                                 "ignprag",
                                                                 "include_events",
                                                                 "info=reset#1",
                                                                 "ipa",
                                                                 "isolated_call",
                                                                 "libansi",
                                                                 "longlong",
                                                                 "makedep",
                                                                 "mapcr",
                                                                 "objmodel",
                                                                 "pic",
                                                                 "prv",
                                                                 "ro",
                                                                 "rtti#0",
                                                                 "rtti#1",
                                                                 "softcheck",
                                                                 "symtab",
                                                                 "tov",
                                                                 "tovearlyinit",
                                                                 "tovgs",
                                                                 "tovidl",
                                                                 "tovincl",
                                                                 "tovro",
                                                                 "tovvolattr",
                                                                 "tune#0",
                                                                 "win32s"}));
}

TEST_F(FeOptionTableTest, TargetSelectionAddsBits) {
  struct Case {
    int code;
    uint32_t mask;
  };
  // Each code adds its own bits to 1: code 2 adds 0xc0, code 1 adds 0x50, code 1024 adds 0x1008
  // and code 3 adds 0x2008. The codes 5 and 0 add none and end with 1.
  const Case cases[] = {{2, 0xc1}, {1, 0x51}, {1024, 0x1009}, {3, 0x2009}, {5, 1}, {0, 1}};
  for (const Case &c : cases) {
    // Needed in each round, because the bits of the previous code would otherwise remain in the
    // mask.
    feTargetMaskReset();
    feTargetMaskSelect(c.code);
    EXPECT_EQ(feTargetMask(), c.mask) << c.code;
  }
  feTargetMaskReset();
  feTargetMaskSelect(2);
  // Selecting the same target again changes nothing: the bits are combined with OR, where a sum
  // would give 0x182.
  feTargetMaskSelect(2);
  EXPECT_EQ(feTargetMask(), 0xc1u);
}

TEST_F(FeOptionTableTest, AbbreviationsNeedTheMinimumLength) {
  feTargetMaskSelect(2);
  struct Case {
    const char *text;
    bool q;
    const char *found; // null: no entry
  };
  // alias has a minimum length of 4, so "ali" is too short and "alia" is enough, while "aliasx"
  // runs past the name. The q flag has to fit as well: alias is found with it and B without it.
  // The full name linedebug is still not found, because the mask lacks its bit 8.
  const Case cases[] = {
      {"ali", true, nullptr},       {"alia", true, "alias"},
      {"alias", true, "alias"},     {"aliasx", true, nullptr},
      {"alias", false, nullptr},    {"tovearly", true, "tovearlyinit"},
      {"tovearl", true, nullptr},   {"B", false, "B"},
      {"tovinc", true, "tovincl"},  {"linedebug", true, nullptr},
      {"libansi", true, "libansi"}, {"lib", true, "libansi"},
  };
  for (const Case &c : cases) {
    const FeOptionEntry *e = feLookupOption(c.text, c.q);
    if (!c.found)
      EXPECT_EQ(e, nullptr) << c.text;
    else
      EXPECT_TRUE(e && std::strcmp(e->name, c.found) == 0) << c.text;
  }
  // Present once the target has it.
  feTargetMaskSelect(1024);
  // The mask is now 0x10c9, the old bits together with the new ones, and includes bit 8. Five
  // letters are just the minimum for linedebug.
  const FeOptionEntry *e = feLookupOption("lined", true);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->name, "linedebug");
}

// The lists lie end to end in one table, each closed by an entry with a null text. Suboption lists
// are named by their start index, so lengthening one shifts the start of all that follow.
TEST_F(FeOptionTableTest, SuboptionListsEndWhereTheNextBegins) {
  const FeSubOption *t = feSubOptionTable();
  // Start index mapped to number of words, the closing entry not counted. The map keeps the starts
  // in ascending order, which the walk below depends on.
  const std::map<int, int> lengths = {
      {0, 5},   {6, 14},  {21, 4},  {26, 6},  {33, 4},  {38, 1},   {40, 2},  {43, 1},  {45, 2},
      {48, 4},  {53, 6},  {60, 12}, {73, 7},  {81, 1},  {83, 6},   {90, 33}, {124, 2}, {127, 4},
      {132, 6}, {139, 4}, {144, 3}, {148, 3}, {152, 5}, {158, 10}, {169, 1}};
  int index = 0;
  for (auto [start, length] : lengths) {
    // Leaves no room for a gap or an overlap: the list at 0 has 5 words and a closing entry at 5,
    // so the next must start at 6.
    EXPECT_EQ(start, index);
    for (int i = 0; i < length; ++i)
      EXPECT_NE(t[start + i].text, nullptr) << start << "+" << i;
    EXPECT_EQ(t[start + length].text, nullptr) << start;
    index = start + length + 1;
  }
  // The total includes the closing entries: the last list starts at 169 with one word, which makes
  // 171.
  EXPECT_EQ(index, kFeSubOptionCount);
  // Every option list starts a list.
  for (const FeOptionEntry *e = feOptionTable(); e->name; ++e) {
    // A negative index means that the option has no list. Any other must be one of the starts, as
    // an index into the middle of a list would silently lose its first words.
    if (e->subList >= 0) {
      EXPECT_TRUE(lengths.count(e->subList)) << e->name;
    }
  }
}

TEST_F(FeOptionTableTest, SuboptionWordsAndAbbreviations) {
  struct Case {
    int32_t list;
    const char *word;
    int32_t value; // -1: no word
  };
  // Words have a minimum length too: in list 0 "typ" is found and "ty" is not. Longer need not
  // mean the same word: in list 6 both "power" and "powerpc_" give 8, but "powerpc" gives 11. Such
  // cases break easily when words or their minimum lengths change.
  const Case cases[] = {{0, "typ", 2},    {0, "ty", -1},      {0, "ansi", 6},    {6, "powerpc_", 8},
                        {6, "power", 8},  {6, "powerpc", 11}, {6, "intel_n", 7}, {6, "intel_", -1},
                        {148, "s", 1},    {148, "f", 2},      {90, "all", 1},    {90, "inh", 33},
                        {144, "type", 1}, {144, "dyna", 2},   {53, "4", 2},      {83, "reg_k", 1},
                        {83, "reg_", -1}, {158, "vsk2s", 7}};
  for (const Case &c : cases) {
    // The search is bound to the list that starts at the given index, so the same letters may mean
    // something else in another list.
    const FeSubOption *s = feLookupSubOption(c.list, c.word);
    if (c.value < 0)
      EXPECT_EQ(s, nullptr) << c.word;
    else
      EXPECT_TRUE(s && s->value == c.value) << c.word;
  }
}

} // namespace
