#include "codec/epdc_change_list.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc_checker.hpp"
#include "fake_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Items of given sizes; item i starts with u32 i and is filled with its low byte.
class Sized_List : public EPDC_Change_List {
public:
  Sized_List(EPDC_Stream_Factory *session, std::vector<uint32_t> sizes)
      : EPDC_Change_List(session, 2), sizes(std::move(sizes)) {
    for (size_t i = 0; i < this->sizes.size(); ++i)
      count_item();
  }
  void write_item(EPDC_Stream &s, uint32_t index) override {
    ++writes;
    order.push_back(index);
    s.put_u32(index);
    for (uint32_t b = 4; b < sizes[index]; ++b)
      s.put_u8(uint8_t(index));
  }
  uint32_t item_size(uint32_t index) override {
    ++size_calls;
    return index < sizes.size() ? sizes[index] : 0;
  }
  void clear_items() override { ++cleared; }

  std::vector<uint32_t> sizes;
  std::vector<uint32_t> order;
  int writes = 0, size_calls = 0, cleared = 0;
};

struct Packet {
  std::vector<uint8_t> bytes;
  uint32_t kind() const { return be32(&bytes[4]); }
  uint32_t length() const { return be32(&bytes[8]); }
  uint32_t total() const { return be32(&bytes[12]); }
  uint32_t count() const { return be32(&bytes[16]); }
  uint32_t offset(uint32_t k) const { return be32(&bytes[20 + 4 * k]); }
};

std::vector<Packet> make(Sized_List &list) {
  CUL_Pointer_List<EPDC_Stream> streams;
  list.make_packets(streams);
  std::vector<Packet> out;
  for (uint32_t i = 0; i < streams.count(); ++i) {
    std::unique_ptr<EPDC_Stream> s(streams.at(i));
    EXPECT_EQ(s->position(), s->length()) << "packet " << i << " not filled";
    EXPECT_EQ(s->kind(), 2);
    out.push_back({std::vector<uint8_t>(s->data(), s->data() + s->length())});
  }
  return out;
}

// The packets through the packet checker.
int run_checker(const std::vector<Packet> &packets, const std::string &name) {
  std::vector<std::vector<uint8_t>> bytes;
  for (const Packet &p : packets)
    bytes.push_back(p.bytes);
  return run_epdc_checker(bytes, name, false);
}

TEST(EPDC_Change_List, OneLargeItemHasNoOffsetTable) {
  Fake_Session session;
  Sized_List list(&session, {60000});
  auto packets = make(list);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].bytes.size(), 60020u);
  EXPECT_EQ(packets[0].length(), 60020u);
  EXPECT_EQ(packets[0].kind(), 2u);
  EXPECT_EQ(packets[0].total(), 1u);
  EXPECT_EQ(packets[0].count(), 1u);
  EXPECT_EQ(be32(&packets[0].bytes[0]), 0u);
  EXPECT_EQ(be32(&packets[0].bytes[20]), 0u); // the item itself starts at 20
  EXPECT_EQ(run_checker(packets, "one_large"), 0);
}

TEST(EPDC_Change_List, SplitKeepsThePassingItemAndWritesDescending) {
  Fake_Session session;
  Sized_List list(&session, {30000, 30000, 100});
  auto packets = make(list);
  ASSERT_EQ(packets.size(), 2u);
  const Packet &a = packets[0], &b = packets[1];
  EXPECT_EQ(a.length(), 60028u);
  EXPECT_EQ(a.bytes.size(), 60028u);
  EXPECT_EQ(a.total(), 3u);
  EXPECT_EQ(a.count(), 2u);
  EXPECT_EQ(a.offset(0), 28u);
  EXPECT_EQ(a.offset(1), 30028u);
  EXPECT_EQ(be32(&a.bytes[28]), 1u); // item 1 first
  EXPECT_EQ(be32(&a.bytes[30028]), 0u);
  EXPECT_EQ(b.length(), 120u);
  EXPECT_EQ(b.total(), 3u);
  EXPECT_EQ(b.count(), 1u);
  EXPECT_EQ(be32(&b.bytes[20]), 2u);
  EXPECT_EQ(list.order, (std::vector<uint32_t>{1, 0, 2}));
  EXPECT_EQ(list.size_calls, 3); // each size computed once
  EXPECT_EQ(run_checker(packets, "split"), 0);
}

TEST(EPDC_Change_List, ThreeSmallItems) {
  Fake_Session session;
  Sized_List list(&session, {10, 20, 30});
  auto packets = make(list);
  ASSERT_EQ(packets.size(), 1u);
  const Packet &p = packets[0];
  EXPECT_EQ(p.length(), 20u + 12 + 60);
  EXPECT_EQ(p.offset(0), 32u);
  EXPECT_EQ(p.offset(1), 32u + 30);
  EXPECT_EQ(p.offset(2), 32u + 30 + 20);
  EXPECT_EQ(be32(&p.bytes[32]), 2u);
  EXPECT_EQ(be32(&p.bytes[62]), 1u);
  EXPECT_EQ(be32(&p.bytes[82]), 0u);
  EXPECT_EQ(list.order, (std::vector<uint32_t>{2, 1, 0}));
  EXPECT_EQ(run_checker(packets, "three_small"), 0);
}

TEST(EPDC_Change_List, EmptyListGivesHeaderOnly) {
  Fake_Session session;
  Sized_List list(&session, {});
  auto packets = make(list);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].bytes.size(), 20u);
  EXPECT_EQ(packets[0].count(), 0u);
  EXPECT_EQ(packets[0].total(), 0u);
  EXPECT_EQ(run_checker(packets, "empty"), 0);
}

TEST(EPDC_Change_List, ThresholdBoundaries) {
  struct Case {
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> lengths; // of the packets made
  } cases[] = {
      // The whole packet, header and offset table included, is exactly 50,000 bytes.
      {{24986, 24986}, {50000}},
      // One byte more: cut, but the item that passes stays, so still one packet.
      {{24986, 24987}, {50001}},
      // Running size after two items exactly 50,000: the third item joins them.
      {{24986, 24986, 10}, {20 + 12 + 24986 + 24986 + 10}},
      // One byte more: the running size passes after two items; the third goes alone.
      {{24987, 24986, 10}, {20 + 8 + 24987 + 24986, 30}},
      {{49980}, {50000}},
      {{49981}, {50001}},
  };
  for (const Case &c : cases) {
    Fake_Session session;
    Sized_List list(&session, c.sizes);
    auto packets = make(list);
    std::vector<uint32_t> lengths;
    for (const Packet &p : packets) {
      lengths.push_back(p.length());
      EXPECT_EQ(p.total(), c.sizes.size());
    }
    EXPECT_EQ(lengths, c.lengths) << c.sizes[0];
    EXPECT_EQ(run_checker(packets, "boundary"), 0) << c.sizes[0];
  }
}

TEST(EPDC_Change_List, ManyPacketsPassTheChecker) {
  Fake_Session session;
  std::vector<uint32_t> sizes;
  for (uint32_t i = 0; i < 200; ++i)
    sizes.push_back(500 + (i * 7919) % 4000);
  Sized_List list(&session, sizes);
  auto packets = make(list);
  EXPECT_GT(packets.size(), 3u);
  uint32_t items = 0;
  for (size_t i = 0; i < packets.size(); ++i) {
    items += packets[i].count();
    if (i + 1 < packets.size()) {
      EXPECT_GT(packets[i].length(), 50000u);
    }
  }
  EXPECT_EQ(items, 200u);
  EXPECT_EQ(run_checker(packets, "many"), 0);
  // One changed offset byte must be caught: the first offset, a middle one's high byte,
  // two offsets out of order.
  ASSERT_GT(packets[1].count(), 3u);
  for (uint32_t at : {20u + 3, 20u + 4, 20u + 8 + 1}) {
    auto bad = packets;
    bad[1].bytes[at] ^= 0x01;
    EXPECT_NE(run_checker(bad, "many_bad"), 0) << at;
  }
  auto swapped = packets;
  std::swap_ranges(swapped[1].bytes.begin() + 24, swapped[1].bytes.begin() + 28,
                   swapped[1].bytes.begin() + 28);
  EXPECT_NE(run_checker(swapped, "swapped"), 0);
  auto bad_len = packets;
  bad_len[0].bytes[11] ^= 0x01;
  EXPECT_NE(run_checker(bad_len, "bad_length"), 0);
  auto missing = packets;
  missing.pop_back();
  EXPECT_NE(run_checker(missing, "missing"), 0);
}

TEST(EPDC_Change_List, ClearResetsCountsAndSizes) {
  Fake_Session session;
  Sized_List list(&session, {100, 200});
  EXPECT_EQ(list.packet_size(), 320u);
  EXPECT_EQ(list.packet_size(), 320u);
  EXPECT_EQ(list.size_calls, 2);
  list.clear();
  EXPECT_EQ(list.cleared, 1);
  EXPECT_EQ(list.item_count(), 0u);
  EXPECT_EQ(list.packet_size(), 20u);
}

// An item that writes other than its size would corrupt every later offset.
TEST(EPDC_Change_List, ItemSizeMismatchIsCaught) {
  class Lying_List : public Sized_List {
  public:
    using Sized_List::Sized_List;
    uint32_t item_size(uint32_t index) override { return Sized_List::item_size(index) + 1; }
  };
  Fake_Session session;
  Lying_List list(&session, {10, 10});
  CUL_Pointer_List<EPDC_Stream> streams;
  EXPECT_ANY_THROW(list.make_packets(streams));
  for (uint32_t i = 0; i < streams.count(); ++i)
    std::unique_ptr<EPDC_Stream>{streams.at(i)};
}

} // namespace
