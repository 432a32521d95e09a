// Taking in and walking a part list of 20,000 parts against a plain decode
// of the same packets into a hash map; and the per-call cost of the linear
// name count.
#include "../tests/tk_cache_fixtures.hpp"
#include "tk_private.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unordered_map>

using namespace tk_test;

namespace {

// Part ids are 16 bits wide in the packets and the accessors, so this cannot go above 65535.
constexpr uint32_t part_total = 20000;
constexpr size_t packet_limit = 50000;

// The part list cut into packets of about 50,000 bytes.
std::vector<Bytes> part_packets() {
  std::vector<Item> items;
  for (uint32_t id = 1; id <= part_total; ++id) {
    const std::string name = "part" + std::to_string(id) + ".c";
    View_Record source, listing, disassembly;
    source.files[0].name = "C:\\SRC\\" + name;
    source.files[0].search = name;
    listing.files[0].name = "C:\\LST\\part" + std::to_string(id) + ".lst";
    disassembly.files[0].name = std::nullopt;
    disassembly.files[0].search = std::nullopt;
    items.push_back(part_item(uint16_t(id), 0x02, name, "C:\\SRC\\" + name, "C:\\SRC", 1 + id % 7,
                              {source, listing, disassembly}));
  }
  std::vector<Bytes> packets;
  std::vector<Item> group;
  // Starts at 20 for the packet header. Each item then adds its fixed bytes, 4 for its entry in
  // the offset table, and every text that is present with its 2-byte length.
  size_t size = 20;
  for (Item &item : items) {
    size_t texts = 0;
    for (const auto &t : item.texts)
      texts += t.second ? t.second->size() + 2 : 0;
    const size_t need = item.fixed.size() + texts + 4;
    // The empty check keeps an item that is larger than the limit from flushing a packet without
    // items; it simply gets a packet of its own.
    if (!group.empty() && size + need > packet_limit) {
      packets.push_back(item_packet(1, part_total, group));
      group.clear();
      size = 20;
    }
    size += need;
    group.push_back(std::move(item));
  }
  // The loop flushes only when another item follows, so the last group is still waiting here.
  packets.push_back(item_packet(1, part_total, group));
  return packets;
}

const std::vector<Bytes> &packets() {
  static const std::vector<Bytes> p = part_packets();
  return p;
}

Session &session() {
  static Session s;
  static const bool opened = [] {
    s.open();
    s.initialize({"Source", "Listing", "Disassembly"});
    return true;
  }();
  (void)opened;
  return s;
}

// The new trie has to follow the free, because the next round fills part_table again and must
// start with no parts.
void reset_parts() {
  tk_connection *context;
  dbp *data;
  dbpcheck(0, &context, &data);
  ptab_free(data);
  data->part_table = create_trie();
}

void BM_ToolkitTakeInAndWalk(benchmark::State &state) {
  Session &s = session();
  uint16_t token = 1;
  for (auto _ : state) {
    // Emptying the table and queueing the packets are set-up work, so the clock runs only for
    // taking in and walking.
    state.PauseTiming();
    reset_parts();
    s.fake.push(reply(53, 0, 0x80000000));
    for (const Bytes &p : packets())
      s.fake.push(p);
    state.ResumeTiming();
    dba_module_remove(0, token, 1);
    // Completes the request just made: the token is raised after its use here, so the next round
    // gets a new one.
    s.complete(token++);
    uint16_t id = 0;
    uint8_t flags = 0;
    uint32_t debug = 0;
    size_t walked = 0;
    // The last id goes in by value and the next comes out through the pointer, so one variable can
    // serve as both. The walk starts at 0 and ends when 0 comes back or the code is not 0.
    while (dbs_part_get_next_changed(0, id, &id, &flags, &debug) == 0 && id != 0) {
      char *name = nullptr;
      dbs_part_name_from_id(0, id, &name);
      benchmark::DoNotOptimize(name);
      std::free(name);
      ++walked;
    }
    if (walked != part_total)
      state.SkipWithError("not every part was walked");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * part_total);
}

struct Plain_File {
  std::string name, search;
  uint32_t record_length, first, count;
  uint8_t flags;
};

struct Plain_Part {
  std::string name, file, path;
  uint32_t module;
  uint8_t flags, language;
  std::vector<Plain_File> views;
};

uint32_t be32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t be16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }
// Offset 0 stands for no text and gives an empty string, so a missing text and an empty one look
// the same afterwards.
std::string text_at(const Bytes &b, uint32_t at) {
  if (at == 0)
    return {};
  return std::string(reinterpret_cast<const char *>(b.data()) + at + 2, be16(b.data() + at));
}

void BM_PlainDecodeIntoHashMap(benchmark::State &state) {
  for (auto _ : state) {
    std::unordered_map<uint16_t, Plain_Part> parts;
    for (const Bytes &b : packets()) {
      const uint32_t count = be32(b.data() + 16);
      for (uint32_t i = 0; i < count; ++i) {
        // A packet with one item has no offset table: the item starts right after the 20-byte
        // header. Otherwise item i has its offset at 20 + 4i, so the second is read from 24.
        const uint32_t at = count == 1 ? 20 : be32(b.data() + 20 + 4 * i);
        const uint8_t *p = b.data() + at;
        Plain_Part &part = parts[be16(p)];
        part.flags = p[2];
        part.language = p[3];
        part.name = text_at(b, be32(p + 8));
        part.file = text_at(b, be32(p + 12));
        part.path = text_at(b, be32(p + 16));
        part.module = be32(p + 20);
        // If an id comes twice, the later record replaces the views instead of adding three more.
        part.views.clear();
        const uint8_t *view = p + 24;
        for (int v = 0; v < 3; ++v) {
          const uint8_t *f = view + 6;
          part.views.push_back(Plain_File{text_at(b, be32(f + 12)), text_at(b, be32(f + 16)),
                                          be32(f), be32(f + 4), be32(f + 8) - be32(f + 4) + 1,
                                          f[20]});
          // A view is 6 bytes and then 22 for each file, and a count of 0 still takes one file
          // record: counts 0 and 1 both skip 28 bytes, 2 skips 50. Only the first file is decoded.
          view += 6 + 22 * std::max<uint16_t>(1, be16(view));
        }
      }
    }
    for (uint32_t id = 1; id <= part_total; ++id) {
      auto found = parts.find(uint16_t(id));
      if (found == parts.end())
        continue;
      // Copies and frees the name because the toolkit's accessor also returns a copy that its
      // caller frees; without this the comparison would be uneven.
      char *name = strdup(found->second.name.c_str());
      benchmark::DoNotOptimize(name);
      std::free(name);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * part_total);
}

// The parts are taken in once, before the timed loop, so the time per iteration is that of one
// count call.
void BM_NumIdFromPartname(benchmark::State &state) {
  Session &s = session();
  reset_parts();
  s.fake.push(reply(53, 0, 0x80000000));
  for (const Bytes &p : packets())
    s.fake.push(p);
  dba_module_remove(0, 60000, 1);
  s.complete(60000);
  uint16_t id = 0;
  uint8_t flags = 0;
  uint32_t debug = 0;
  dbs_part_get_next_changed(0, 0, &id, &flags, &debug);
  uint16_t count = 0;
  for (auto _ : state) {
    // Upper case and the trailing " X" must not stop the match with "part17777.c". Module 0 leaves
    // the search open to every module, as the count of 1 checked below requires.
    dbs_part_num_id_from_partname(0, "C:\\SRC\\PART17777.C X", 0, &count);
    benchmark::DoNotOptimize(count);
  }
  if (count != 1)
    state.SkipWithError("the part was not counted");
}

BENCHMARK(BM_ToolkitTakeInAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecodeIntoHashMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumIdFromPartname)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
