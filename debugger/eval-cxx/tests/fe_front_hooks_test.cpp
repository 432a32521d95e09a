// The front end's hooks: built-in names, prefix directories, numbered lists, cases.
#include "../front/tests/fakes/fe_test_tables.h"
#include "driver/fe_front_hooks.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

// As many characters are compared as the name has: a name that begins a
// built-in's is found ("__ab", "__wcsn", "set", and so the empty name too).
TEST(FeFrontHooks, BuiltinNamesCompareTheNamesCharacters) {
  for (const char *yes :
       {"__abs", "setjmp", "__wcsrchr", "__getTIBvalue", "__ab", "__wcsn", "set", "_", ""})
    EXPECT_TRUE(isBuiltinName(yes)) << yes;
  // A name that runs on past a built-in's fails, because its extra character is compared too:
  // "setjmp_" has a seventh character where "setjmp" has already ended.
  for (const char *no : {"abs", "__abs1", "zz", "setjmp_", "__a_", "__zz", "sets"})
    EXPECT_FALSE(isBuiltinName(no)) << no;
  // Null is turned down before any comparison, whereas the empty name has no characters to differ
  // and so counts as found.
  EXPECT_FALSE(isBuiltinName(nullptr));
}

TEST(FeFrontHooks, PrefixDirectoryOnlyForRelativeNames) {
  // A drive letter, a slash or a backslash at the start each make the name absolute: the answer is
  // true and the buffer keeps the "pre" it held.
  for (const char *absolute : {"c:x.h", "/x.h", "\\x.h"}) {
    orx::fe::FeStrBuf b;
    b.assign("pre");
    EXPECT_TRUE(prefixDirectory(absolute, b, "dir")) << absolute;
    EXPECT_STREQ(b.text(), "pre");
  }
  // A null name is handled like a relative one, and the buffer gets the directory with a backslash
  // after it. The cast is needed because a braced list of a string literal and a bare nullptr has
  // no common element type to deduce.
  for (const char *relative : {"x.h", static_cast<const char *>(nullptr)}) {
    orx::fe::FeStrBuf b;
    EXPECT_FALSE(prefixDirectory(relative, b, "dir"));
    EXPECT_STREQ(b.text(), "dir\\");
  }
}

TEST(FeFrontHooks, NumberedListCountsFromZeroNewestFirst) {
  FeNumberedList list;
  // count() is the serial of the newest node, not the number of nodes: -1 while the list is empty,
  // and 1 after the two additions below.
  EXPECT_EQ(list.count(), -1);
  int a = 0, b = 0;
  // add() puts the new node at the head and links it to the previous head, so the chain afterwards
  // runs second, first, while the serials run 0, 1 in order of addition.
  FeNumberedList::Node *first = list.add(&a, 7);
  FeNumberedList::Node *second = list.add(&b, 8);
  EXPECT_EQ(first->serial, 0);
  EXPECT_EQ(second->serial, 1);
  EXPECT_EQ(list.head(), second);
  EXPECT_EQ(second->next, first);
  EXPECT_EQ(first->value, &a);
  EXPECT_EQ(first->extra, 7u);
  EXPECT_EQ(list.count(), 1);
}

TEST(FeFrontHooks, ShiftCases) {
  // The right shift copies the sign bit, so -2 becomes -1 and, further down, a negative value
  // shifted by 63 is -1 and not 1.
  EXPECT_EQ(feShiftRight64(-2, 1), -1);
  // Counts above 31 have to carry bits across the middle of the value: 2^40 shifted right by 36
  // leaves 2^4, which is 16.
  EXPECT_EQ(feShiftRight64(int64_t{1} << 40, 36), 16);
  EXPECT_EQ(feShiftRight64(-(int64_t{1} << 40), 63), -1);
  EXPECT_EQ(feShiftLeft64(1, 40), uint64_t{1} << 40);
  EXPECT_EQ(feShiftLeft64(uint64_t{1} << 31, 1), uint64_t{1} << 32);
}

TEST(FeFrontHooks, ShiftsEqualTheLanguagesShiftsModulo64) {
  // The fixed seed gives the same 10000 values in each run, so a failure can be repeated.
  std::mt19937_64 random(20261219);
  for (int i = 0; i < 10000; ++i) {
    const uint64_t v = random();
    for (uint32_t count = 0; count < 128; ++count) {
      // The language leaves a shift by 64 or more undefined, so the expected value uses the count
      // modulo 64: 64 stands for 0 and 127 for 63.
      const uint32_t c = count % 64;
      ASSERT_EQ(feShiftRight64(static_cast<int64_t>(v), count), static_cast<int64_t>(v) >> c)
          << v << " " << count;
      ASSERT_EQ(feShiftLeft64(v, count), v << c) << v << " " << count;
    }
  }
}

TEST(FeFrontHooks, NumberedScopeEntriesAreNumberedOnceFromOne) {
  orx::fe::testing::ScopedIdentTables tables;
  orx::fe::FeClassType cls(orx::fe::identLookup("C", -1, true));
  std::map<orx::fe::FeScope *, FeScopeEntry> entries;
  // The lambda refers to the local map, so the hook has to be cleared before the test ends.
  // Entries can be compared by address because a std::map doesn't move its elements when others
  // are added; the null key stands for the global scope.
  feScopeEntryLookup() = [&](orx::fe::FeScope *s) { return &entries[s]; };
  orx::fe::FeVarDecl member(orx::fe::identLookup("m", -1, true), &cls);
  FeScopeEntry *e = numberedScopeEntry(member);
  ASSERT_EQ(e, &entries[&cls]);
  // The first number isn't assumed to be 1. The test relies only on the next new entry getting
  // first + 1, so numbers given out earlier in the process do no harm.
  const uint32_t first = e->number;
  EXPECT_GE(first, 1u);
  EXPECT_EQ(numberedScopeEntry(member)->number, first); // numbered once
  member.flags |= 1u << 22;                             // the global scope instead
  FeScopeEntry *global = numberedScopeEntry(member);
  EXPECT_EQ(global, &entries[nullptr]);
  EXPECT_EQ(global->number, first + 1);
  // Bit 25 wins over bit 22, which is still set here: the declaration gets no entry at all.
  member.flags |= 1u << 25;
  EXPECT_EQ(numberedScopeEntry(member), nullptr);
  feScopeEntryLookup() = nullptr;
}

namespace {

// A declaration that keeps its second value.
class ValueDecl final : public orx::fe::FeVarDecl {
public:
  using orx::fe::FeVarDecl::FeVarDecl;
  uintptr_t secondValue() const override { return value; }
  void setSecondValue(uintptr_t v) override { value = v; }
  // Zero at the start, which makes globalScopeEntry answer null until a test stores something
  // else.
  uintptr_t value = 0;
};

struct SizedType final : orx::fe::FeType {
  explicit SizedType(uint32_t n) { size_ = n; }
};

} // namespace

TEST(FeFrontHooks, GlobalScopeEntryOnlyForDeclarationsThatAsk) {
  orx::fe::testing::ScopedIdentTables tables;
  orx::fe::FeClassType cls(orx::fe::identLookup("C", -1, true));
  std::map<orx::fe::FeScope *, FeScopeEntry> entries;
  feScopeEntryLookup() = [&](orx::fe::FeScope *s) { return &entries[s]; };
  ValueDecl member(orx::fe::identLookup("m", -1, true), &cls);
  EXPECT_EQ(globalScopeEntry(member), nullptr);
  member.setSecondValue(1);
  EXPECT_EQ(globalScopeEntry(member), &entries[nullptr]); // the global scope, not the class's
  EXPECT_EQ(entries[nullptr].number, 0u);                 // and not numbered
  feScopeEntryLookup() = nullptr;
  // The second value is still 1 here, so the null comes from there being no lookup function to
  // ask.
  EXPECT_EQ(globalScopeEntry(member), nullptr);
}

TEST(FeFrontHooks, SmallKindsAreAtMostEightBytes) {
  // The limit includes 8 itself: 8 bytes are small, 9 are not, and a size of 0 counts as small.
  for (const auto &[size, small] :
       {std::pair{0u, true}, std::pair{8u, true}, std::pair{9u, false}, std::pair{16u, false}}) {
    SizedType t(size);
    EXPECT_EQ(isSmallKind(t), small) << size;
  }
  orx::fe::testing::ScopedIdentTables tables;
  orx::fe::FeClassType cls(orx::fe::identLookup("C", -1, true));
  cls.size_ = 4; // without object-model data a small class is small
  EXPECT_TRUE(isSmallKind(cls));
}
