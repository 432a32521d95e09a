// Scope trees over a scripted reader: the symbol lists, the children each
// record opens, the scope of an address and the tree's links.
#include "eval/scope_node.hpp"
#include "eval/symbol_entry.hpp"
#include "idsl/module_address.hpp"
#include "readers/debug_records.hpp"
#include "readers/symbol_node.hpp"
#include "symbol_fakes.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// Builds Scope_Node trees from records scripted in memory and checks their lists, links, lengths
// and lookups. A test queues top-level records on the reader and nested blocks in a map, then
// constructs the module node, which reads the top-level records at once. Child nodes ask the
// reader for their own records when first used, and the fixture's callback answers from the map.
// Records must therefore be queued before the module node is made, and blocks before their
// procedure's children are read. The later tests use nodes without a unit or reader and add
// symbols or children by hand.
template <class Record>
Reader_Symbol_Node *make_node(Debug_Reader *reader, const Record &record, uint32_t position) {
  auto *node = std::make_unique<Reader_Symbol_Node>(sizeof(Record), reader, position).release();
  // The bytes are copied into the node's own storage, so the caller's record may be a temporary;
  // anything the record points to is not duplicated.
  std::memcpy(node->record(), &record, sizeof(Record));
  return node;
}

Block_Record block(uint32_t section, uint32_t offset, uint32_t length) {
  Block_Record record;
  record.segment = section;
  record.offset = offset;
  record.length = length;
  return record;
}

// Sets up a unit with a 32-bit section 1 and a 16-bit section 2, and a reader that supplies blocks
// below procedures. The scope nodes are locals of the tests, so they are gone before the image,
// unit and reader they refer to.
class Scope_Tree_Test : public ::testing::Test {
protected:
  void SetUp() override {
    code = image.add(1, Image_Section::code, 0x1000);
    Image_Section *code16 = image.add(2, Image_Section::code, 0x1000);
    code16->width = 16;
    // Each range covers offsets 0 to 0xFFF of its section; an address such as 1:0x2000 is thus
    // outside the unit.
    ranges[0] = {"u", 0, code, 0x1000};
    ranges[1] = {"u", 0, code16, 0x1000};
    // The list takes the address of the array element, which is why the ranges are a fixture
    // member and not locals of SetUp.
    unit.range_list.append(&ranges[0]);
    unit.range_list.append(&ranges[1]);
    unit.reader = &reader;
    // Blocks below the procedures, by the procedure's start.
    reader.children = [this](Reader_Symbol_Node *parent, uint32_t) -> Reader_Symbol_Node * {
      const auto *procedure = static_cast<const Procedure_Record *>(parent->record());
      // The key is the start offset alone, without the section, so procedures at the same offset
      // in two sections would get the same blocks.
      auto found = blocks.find(procedure->offset);
      if (procedure->kind != symbol_procedure || found == blocks.end())
        return nullptr;
      Reader_Symbol_Node *first = nullptr;
      Reader_Symbol_Node *last = nullptr;
      // The first block hangs from the parent and each later one from the block before it, so
      // siblings keep the order of the vector.
      for (const Block_Record &record : found->second) {
        Reader_Symbol_Node *node = make_node(&reader, record, 900);
        if (first == nullptr)
          Reader_Symbol_Node::attach_first_child(parent, node);
        else
          Reader_Symbol_Node::attach_next_sibling(last, node);
        first = first == nullptr ? node : first;
        last = node;
      }
      return first;
    };
  }

  // All three names are the same here; the test that tells them apart builds its own record.
  void add_procedure(uint32_t section, uint32_t offset, uint32_t length, const char *name) {
    reader.add_top(
        procedure_record(symbol_procedure, section, offset, length, 0, name, name, name));
  }

  Scripted_Image image;
  Image_Section *code = nullptr;
  Segment_Range ranges[2];
  Scripted_Module unit{&image};
  Scripted_Reader reader;
  std::map<uint32_t, std::vector<Block_Record>> blocks;
  // Owns records whose symbol entries were given only a plain pointer, and so keeps them alive
  // until after the test's nodes are gone.
  std::vector<std::unique_ptr<Static_Variable_Record>> records_;
};

std::vector<std::string> names(const Scope_Node::Symbol_List &list) {
  std::vector<std::string> out;
  for (Symbol_Entry *symbol : list)
    out.push_back(symbol->name().str());
  return out;
}

TEST_F(Scope_Tree_Test, ModuleNodeSortsSymbolsByKindAndOpensChildScopes) {
  add_procedure(1, 0x100, 0x40, "f");
  Static_Variable_Record variable;
  variable.second_name = "v";
  reader.add_top(variable);
  Index_Record index;
  reader.add_top(index);
  Named_Scope_Record named;
  named.second_name = "ns";
  named.segment = 1;
  reader.add_top(named);
  Pair_Record pair;
  reader.add_top(pair);
  Named_Index_Record named_index;
  named_index.second_name = "ni";
  reader.add_top(named_index);
  add_procedure(2, 0x10, 0x8, "g");
  blocks[0x100] = {block(1, 0x110, 0x10)};

  Scope_Node top(nullptr, &unit, nullptr);
  EXPECT_TRUE(top.is_module());
  EXPECT_TRUE(top.loaded());
  EXPECT_EQ(top.mode(), 1) << "the first range's section is 32-bit";
  // The list keeps reading order across other records: g was queued last, after the index, scope
  // and pair records, and still follows v.
  EXPECT_EQ(names(top.symbols()), (std::vector<std::string>{"f", "v", "g"}));
  EXPECT_EQ(names(top.kind25_symbols()), (std::vector<std::string>{"ns"}));
  EXPECT_EQ(top.kind26_symbols().size(), 1u);
  EXPECT_EQ(names(top.kind27_symbols()), (std::vector<std::string>{"ni"}));
  EXPECT_EQ(top.kind28_symbols().size(), 1u);

  // f, the named scope (a container) and g, keyed in order of making.
  ASSERT_EQ(top.child_count(), 3u);
  Scope_Node *f = top.first_child();
  Scope_Node *ns = f->next_sibling();
  Scope_Node *g = ns->next_sibling();
  EXPECT_EQ(g, top.last_child());
  EXPECT_EQ(std::vector<uint32_t>({f->key(), ns->key(), g->key()}),
            std::vector<uint32_t>({1, 2, 3}));
  EXPECT_EQ(f->start(), 0x100u);
  EXPECT_EQ(f->length(), 0x40u);
  EXPECT_FALSE(f->is_container());
  EXPECT_TRUE(ns->is_container());
  EXPECT_EQ(g->mode(), 0) << "section 2 is 16-bit";
  EXPECT_EQ(f->parent(), &top);
  EXPECT_EQ(g->previous_sibling(), ns);

  // A child is read on first use; its record is its symbol's.
  EXPECT_FALSE(f->loaded());
  // This check and the one before it must stay ahead of first_child(), because that call is what
  // loads f.
  EXPECT_EQ(reader.child_reads, 0);
  ASSERT_NE(f->first_child(), nullptr);
  EXPECT_TRUE(f->loaded());
  Scope_Node *b = f->first_child();
  EXPECT_EQ(b->start(), 0x110u);
  // 0x110 + 0x10 is 0x120, short of f's end at 0x140, so 0x10 becomes 0x11.
  EXPECT_EQ(b->length(), 0x11u) << "the block ends before its procedure: one byte more";
  ASSERT_NE(f->symbol(), nullptr);
  // The kind is the first word of a record, so it can be read without knowing the record's type.
  EXPECT_EQ(*static_cast<const uint32_t *>(f->symbol()), uint32_t(symbol_procedure));
  EXPECT_EQ(f->symbol_object(), f->symbol_object()) << "made once";
  EXPECT_EQ(top.symbol(), nullptr) << "a module node has no record";

  // Pre-order: top, f, its block, the named scope, g, end.
  EXPECT_EQ(top.next_in_tree(), f);
  EXPECT_EQ(f->next_in_tree(), b);
  // The block has neither child nor sibling, so the walk climbs to f and goes on with f's next
  // sibling.
  EXPECT_EQ(b->next_in_tree(), ns);
  EXPECT_EQ(g->next_in_tree(), nullptr);
}

TEST_F(Scope_Tree_Test, BlockReachingItsProcedureEndTakesTheLastByte) {
  add_procedure(1, 0x100, 0x40, "f");
  // The blocks are given out of address order on purpose of the checks below: the first child is
  // the one at 0x120, since siblings are not sorted by start.
  blocks[0x100] = {block(1, 0x120, 0x20), block(1, 0x104, 0x4)};
  Scope_Node top(nullptr, &unit, nullptr);
  Scope_Node *f = top.first_child();
  Scope_Node *inner = f->first_child();
  ASSERT_NE(inner, nullptr);
  // 0x120 + 0x20 is the procedure's end: not beyond it, so no extra byte.
  EXPECT_EQ(inner->length(), 0x20u);
  EXPECT_EQ(inner->next_sibling()->length(), 0x5u) << "ends before 0x140: one byte more";
}

TEST_F(Scope_Tree_Test, ContainsExcludesStartPlusLength) {
  add_procedure(1, 0x100, 0x40, "f");
  Scope_Node top(nullptr, &unit, nullptr);
  Scope_Node *f = top.first_child();
  // The scope covers 0x100 to 0x13F. The last row shows that a very large offset isn't taken as
  // inside.
  struct Case {
    uint32_t segment, offset;
    bool in;
  } cases[] = {{1, 0xFF, false},  {1, 0x100, true},  {1, 0x13F, true},
               {1, 0x140, false}, {2, 0x100, false}, {1, 0xFFFFFFFF, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(f->contains(c.segment, c.offset), c.in) << c.segment << ":" << c.offset;
    // The module node answers from its children, not from the unit's ranges: 1:0x140 lies in the
    // unit's first range, yet top does not contain it.
    EXPECT_EQ(top.contains(c.segment, c.offset), c.in) << "a module holds what a child holds";
  }
}

TEST_F(Scope_Tree_Test, AddressBetweenScopesGoesToTheClosestBeforeElseAfter) {
  add_procedure(1, 0x100, 0x40, "f");
  add_procedure(1, 0x300, 0x40, "g");
  // Queued after g but starting before it, so a lookup that relied on the order of making would
  // pick the wrong scope for 0x2F0.
  add_procedure(1, 0x200, 0x40, "h");
  add_procedure(2, 0x100, 0x40, "k");
  blocks[0x300] = {block(1, 0x310, 0x8)};
  Scope_Node top(nullptr, &unit, nullptr);
  auto name_at = [&](uint32_t section, uint32_t offset) -> std::string {
    Scope_Node *scope =
        scope_at_address("img", &top, &unit, Module_Address("img", section, Unsigned_Bits(offset)));
    // Four outcomes are kept apart: no scope, the module node, a scope without a symbol ("?") and
    // a scope whose symbol has an empty name, as the block has.
    if (scope == nullptr)
      return "none";
    if (scope == &top)
      return "top";
    return scope->symbol_object() == nullptr ? "?" : scope->symbol_object()->name().str();
  };
  EXPECT_EQ(name_at(1, 0x120), "f");
  EXPECT_EQ(name_at(1, 0x312), "") << "the block inside g";
  EXPECT_EQ(name_at(1, 0x140), "f") << "start + length is outside, and f starts closest before";
  // Of the starts 0x100, 0x200 and 0x300, the highest one not after 0x2F0 is 0x200, although h
  // itself ends at 0x240.
  EXPECT_EQ(name_at(1, 0x2F0), "h") << "h starts closest before, though made after g";
  EXPECT_EQ(name_at(1, 0x50), "f") << "nothing before: the closest after";
  // Scopes of section 1 don't count here; k at 0x100 is the only one in section 2, and it comes
  // after the address.
  EXPECT_EQ(name_at(2, 0x20), "k");
  EXPECT_EQ(name_at(1, 0x2000), "none") << "outside the unit's ranges";
  // The image name passed in has to match the one in the address, or no scope is given even for an
  // offset inside f.
  EXPECT_EQ(scope_at_address("other", &top, &unit, Module_Address("img", 1, Unsigned_Bits(0x120))),
            nullptr);
}

TEST_F(Scope_Tree_Test, NamesMatchExactlyOrInUpperCase) {
  // Only the last name differs, so a hit on it shows that the alternative search reads that field;
  // the entry found still reports "Alpha".
  reader.add_top(procedure_record(symbol_procedure, 1, 0, 4, 0, "Alpha", "Alpha", "alpha_stored"));
  Static_Variable_Record variable;
  variable.second_name = "ALPHA";
  reader.add_top(variable);
  Named_Scope_Record routine;
  routine.second_name = "Alpha";
  reader.add_top(routine);
  Scope_Node top(nullptr, &unit, nullptr);

  Scope_Node::Symbol_List found;
  // With true the case must match, which leaves out "ALPHA". With false both the procedure and the
  // variable match; the named scope "Alpha" is kept in another list and isn't counted.
  top.symbols_named("Alpha", true, found);
  EXPECT_EQ(found.size(), 1u);
  found.clear();
  top.symbols_named("alpha", false, found);
  EXPECT_EQ(found.size(), 2u);
  found.clear();
  top.symbols_named_alt("ALPHA_STORED", false, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->name().str(), "Alpha");
  EXPECT_NE(top.find_routine("ALPHA", false), nullptr);
  // The variable is spelled exactly "ALPHA", so a null here also shows that ordinary symbols are
  // not searched for routines.
  EXPECT_EQ(top.find_routine("ALPHA", true), nullptr);
  // No named index record was queued, and the named scope of that name must not be found in its
  // place.
  EXPECT_EQ(top.find_kind27("Alpha", false), nullptr);
}

TEST_F(Scope_Tree_Test, SymbolsIfSegmentAnswersInReverseOrder) {
  Scope_Node bare;
  for (const char *name : {"a", "b", "c"}) {
    auto record = std::make_unique<Static_Variable_Record>();
    record->second_name = name;
    bare.add_symbol(std::make_unique<Symbol_Entry>(record.get(), &bare));
    // Moving the unique_ptr leaves the record at its address, so the pointer the entry already
    // holds stays valid.
    records_.push_back(std::move(record));
  }
  Scope_Node::Symbol_List out;
  bare.symbols_if_segment(1, out);
  EXPECT_TRUE(out.empty()) << "the bare node's segment is 0";
  bare.symbols_if_segment(0, out);
  EXPECT_EQ(names(out), (std::vector<std::string>{"c", "b", "a"}));

  // Removing: an absent symbol changes nothing; a present one is handed back.
  Symbol_Entry stranger(records_[0].get(), &bare);
  EXPECT_EQ(bare.remove_symbol(&stranger), nullptr);
  EXPECT_EQ(bare.symbols().size(), 3u);
  Symbol_Entry *middle = bare.symbols()[1];
  // Ownership passes to the caller, so middle still points to a live entry when it is compared.
  std::unique_ptr<Symbol_Entry> back = bare.remove_symbol(middle);
  EXPECT_EQ(back.get(), middle);
  EXPECT_EQ(names(bare.symbols()), (std::vector<std::string>{"a", "c"}));
}

TEST_F(Scope_Tree_Test, VisibleSymbolsHideBlocksMemberRefsAndInternalNames) {
  Scope_Node bare;
  Static_Variable_Record shown;
  shown.second_name = "x";
  Block_Record hidden_block;
  Member_Ref_Record hidden_ref;
  for (const void *record :
       {static_cast<const void *>(&shown), static_cast<const void *>(&hidden_block),
        static_cast<const void *>(&hidden_ref)})
    bare.add_symbol(std::make_unique<Symbol_Entry>(record, &bare));
  Scope_Node::Symbol_List out;
  bare.visible_symbols(out);
  EXPECT_EQ(names(out), (std::vector<std::string>{"x"}));
}

TEST_F(Scope_Tree_Test, DeletingAMiddleSiblingKeepsTheParentsLinks) {
  Scope_Node parent;
  // Constructing a node with a parent links it in as the last child; the plain pointers here don't
  // own the nodes.
  auto *a = new Scope_Node(parent, nullptr, 1, 0, 4, false);
  auto *b = new Scope_Node(parent, nullptr, 1, 4, 4, false);
  auto *c = new Scope_Node(parent, nullptr, 1, 8, 4, false);
  auto *grandchild = new Scope_Node(*b, nullptr, 1, 4, 2, false);
  ASSERT_EQ(parent.child_count(), 3u);
  delete b; // takes its child along
  EXPECT_EQ(parent.child_count(), 2u);
  EXPECT_EQ(parent.first_child(), a);
  EXPECT_EQ(parent.last_child(), c);
  // Removing b must join its neighbours in both directions, as checked here and on the next line.
  EXPECT_EQ(a->next_sibling(), c);
  EXPECT_EQ(c->previous_sibling(), a);
  (void)grandchild;
  delete a;
  EXPECT_EQ(parent.first_child(), c);
  EXPECT_EQ(c->previous_sibling(), nullptr);
  EXPECT_EQ(parent.child_count(), 1u);
  auto *d = new Scope_Node(parent, nullptr, 1, 12, 4, false);
  // a, b and c had keys 1, 2 and 3. With only c left, d gets 4; a key taken from the child count
  // would be 2.
  EXPECT_EQ(d->key(), c->key() + 1) << "keys follow the last child";
  EXPECT_TRUE(d->equals(*d));
  EXPECT_TRUE(d->differs(*c));
}

} // namespace
