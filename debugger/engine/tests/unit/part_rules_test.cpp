#include "model/parts/part_rules.hpp"

#include "model/parts/class_record.hpp"

#include <orxdunf1.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace part_rules;

TEST(Part_Rules, FlagByte) {
  struct Case {
    uint8_t flags;
    uint8_t bits;
    uint8_t after;
    bool note;
  };
  const Case cases[] = {
      {0xa8, 0x20, 0xa8, false}, // changed and not reported: nothing at all
      {0xa8, 0x00, 0x80, false}, // 0 clears only 0x28
      {0xea, 0x00, 0xc2, false}, {0x80, 0x20, 0xa0, false}, // added without a change
      {0x80, 0x08, 0x88, true},  {0xc2, 0x18, 0xda, true},  {0x88, 0x10, 0x88, false},
  };
  for (const Case &c : cases) {
    bool note = !c.note;
    EXPECT_EQ(with_flags(c.flags, c.bits, note), c.after) << int(c.flags) << " " << int(c.bits);
    EXPECT_EQ(note, c.note) << int(c.flags) << " " << int(c.bits);
  }
}

TEST(Part_Rules, LoadNotesOnce) {
  bool note = false;
  uint8_t flags = loaded(0xa0, note);
  EXPECT_EQ(flags, 0xe8);
  EXPECT_TRUE(note);
  EXPECT_EQ(loaded(flags, note), 0xe8);
  EXPECT_FALSE(note);
  EXPECT_EQ(loaded(0xa8, note), 0xe8) << "already changed";
  EXPECT_FALSE(note);
}

TEST(Part_Rules, LanguageCodes) {
  const std::pair<uint32_t, uint8_t> cases[] = {{2, 1}, {3, 2},  {5, 5},   {6, 6},      {7, 3},
                                                {9, 4}, {10, 7}, {11, 11}, {4, 0},      {0, 0},
                                                {1, 0}, {8, 0},  {12, 0},  {0x10002, 0}};
  for (const auto &[code, language] : cases)
    EXPECT_EQ(language_of(code), language) << code;
}

TEST(Part_Rules, KeptSourceObjects) {
  struct Case {
    uint8_t language;
    size_t index;
    bool test;
    bool like_base;
    bool kept;
  };
  const Case cases[] = {
      {1, 0, true, false, true},  {1, 0, false, false, false}, {1, 3, false, true, false},
      {4, 0, false, true, true},  {4, 2, false, false, true}, // PL/I keeps every object
      {6, 0, false, true, false}, {6, 0, true, true, true},    {6, 0, false, false, true},
      {6, 1, false, true, true},  {6, 5, false, false, true},  {5, 1, false, false, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(keeps_source(c.language, c.index, c.test, c.like_base), c.kept)
        << int(c.language) << " " << c.index << " " << c.test << " " << c.like_base;
}

namespace {

std::vector<size_t> found(const std::vector<Entry_Names> &entries, const char *name,
                          bool case_sensitive) {
  return entries_named(entries, name, case_sensitive);
}

} // namespace

TEST(Part_Rules, EntriesByName) {
  const std::vector<Entry_Names> entries = {
      {"f", "f(int)"},         // 0
      {"f", "ns::f(int)"},     // 1
      {"f", "f(char*)"},       // 2
      {"g", "g"},              // 3
      {"F", "F(int)"},         // 4
      {"h", "h(int, f(int))"}, // 5
      {"fx", "fx(int)"},       // 6
  };
  using V = std::vector<size_t>;
  struct Case {
    const char *name;
    bool case_sensitive;
    V positions;
  };
  const Case cases[] = {
      {"f", true, V{0, 1, 2}}, // short names only
      {"f", false, V{0, 1, 2, 4}},
      {"F", true, V{4}},
      {"f(int)", true, V{0, 1}}, // full name, then short name with the parameters
      {"f(int)", false, V{0, 1, 4}},
      {"F(INT)", false, V{0, 1, 4}},
      {"F(INT)", true, V{}},
      {"ns::f", true, V{1}}, // the full name before its parameters
      {"f(char*)", true, V{2}},
      {"g", true, V{3}},
      {"g(int)", true, V{}}, // no parameter list to compare
      {"h", true, V{5}},
      {"fx(char*)", true, V{}},
      {"", true, V{}},
      {"(int)", true, V{}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(found(entries, c.name, c.case_sensitive), c.positions)
        << c.name << " " << c.case_sensitive;
}

// C++ functions, whose short names carry their namespaces and classes: named without some of
// them, as gdb takes a name.
TEST(Part_Rules, QualifiedEntriesByTheirLastNames) {
  const std::vector<Entry_Names> entries = {
      {"ns::Node::Insert", "ns::Node::Insert(ns::Node*)"},           // 0
      {"ns::Element::Find", "ns::Element::Find(char const*) const"}, // 1
      {"ns::Element::Find", "ns::Element::Find(int) const"},         // 2
      {"other::Find", "other::Find(char const*)"},                   // 3
      {"ns::Refind", "ns::Refind()"},                                // 4
  };
  using V = std::vector<size_t>;
  struct Case {
    const char *name;
    V positions;
  };
  const Case cases[] = {
      {"ns::Node::Insert", V{0}},
      {"Node::Insert", V{0}},
      {"Insert", V{0}},
      {"Element::Find", V{1, 2}},
      {"Find", V{1, 2, 3}}, // not Refind: only after "::"
      {"Find(char const*)", V{3}},
      {"Element::Find(int) const", V{2}},
      {"ode::Insert", V{}},
      {"::Insert", V{}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(found(entries, c.name, true), c.positions) << c.name;
}

TEST(Part_Rules, EntryHoldingAnOffset) {
  const std::vector<Entry_Extent> entries = {
      {1, 0x100, 0x20},
      {1, 0x120, 0}, // size 0: only at its start
      {2, 0x200, 0x10},
      {1, 0xfffffff0, 0x20}, // its end passes the 32-bit range
  };
  struct Case {
    uint32_t section;
    uint32_t offset;
    size_t entry;
  };
  const Case cases[] = {
      {1, 0x100, 0},        {1, 0x11f, 0},        {1, 0x120, 1},      {1, 0x121, no_entry},
      {1, 0xff, no_entry},  {2, 0x100, no_entry}, {2, 0x20f, 2},      {2, 0x210, no_entry},
      {1, 0x200, no_entry}, {1, 0xfffffff0, 3},   {1, 0xffffffff, 3},
  };
  for (const Case &c : cases)
    EXPECT_EQ(entry_holding(entries, c.section, c.offset), c.entry)
        << c.section << ":" << std::hex << c.offset;
  EXPECT_EQ(entry_holding({}, 1, 0), no_entry);
}

TEST(Part_Rules, RunTimeEntryModule) {
  orx_set_filename_prefix("orx");
  const IString name = dmle_module_name();
  EXPECT_EQ(name, "ORXDMLE");
  const std::pair<const char *, bool> bases[] = {
      {"orxDmle", true}, {"ORXDMLE", true}, {"ORXDMLEX", false}, {"orx", false}, {"dmle", false}};
  for (const auto &[base, match] : bases)
    EXPECT_EQ(IString::upperCase(base) == name, match) << base;
  orx_set_filename_prefix("abc");
  EXPECT_EQ(dmle_module_name(), "ABCDMLE");
  orx_set_filename_prefix(nullptr);

  EXPECT_EQ(dmle_entry({"_orxdmle", "main", "_ORXDMLE", "_ORXDMLE"}), 2u);
  EXPECT_EQ(dmle_entry({"_orxdmle", "_ORXDMLEX", "ORXDMLE"}), no_entry)
      << "exact and case-sensitive";
  EXPECT_EQ(dmle_entry({}), no_entry);
}

TEST(Part_Rules, InterpreterHookNames) {
  using A = std::array<size_t, 4>;
  const size_t none = no_entry;
  struct Case {
    std::vector<IString> names;
    A functions;
  };
  const Case cases[] = {
      {{"debug_resume", "main", "debug_begin", "debug_suspend", "debug_end"}, A{2, 4, 3, 0}},
      {{"debug_begin", "debug_begin", "debug_end", "debug_suspend", "debug_resume"}, A{0, 2, 3, 4}},
      {{"debug_begin", "debug_suspend", "debug_resume"}, A{0, none, 1, 2}},
      {{"DEBUG_BEGIN", "debug_end"}, A{none, 1, none, none}},
      {{}, A{none, none, none, none}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(hook_functions(c.names), c.functions) << c.names.size();

  EXPECT_EQ(hook_variables({"x", "debug_flow_value", "debug_call_depth", "debug_started",
                            "debug_attached", "debug_attached"}),
            (A{4, 3, 2, 1}));
  EXPECT_EQ(hook_variables({"debug_attached", "debug_begin", "debug_started"}),
            (A{0, 2, none, none}));
}

// Only the first COUNT records are searched, and only a positive count.
TEST(Part_Rules, ClassRecordLookup) {
  const auto *a = reinterpret_cast<const Symbol_Node *>(0x10);
  const auto *b = reinterpret_cast<const Symbol_Node *>(0x20);
  const auto *c = reinterpret_cast<const Symbol_Node *>(0x30);
  std::vector<std::unique_ptr<Class_Record>> records;
  records.push_back(std::make_unique<Class_Record>(a, nullptr, 1));
  records.push_back(std::make_unique<Class_Record>(b, nullptr, 2));
  records.push_back(std::make_unique<Class_Record>(a, nullptr, 3));
  records.push_back(std::make_unique<Class_Record>(c, nullptr, 4));
  struct Case {
    int32_t count;
    const Symbol_Node *key;
    uint32_t identifier; // 0: none
  } cases[] = {{4, a, 1}, {4, b, 2},  {4, c, 4},   {3, c, 0},        {1, b, 0},
               {0, a, 0}, {-1, a, 0}, {100, c, 4}, {100, nullptr, 0}};
  for (const Case &k : cases) {
    Class_Record *found = find_class_record(records, k.count, k.key);
    EXPECT_EQ(found == nullptr ? 0u : found->identifier(), k.identifier) << k.count << " " << k.key;
  }
  records.front()->related(0).push_back(records[1].get());
  EXPECT_EQ(records.front()->related(0).size(), 1u);
  EXPECT_TRUE(records.front()->related(1).empty());
}
