/*
 * Tests how a list of storage monitors is turned into change packets and who destroys the monitors
 * afterwards. Fake_Monitor supplies the values, the list sizes and writes an item, and check_item
 * works out the expected layout by itself from the same monitor. Writing changes the monitor's
 * flags, so tests save them first. Destruction is counted per tag in a map that outlives the
 * monitors.
 */
#include "codec/epdc_text_encoding.hpp"
#include "codec/storage_change_list.hpp"
#include "codec/storage_change_source.hpp"
#include "fake_session.hpp"

#include <istring.hpp>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

// Counts destructor runs by tag, so a test can ask about a monitor that is already gone. The map
// lasts for the whole process, which is why tests use distinct tags: 7, 8, and 1000 upwards.
std::map<int, int> &destroyed() {
  static std::map<int, int> counts;
  return counts;
}

// A monitor whose answers are plain fields a test can set. Call fill after choosing widths, units
// and lines, because the texts are built from them; the at() calls throw if a position was never
// filled.
struct Fake_Monitor : Storage_Change_Source {
  int tag = 0;
  uint32_t id = 1;
  int32_t first = -2, last = 5;
  uint32_t display = 3, address = 1, units = 4;
  uint32_t w[2] = {8, 0}, u[2] = {4, 2};
  uint16_t flags = 0x4000 | 0x2000 | 0x0800 | 0x0080;
  uint32_t lines = 2, first_changed = 3;
  IString base = "0040A000";
  std::vector<std::array<std::string, 4>> texts; // per line position - 1
  std::vector<std::string> attributes;           // per line position - 1
  bool context = false;
  IString context_text_value = "main";
  EPDC_View_Location where;
  uint32_t entry = 0, thread = 0;

  ~Fake_Monitor() override { ++destroyed()[tag]; }
  uint32_t storage_id() const override { return id; }
  int32_t first_line() const override { return first; }
  int32_t last_line() const override { return last; }
  uint32_t display_style() const override { return display; }
  uint32_t address_style() const override { return address; }
  uint32_t units_per_line() const override { return units; }
  // The field number f counts from 1, so 1 and 2 select the two array slots.
  uint32_t address_width(int f) const override { return w[f - 1]; }
  uint32_t unit_width(int f) const override { return u[f - 1]; }
  uint16_t change_flags() const override { return flags; }
  void set_change_flags(uint16_t f) override { flags = f; }
  uint32_t changed_line_count() const override { return lines; }
  uint32_t first_changed_line() const override { return first_changed; }
  const IString &base_text() const override { return base; }
  // Position and column both count from 1, and position 1 is the line numbered first_changed. In
  // unit_attribute the position counts from 1 but the unit from 0.
  IString line_text(uint32_t position, uint32_t column) const override {
    return IString(texts.at(position - 1).at(column - 1));
  }
  uint8_t unit_attribute(uint32_t position, uint32_t unit) const override {
    return uint8_t(attributes.at(position - 1).at(unit));
  }
  bool has_context() const override { return context; }
  IString context_text() const override { return context_text_value; }
  EPDC_View_Location context_location() const override { return where; }
  uint32_t entry_word() const override { return entry; }
  uint32_t report_thread_id() const override { return thread; }

  // Texts of exactly the column widths.
  void fill(std::mt19937 &rng) {
    texts.clear();
    attributes.clear();
    // About one byte in three is 0x80 or above, so the texts also exercise the conversion of
    // non-ASCII characters.
    auto random_text = [&](uint32_t n) {
      std::string s;
      for (uint32_t i = 0; i < n; ++i)
        s += char(rng() % 3 == 0 ? 0x80 + rng() % 0x80 : 'A' + rng() % 26);
      return s;
    };
    for (uint32_t k = 0; k < lines; ++k) {
      texts.push_back({random_text(w[0]), random_text(w[1]), random_text(units * u[0]),
                       random_text(units * u[1])});
      attributes.push_back(random_text(units));
    }
  }
};

// Expected wire form of a text. It uses the same utf8_encode as the codec headers offer, so the
// comparisons test layout and lengths rather than the encoder. The buffer allows four bytes per
// input byte and is cut to the length returned.
std::string wire_text(const std::string &s, uint32_t encoding) {
  if (encoding != 0x40)
    return s;
  std::string out(s.size() * 4 + 1, '\0');
  out.resize(utf8_encode(out.data(), s.data(), uint32_t(s.size())));
  return out;
}

// Reads a text field: a big-endian u16 byte count, then that many bytes.
std::string text_at(const std::vector<uint8_t> &b, uint32_t offset) {
  uint16_t n = be16(&b[offset]);
  return std::string(reinterpret_cast<const char *>(&b[offset + 2]), n);
}

// Writes the item alone at a non-zero position so offsets are counted from the packet.
std::vector<uint8_t> write_alone(Storage_Change_List &list, Fake_Session &session, uint32_t index,
                                 uint32_t lead, uint32_t &size) {
  // The size must be taken first because the stream's length is fixed when it is made. If
  // item_size is too small the write throws; if it is too large the cursor stops short of the end.
  size = list.item_size(index);
  auto stream = session.make_stream(2, lead + size, nullptr);
  stream->seek(lead);
  list.write_item(*stream, index);
  EXPECT_EQ(stream->position(), lead + size) << "item_size differs from the bytes written";
  return std::vector<uint8_t>(stream->data(), stream->data() + stream->length());
}

// Checks one item that starts at offset AT. A fixed 64-byte head is followed by the base text, an
// optional context block, the line table and the line records. Offsets stored in the item count
// from the start of the packet. FLAGS_BEFORE is needed because writing has already altered the
// monitor's own flags.
void check_item(const std::vector<uint8_t> &b, uint32_t at, const Fake_Monitor &m,
                uint16_t flags_before, uint32_t encoding) {
  // Bit 0x8000 marks a closed monitor, which is reported with no lines, no context and no table,
  // whatever its fields say.
  bool live = (flags_before & 0x8000) == 0;
  uint32_t n = live ? m.lines : 0;
  EXPECT_EQ(be16(&b[at]), m.id);
  EXPECT_EQ(int32_t(be32(&b[at + 2])), m.first);
  EXPECT_EQ(int32_t(be32(&b[at + 6])), m.last);
  EXPECT_EQ(be32(&b[at + 10]), at + 64);
  EXPECT_EQ(be32(&b[at + 14]), 0u);
  EXPECT_EQ(be32(&b[at + 18]), 0u);
  EXPECT_EQ(be16(&b[at + 26]), m.display);
  EXPECT_EQ(be32(&b[at + 28]), m.units);
  EXPECT_EQ(be16(&b[at + 32]), m.address);
  uint32_t W1 = m.w[0], W2 = m.w[1], U1 = m.u[0], U2 = m.u[1], u = m.units;
  // Column starts are positions in the line record, where a zero byte precedes every column. With
  // W1 8, W2 0, U1 4, U2 2 and 4 units they are 1, 10, 11, 28 and 37. They count unencoded widths,
  // so the encoding doesn't change them.
  uint32_t starts[5] = {1, W1 + 2, W1 + W2 + 3, W1 + W2 + u * U1 + 4, W1 + W2 + u * (U1 + U2) + 5};
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(be32(&b[at + 34 + 4 * c]), starts[c]) << "column " << c + 1;
  EXPECT_EQ(be32(&b[at + 54]), n);
  EXPECT_EQ(be16(&b[at + 58]), flags_before);
  EXPECT_EQ(text_at(b, at + 64), wire_text(m.base.str(), encoding));
  uint32_t after_base = at + 64 + 2 + uint32_t(wire_text(m.base.str(), encoding).size());
  uint32_t context = be32(&b[at + 22]);
  uint32_t table = be32(&b[at + 60]);
  if (!live) {
    EXPECT_EQ(context, 0u);
    EXPECT_EQ(table, 0u);
    return;
  }
  // The context block has four words: the offsets of its location and its text, the thread and the
  // entry. The 12-byte location follows at 16 and the text at 28, so the line table begins at 30
  // plus the text size.
  if (m.context) {
    EXPECT_EQ(context, after_base);
    EXPECT_EQ(be32(&b[context]), context + 16);
    EXPECT_EQ(be32(&b[context + 4]), context + 28);
    EXPECT_EQ(be32(&b[context + 8]), m.thread);
    EXPECT_EQ(be32(&b[context + 12]), m.entry);
    EXPECT_EQ(be16(&b[context + 16]), m.where.part_id);
    EXPECT_EQ(be16(&b[context + 18]), m.where.view);
    EXPECT_EQ(be32(&b[context + 20]), m.where.file_index);
    EXPECT_EQ(be32(&b[context + 24]), m.where.line);
    std::string ctx = wire_text(m.context_text_value.str(), encoding);
    EXPECT_EQ(text_at(b, context + 28), ctx);
    EXPECT_EQ(table, context + 30 + ctx.size());
  } else {
    EXPECT_EQ(context, 0u);
    EXPECT_EQ(table, after_base);
  }
  // Each table entry is 8 bytes, a line number and the offset of its record. The first record must
  // directly follow the last entry.
  for (uint32_t k = 0; k < n; ++k) {
    EXPECT_EQ(be32(&b[table + 8 * k]), m.first_changed + k);
    uint32_t record = be32(&b[table + 8 * k + 4]);
    if (k == 0) {
      EXPECT_EQ(record, table + 8 * n);
    }
    // A record is a zero byte, four columns each closed by a zero byte, then one attribute per
    // unit. The default widths give 8 + 0 + 4 * 7 + 5 = 41 bytes.
    std::string expected(1, '\0');
    for (int c = 0; c < 4; ++c)
      expected += wire_text(m.texts[k][c], encoding) + std::string(1, '\0');
    for (char a : m.attributes[k])
      expected += wire_text(std::string(1, a), encoding);
    EXPECT_EQ(text_at(b, record), expected) << "line " << k;
    // The length formula holds only where texts go out unchanged, since encoding may alter their
    // size.
    if (encoding != 0x40) {
      EXPECT_EQ(expected.size(), W1 + W2 + u * (U1 + U2 + 1) + 5);
    }
  }
}

TEST(Storage_Change_List, RandomMonitorsSizeMatchesAndFieldsSitRight) {
  // The fixed seed makes each run repeat the same monitors, so a failure can be reproduced.
  std::mt19937 rng(1153);
  int next_tag = 1000;
  for (uint32_t encoding : {0x80u, 0x40u}) {
    for (int round = 0; round < 60; ++round) {
      Fake_Session session(encoding);
      Storage_Change_List list(&session);
      auto m = std::make_unique<Fake_Monitor>();
      m->tag = next_tag++;
      m->id = 1 + rng() % 500;
      m->first = -int32_t(rng() % 20);
      m->last = int32_t(rng() % 40);
      m->display = rng() % 17;
      m->address = rng() % 4;
      m->units = 1 + rng() % 16;
      m->w[0] = rng() % 2 ? 8 : 0;
      m->w[1] = rng() % 2 ? 9 : 0;
      m->u[0] = 1 + rng() % 8;
      m->u[1] = rng() % 3;
      m->lines = rng() % 6;
      m->first_changed = rng() % 10;
      m->context = rng() % 2;
      m->context_text_value = IString(std::string(1 + rng() % 9, char(0xE9)) + "var");
      m->where = {2, 7, 3, 41};
      m->entry = rng();
      m->thread = rng() % 8;
      m->base = IString(std::string("00") + char(0x80 + rng() % 0x80) + "401000");
      bool closed = rng() % 4 == 0;
      m->flags = uint16_t(rng() & 0x7FFF) | (closed ? 0x8000 : 0);
      m->fill(rng);
      uint16_t flags_before = m->flags;
      list.add(m.get());
      uint32_t lead = 20 + rng() % 100;
      uint32_t size = 0;
      auto bytes = write_alone(list, session, 0, lead, size);
      check_item(bytes, lead, *m, flags_before, encoding);
      int tag = m->tag;
      // The unique_ptr has to let go of a closed monitor before clear, or the monitor would be
      // deleted twice.
      if (closed) {
        EXPECT_EQ(m->flags, flags_before); // reported as it stands
        m.release();                       // the list destroys it
        list.clear();
        EXPECT_EQ(destroyed()[tag], 1);
      } else {
        // Writing a live monitor drops its change flags except 0x2000; the default flags, for
        // example, end as 0x2000. Clearing the list leaves the monitor to its owner.
        EXPECT_EQ(m->flags, flags_before & 0x2000);
        list.clear();
        EXPECT_EQ(destroyed()[tag], 0);
      }
    }
  }
}

// The same pointer sits in the list twice. Both entries must be written, but clear may delete the
// monitor only once.
TEST(Storage_Change_List, ClosedMonitorAddedTwiceIsDestroyedOnce) {
  Fake_Session session;
  auto closed = std::make_unique<Fake_Monitor>();
  closed->tag = 7;
  closed->flags = 0x8000;
  closed->lines = 3; // a closed monitor reports no lines, whatever it still counts
  // On the stack, so the list must never delete it.
  Fake_Monitor live;
  live.tag = 8;
  std::mt19937 rng(5);
  closed->fill(rng);
  live.fill(rng);
  {
    Storage_Change_List list(&session);
    list.add(closed.get());
    list.add(&live);
    list.add(closed.get());
    EXPECT_EQ(list.item_count(), 3u);
    CUL_Pointer_List<EPDC_Stream> packets;
    list.make_packets(packets);
    ASSERT_EQ(packets.count(), 1u);
    // Takes ownership of the packet, which the pointer list hands out as a raw pointer.
    std::unique_ptr<EPDC_Stream> p(packets.at(0));
    EXPECT_EQ(p->position(), p->length());
    // The word at 16 is the number of items, and the word at 20 leads to an item, counted from the
    // packet start.
    EXPECT_EQ(be32(p->data() + 16), 3u);
    uint32_t first = be32(p->data() + 20); // item 2: the closed monitor again
    EXPECT_EQ(be16(p->data() + first + 58), 0x8000);
    EXPECT_EQ(be32(p->data() + first + 54), 0u);
    EXPECT_EQ(be32(p->data() + first + 60), 0u);
    list.clear();
    EXPECT_EQ(destroyed()[7], 1);
    EXPECT_EQ(destroyed()[8], 0);
    // The list has already deleted this object, so the unique_ptr must give it up without another
    // delete.
    closed.release();
    list.add(&live);
  } // the destructor clears a live monitor without destroying it
  EXPECT_EQ(destroyed()[7], 1);
  EXPECT_EQ(destroyed()[8], 0);
}

// An index at or past the count has size 0 and leaves the stream untouched. The 4-byte stream
// couldn't even hold an item's head, so an attempt to write one would throw.
TEST(Storage_Change_List, IndexPastCountWritesNothing) {
  Fake_Session session;
  Storage_Change_List list(&session);
  EXPECT_EQ(list.item_size(0), 0u);
  auto s = session.make_stream(2, 4, nullptr);
  list.write_item(*s, 0);
  EXPECT_EQ(s->position(), 0u);
  EXPECT_EQ(list.list_kind(), 9u);
}

} // namespace
