// Exception-handling states: one per key, in ascending order.
#include "../src/generation/fe_eh_state.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <vector>

namespace orx::fe {
namespace {

// Follows the links from the head, so the result shows the order of the list as well as its
// contents.
std::vector<uint16_t> keys(const FeEhStateTable &t) {
  std::vector<uint16_t> out;
  for (const FeEhStateItem *i = t.head; i; i = i->link)
    out.push_back(i->key);
  return out;
}

TEST(FeEhStateTest, AscendingKeysOnePerKey) {
  orx::fe::testing::ScopedIdentTables tables;
  FeVarDecl es(identLookup("__es", -1, true), nullptr);
  FeType frame, entry;
  frame.size_ = 24;
  entry.size_ = 12;
  // The services refer to locals of this test, so they are reset at its end.
  feEhServices() =
      FeEhServices{[&](FeScope *) { return &es; }, [&] { return &frame; }, [&] { return &entry; }};
  FeEhStateTable t;
  feEhStateTableInit(t, nullptr);
  EXPECT_EQ(t.stateVariable, &es);
  EXPECT_TRUE(es.state & (1u << 9));
  const uint32_t w[4] = {1, 2, 3, 4}, w3[3] = {5, 6, 7}, w2[2] = {8, 9};
  const uint16_t h[2] = {0, 0}, flagged[2] = {1, 0};
  // The keys arrive unsorted, with 2 given twice. They cover insertion at the front (1), in the
  // middle (7) and at the end (9).
  for (uint16_t k : {5, 2, 9, 7, 2, 1})
    feEhStateAdd(t, k, w, w3, h);
  EXPECT_EQ(keys(t), (std::vector<uint16_t>{1, 2, 5, 7, 9}));
  EXPECT_EQ(t.count, 5u); // the duplicate 2 was dropped
  EXPECT_EQ(t.tail->key, 9);
  FeVarDecl d(identLookup("d", -1, true), nullptr);
  // Key 6 goes between 5 and 7. The nonzero value in flagged sets the table's flag, and the
  // declaration is marked as completed.
  feEhStateAddDecl(t, 6, &d, w, w2, flagged);
  EXPECT_EQ(keys(t), (std::vector<uint16_t>{1, 2, 5, 6, 7, 9}));
  EXPECT_TRUE(d.isCompleted());
  EXPECT_TRUE(d.flags & kFeDeclBit13);
  EXPECT_TRUE(d.flags & kFeDeclBit25);
  EXPECT_EQ(t.flag, 1);
  // The frame already contains one entry, so six states add five more: 24 + 5 * 12 = 84.
  EXPECT_EQ(feEhFrameSize(t), 24u + 5u * 12u);
  feEhServices() = FeEhServices{};
}

} // namespace
} // namespace orx::fe
