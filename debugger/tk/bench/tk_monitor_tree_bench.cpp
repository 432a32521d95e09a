// Decoding one monitor item whose value tree has 10,000 nodes (an array of
// structures of scalars, as the engine writes it) and walking it in
// pre-order through the accessors, against a plain decode of the same node
// records into a vector.
#include "../tests/tk_mutation.hpp"
#include "../tests/tk_tree_writer.hpp"

#include <benchmark/benchmark.h>

using namespace tk_test;

namespace {

// Both benches check their walk against this number and report it as items, so it must change
// together with the 3333 in tree_packet.
constexpr uint32_t node_total = 10000;

// Returns a writer instead of writing, and captures i by value because the writer is run later,
// when the loop that made it is over. For i = 5 the texts are "e5", "int" and "35".
Value_Writer scalar_value(uint32_t i) {
  return [i](Tree_Writer &w) {
    w.p.u16(3).u16(0);
    w.text("e" + std::to_string(i));
    w.text("int");
    w.text(std::to_string(i * 7));
    w.p.u16(1).u16(2).u16(1).u16(2);
  };
}

// Root array; 3,333 structures of two scalars each: 1 + 3,333 * 3 = 10,000 nodes.
const Bytes &tree_packet() {
  static const Bytes packet = [] {
    Tree_Node root{1, 0, int16_t(3333), [](Tree_Writer &w) {
                     w.p.u16(5).u16(0).u32(3333).u32(0).u32(0).u32(0);
                     w.text("a");
                     w.text("struct s[3333]");
                     w.text(std::nullopt);
                     w.p.u16(1).u16(0);
                   }};
    // Ids run in pre-order: structure i gets 2 + 3i and its two scalars the next two numbers. The
    // last structure (i = 3332) has 9998 and its last scalar 10000.
    uint32_t id = 2;
    for (uint32_t i = 0; i < 3333; ++i) {
      Tree_Node element{id++, uint16_t(i), 2, [i](Tree_Writer &w) {
                          w.p.u16(4).u32(2);
                          w.text("[" + std::to_string(i) + "]");
                          w.text("struct s");
                        }};
      element.children.push_back({id++, 0, 0, scalar_value(i)});
      element.children.push_back({id++, 1, 0, scalar_value(i + 1)});
      root.children.push_back(std::move(element));
    }
    Packet p;
    p.u32(0).u32(4).u32(0).u32(1).u32(1);
    p.u16(9).u32(0).u32(0).u32(0).u32(0).u32(0).u16(0).u16(0x4000).u16(0).u16(0).u32(0);
    p.u32(0).u32(0).u32(0);
    Tree_Writer w{p};
    // Offset 22 is the word after the 16-bit monitor number that follows the 20-byte header. It
    // takes the root's offset, which the plain decode reads back from 20 + 2.
    p.set_u32(22, w.node(root, 0));
    w.finish();
    // Patched after finish(), so that the length covers everything in the packet.
    p.set_u32(8, p.size());
    return p.bytes;
  }();
  return packet;
}

// Google Benchmark may call a benchmark function several times, so the session is opened and
// initialized once and then reused.
Session &session() {
  static Session s;
  static const bool opened = [] {
    s.open();
    s.initialize({"Source"});
    return true;
  }();
  (void)opened;
  return s;
}

void BM_ToolkitDecodeAndWalk(benchmark::State &state) {
  session();
  dbp *data = toolkit_data();
  for (auto _ : state) {
    queue_change(4, tree_packet());
    data->changed_info_work |= 0x10000000;
    uint16_t id = 0, flags = 0;
    dbs_mon_get_next_changed(0, 0, &id, &flags);
    tk_tree_node *node = nullptr;
    dbs_mon_get_root(0, 9, &node);
    size_t walked = 0;
    while (node != nullptr) {
      const char *name = nullptr;
      dbs_mon_get_node_name(0, node, &name);
      benchmark::DoNotOptimize(name);
      ++walked;
      tk_tree_node *next = nullptr;
      dbs_mon_get_next_node(0, node, 3, &next);
      // Reached when direction 3 gave no child: 1 asks for the next sibling and 0 climbs to the
      // parent until a sibling turns up. From the second scalar of structure 0 it climbs once and
      // goes on with structure 1. Climbing past the root leaves both pointers null, which ends
      // both loops.
      while (next == nullptr && node != nullptr) {
        dbs_mon_get_next_node(0, node, 1, &next);
        if (next == nullptr)
          dbs_mon_get_next_node(0, node, 0, &node);
      }
      node = next;
    }
    if (walked != node_total)
      state.SkipWithError("not every node was walked");
    state.PauseTiming();
    // Dropped while the clock is stopped: the next round decodes afresh and freeing is not
    // measured.
    expr_free(data);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * node_total);
}

struct Plain_Node {
  uint32_t id, parent, first, next;
  uint16_t kind;
  std::string name;
};

// The casts come before the shifts because a byte of 0x80 or more shifted by 24 does not fit an
// int. The bytes 00 00 27 10 give 10000.
uint32_t be32(const uint8_t *p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void BM_PlainDecodeIntoVector(benchmark::State &state) {
  const Bytes &b = tree_packet();
  for (auto _ : state) {
    std::vector<Plain_Node> nodes;
    nodes.reserve(node_total);
    // The records lie one after the other in pre-order: follow the links.
    std::vector<uint32_t> stack{be32(b.data() + 20 + 2)};
    while (!stack.empty()) {
      const uint32_t at = stack.back();
      stack.pop_back();
      const uint8_t *p = b.data() + at;
      Plain_Node n{be32(p), be32(p + 12), be32(p + 16), be32(p + 28), 0, {}};
      const uint32_t value = be32(p + 36);
      n.kind = uint16_t(b[value] << 8 | b[value + 1]);
      // Where the name offset lies depends on what tree_packet writes before it: 4 bytes for kind
      // 3, 6 for kind 4 and 20 for the root's kind 5.
      const uint32_t name_at = be32(b.data() + value + (n.kind == 3 ? 4 : n.kind == 4 ? 6 : 20));
      if (name_at != 0)
        n.name.assign(reinterpret_cast<const char *>(b.data()) + name_at + 2,
                      size_t(b[name_at] << 8 | b[name_at + 1]));
      // The sibling is pushed before the child so that the child is popped first, which gives
      // pre-order. While nodes is empty the record is the root, and a sibling link there is
      // ignored.
      if (n.next != 0 && !nodes.empty())
        stack.push_back(n.next);
      if (n.first != 0)
        stack.push_back(n.first);
      nodes.push_back(std::move(n));
    }
    if (nodes.size() != node_total)
      state.SkipWithError("not every node was decoded");
    benchmark::DoNotOptimize(nodes.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * node_total);
}

BENCHMARK(BM_ToolkitDecodeAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDecodeIntoVector)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
