// The HLL reader's symbol tree: scopes read one at a time, late links, flat
// addresses and the records at every level.
#include "hll_fixture.hpp"
#include "readers/debug_info.hpp"
#include "readers/debug_reader.hpp"
#include "readers/symbol_node.hpp"

#include <cstring>

namespace {

using pefix::Bytes;
namespace hll = pefix::hll;

class HLL_Symbols_Test : public HLL_Fixture {
protected:
  // One unit over .text (section 1) and .text2 (section 3) unless segments are given.
  Debug_Reader *reader_of(uint16_t level, const Bytes &symbols,
                          std::vector<pefix::Segment> segments = {{1, 0, 0x80}, {3, 0, 0x40}}) {
    // The symbols carry index 1 to tie them to the single module record; a failed load or another
    // number of units gives null, which the tests assert on.
    Module_Image *module = image_with_items({module_record(level, segments), {0x104, 1, symbols}});
    if (module == nullptr || module->debug_units().count() != 1)
      return nullptr;
    return static_cast<Debug_Info *>(module->debug_units().at(0))->choose_reader();
  }
};

// Relies on each record starting with its 32-bit kind. The bytes are copied out because the
// record's real type is not known until the kind has been read.
uint32_t kind_of(Symbol_Node *node) {
  uint32_t kind;
  std::memcpy(&kind, node->record(), sizeof kind);
  return kind;
}

// A null name shows as a dash, so a register without a known name can be compared like any other
// text.
std::string text(const char *name) { return name == nullptr ? "-" : name; }

// "kind name segment:offset" of a node's record.
std::string describe(Symbol_Node *node) {
  void *r = node->record();
  std::string out = std::to_string(kind_of(node)) + " ";
  // The kind decides which type the record is cast to, so a case must match the layout of its
  // kind. Kinds without a case, such as methods and namespaces, give the number and a space alone.
  switch (kind_of(node)) {
  case symbol_block: {
    auto *b = static_cast<Block_Record *>(r);
    return out + text(b->name) + " " + std::to_string(b->segment) + ":" + std::to_string(b->offset);
  }
  case symbol_procedure:
  case symbol_entry_point: {
    auto *p = static_cast<Procedure_Record *>(r);
    return out + text(p->name) + " " + std::to_string(p->segment) + ":" + std::to_string(p->offset);
  }
  case symbol_static_variable:
  case symbol_public: {
    auto *v = static_cast<Static_Variable_Record *>(r);
    return out + text(v->name) + " " + std::to_string(v->segment) + ":" + std::to_string(v->offset);
  }
  case symbol_frame_variable:
    return out + text(static_cast<Frame_Variable_Record *>(r)->name);
  case symbol_register_variable: {
    auto *v = static_cast<Register_Variable_Record *>(r);
    return out + text(v->name) + " " + text(v->register_name);
  }
  case symbol_member_ref:
    return out + text(static_cast<Member_Ref_Record *>(r)->name);
  case symbol_linked_variable:
    return out + text(static_cast<Linked_Variable_Record *>(r)->name);
  default:
    return out;
  }
}

// The whole tree in pre-order, two spaces per depth.
void walk(Symbol_Node *node, int depth, std::vector<std::string> &out) {
  // Siblings are taken in a loop and children by recursion. Asking for first_child() is also what
  // makes the reader read a nested scope, so a full walk opens the whole tree.
  for (; node != nullptr; node = node->next_sibling()) {
    out.push_back(std::string(2 * depth, ' ') + describe(node));
    walk(node->first_child(), depth + 1, out);
  }
}

Bytes end_of_scope(uint16_t level) { return hll::symbol_record(level, 0x02, {}); }

// The length is fixed at 4; the offset is relative to the current segment, or flat after an 0xFF
// record.
Bytes block(uint16_t level, uint32_t offset, const std::string &name) {
  return hll::symbol_record(
      level, 0x00, hll::join({u32_bytes(offset), u32_bytes(4), hll::name(level, 1, name)}));
}

Bytes frame_variable(uint16_t level, const std::string &name) {
  return hll::symbol_record(
      level, 0x04,
      hll::join({u32_bytes(8), hll::type_index(level, hll::Index_Form::symbol, 0x74),
                 hll::name(level, 1, name)}));
}

Bytes register_variable(uint16_t level, uint8_t number, const std::string &name) {
  return hll::symbol_record(level, 0x0D,
                            hll::join({hll::type_index(level, hll::Index_Form::symbol, 0x74),
                                       Bytes{number}, hll::name(level, 1, name)}));
}

// The record carries its own segment, so a segment change before it has no effect on where the
// variable lies.
Bytes static_variable(uint16_t level, uint32_t offset, uint16_t segment, const std::string &name) {
  return hll::symbol_record(level, 0x05,
                            hll::join({u32_bytes(offset), u16_bytes(segment),
                                       hll::type_index(level, hll::Index_Form::symbol, 0x74),
                                       hll::name(level, 1, name)}));
}

// Sets the segment for the procedures and blocks that follow, whose records hold an offset alone.
Bytes segment_change(uint16_t level, uint16_t segment) {
  return hll::symbol_record(level, 0x11, u16_bytes(segment));
}

TEST_F(HLL_Symbols_Test, ScopesAreReadOneAtATime) {
  for (uint16_t level : {4, 5, 6}) {
    SCOPED_TRACE(level);
    // Segment 3 applies to P and, later, to B inside it: 0x10 and 0x14 give 3:16 and 3:20.
    // Register 34 is named IP, while 24 has no name and shows a dash. That variable follows the
    // end of B and so belongs to P again.
    Bytes symbols = hll::join({
        segment_change(level, 3),
        hll::procedure(level, 0x01, 0x10, 0x20, "P"),
        frame_variable(level, "local"),
        block(level, 0x14, "B"),
        register_variable(level, 34, "ip"),
        end_of_scope(level),
        register_variable(level, 24, "none"),
        end_of_scope(level),
        end_of_scope(level), // ignored at the outer level
        static_variable(level, 0x8, 1, "data"),
    });
    Debug_Reader *reader = reader_of(level, symbols);
    ASSERT_NE(reader, nullptr);
    Symbol_Node *top = reader->global_symbols();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(describe(top), "1 P 3:16");
    // The outer level must step over everything up to P's own end record; stopping at the end of B
    // would turn the second register variable into a sibling of P.
    ASSERT_NE(top->next_sibling(), nullptr);
    EXPECT_EQ(describe(top->next_sibling()), "3 data 1:8");
    EXPECT_EQ(top->next_sibling()->next_sibling(), nullptr) << "B is P's, not the unit's";
    EXPECT_EQ(reader->global_symbols(), top) << "kept";
    std::vector<std::string> tree;
    walk(top, 0, tree);
    EXPECT_EQ(tree, (std::vector<std::string>{"1 P 3:16", "  2 local", "  0 B 3:20", "    6 ip IP",
                                              "  6 none -", "3 data 1:8"}));
    EXPECT_EQ(top->first_child()->parent(), top);
  }
}

// Without a range nothing is built until a segment is set; a rejected
// procedure's members are still skipped as its members.
TEST_F(HLL_Symbols_Test, CountingBeforeSegmentsAndRejectedScopes) {
  uint16_t level = 4;
  // One byte more than the name fills, counted by the length, makes the record malformed while the
  // next record can still be found.
  Bytes rejected = hll::procedure(level, 0x01, 0x30, 4, "rejected");
  rejected.push_back(0);
  rejected[0] += 1;
  Bytes symbols = hll::join({
      hll::procedure(level, 0x01, 0x0, 4, "counted"),
      frame_variable(level, "inside"),
      end_of_scope(level),
      segment_change(level, 1),
      rejected,
      frame_variable(level, "member_of_rejected"),
      end_of_scope(level),
      frame_variable(level, "after"),
  });
  // The empty list replaces the default ranges, so the unit starts without a segment.
  Debug_Reader *reader = reader_of(level, symbols, {});
  ASSERT_NE(reader, nullptr);
  std::vector<std::string> tree;
  walk(reader->global_symbols(), 0, tree);
  // The refused procedure must still open a scope for the count. Otherwise its member would appear
  // at the top, and its end record would close nothing.
  EXPECT_EQ(tree, (std::vector<std::string>{"2 after"}));
}

// Flat addresses after an 0xFF record: {section, offset}, {0, 0} outside all.
TEST_F(HLL_Symbols_Test, FlatAddresses) {
  uint16_t level = 5;
  // Before the 0xFF record 0x10 is an offset in the first range, 1:16; after it 0x403008 is looked
  // up in the sections and gives 3:8. The segment 7 of flat_data is ignored, as 0x401004 alone
  // decides 1:4.
  Bytes symbols = hll::join({
      hll::procedure(level, 0x01, 0x10, 4, "segmented"),
      end_of_scope(level),
      hll::symbol_record(level, 0xFF, {}),
      hll::procedure(level, 0x01, 0x403008, 4, "flat"),
      block(level, 0x403010, "B"), // read later, through the procedure, still flat
      end_of_scope(level),
      end_of_scope(level),
      hll::procedure(level, 0x01, 0x900000, 4, "outside"),
      end_of_scope(level),
      static_variable(level, 0x401004, 7, "flat_data"),
  });
  Debug_Reader *reader = reader_of(level, symbols);
  ASSERT_NE(reader, nullptr);
  std::vector<std::string> tree;
  // B is read during this walk, when the outer level is already done, so the reader has to
  // remember for the scope that its addresses are flat. Unlike an entry, a procedure outside all
  // sections stays in the tree, at 0:0.
  walk(reader->global_symbols(), 0, tree);
  EXPECT_EQ(tree, (std::vector<std::string>{"1 segmented 1:16", "1 flat 3:8", "  0 B 3:16",
                                            "1 outside 0:0", "3 flat_data 1:4"}));
}

// Laid out as a block with the call's 16-bit file and 32-bit line put before the name; a line of 0
// makes the reader refuse it.
Bytes inlined_call(uint16_t level, uint32_t offset, uint16_t file, uint32_t line,
                   const std::string &name) {
  return hll::symbol_record(level, 0x36,
                            hll::join({u32_bytes(offset), u32_bytes(4), u16_bytes(file),
                                       u32_bytes(line), hll::name(level, 1, name)}));
}

// Takes its offset from the caller, where frame_variable writes a fixed 8, so that a test can
// check the value that arrives.
Bytes stack_variable(uint16_t level, uint32_t offset, const std::string &name) {
  return hll::symbol_record(
      level, 0x20,
      hll::join({u32_bytes(offset), hll::type_index(level, hll::Index_Form::symbol, 0x74),
                 hll::name(level, 1, name)}));
}

// The code of an inlined call is a block named by the function inlined, with
// the file and line of the call, and holds the call's variables; a variable
// of the stack pointer is a frame variable that says so. An inlined call
// without a line is no such block and its members are skipped.
TEST_F(HLL_Symbols_Test, InlinedCallsAndStackVariables) {
  const uint16_t level = 4;
  // clamp is inlined into scaled and starts at the same offset, so nesting has to come from the
  // scopes and not from the addresses. The four end records close clamp, scaled, lineless and main
  // in that order.
  Bytes symbols = hll::join({
      segment_change(level, 1),
      hll::procedure(level, 0x01, 0x10, 0x40, "main"),
      stack_variable(level, 16, "ratio"),
      frame_variable(level, "count"),
      inlined_call(level, 0x20, 2, 18, "scaled"),
      inlined_call(level, 0x20, 2, 9, "clamp"),
      stack_variable(level, 12, "v"),
      end_of_scope(level),
      end_of_scope(level),
      inlined_call(level, 0x30, 1, 0, "lineless"),
      frame_variable(level, "skipped"),
      end_of_scope(level),
      end_of_scope(level),
  });
  Debug_Reader *reader = reader_of(level, symbols);
  ASSERT_NE(reader, nullptr);
  std::vector<std::string> tree;
  walk(reader->global_symbols(), 0, tree);
  EXPECT_EQ(tree, (std::vector<std::string>{"1 main 1:16", "  2 ratio", "  2 count",
                                            "  0 scaled 1:32", "    0 clamp 1:32", "      2 v"}));
  Symbol_Node *main = reader->global_symbols();
  Symbol_Node *ratio = main->first_child();
  Symbol_Node *count = ratio->next_sibling();
  Symbol_Node *scaled = count->next_sibling();
  // Both variables have kind 2 and look alike in the printed tree; this flag alone tells which
  // register the offset counts from.
  EXPECT_EQ(static_cast<Frame_Variable_Record *>(ratio->record())->stack_relative, 1);
  EXPECT_EQ(static_cast<Frame_Variable_Record *>(ratio->record())->frame_offset, 16u);
  EXPECT_EQ(static_cast<Frame_Variable_Record *>(count->record())->stack_relative, 0);
  const auto *call = static_cast<const Block_Record *>(scaled->record());
  // An inlined call has the same kind 0 as a plain block, so the test for it is made on the
  // record's contents.
  EXPECT_TRUE(is_inlined_call(call));
  EXPECT_EQ(call->call_file, 2);
  EXPECT_EQ(call->call_line, 18u);
  EXPECT_EQ(call->length, 4u);
  // The nested call keeps its own line, 9, and does not take over the 18 of the call around it.
  const auto *inner = static_cast<const Block_Record *>(scaled->first_child()->record());
  EXPECT_EQ(inner->call_line, 9u);
  EXPECT_FALSE(is_inlined_call(main->record()));
}

// The position is where the target record starts, counted in bytes from the start of the symbols.
Bytes member_ref(uint16_t level, uint32_t position, const std::string &name) {
  return hll::symbol_record(level, 0x14,
                            hll::join({u32_bytes(position), hll::name(level, 1, name)}));
}

Bytes linked_variable(uint16_t level, uint32_t position, const std::string &name) {
  return hll::symbol_record(
      level, 0x15,
      hll::join({u32_bytes(position), hll::type_index(level, hll::Index_Form::symbol, 0x74),
                 hll::name(level, 1, name)}));
}

// Here the type comes before the position, the reverse of linked_variable, and there is no name.
Bytes linked_type(uint16_t level, uint32_t position) {
  return hll::symbol_record(
      level, 0x22,
      hll::join({hll::type_index(level, hll::Index_Form::symbol, 0x74), u32_bytes(position)}));
}

// Links named by record position: before, after and inside a nested scope,
// and a position that names nothing.
TEST_F(HLL_Symbols_Test, LateLinks) {
  uint16_t level = 4;
  std::vector<Bytes> records{
      static_variable(level, 0, 1, "before"),           // 0
      hll::procedure(level, 0x01, 0x10, 0x20, "outer"), // 1
      frame_variable(level, "nested"),                  // 2
      end_of_scope(level),                              // 3
      Bytes(),
      Bytes(),
      Bytes(),
      Bytes(),                               // 4-7: the links, below
      static_variable(level, 4, 1, "after"), // 8
  };
  // Positions are those of the records' length prefixes; link records have fixed sizes.
  auto position_of = [&](size_t index) {
    // Adds up the sizes of the records in front, so the result is right just when all of those
    // already have their final size.
    uint32_t at = 0;
    for (size_t i = 0; i < index; ++i)
      at += static_cast<uint32_t>(records[i].size());
    return at;
  };
  // Placeholders with position 0 give the four links their sizes. Without them position_of(8)
  // would miss these records and come out too small.
  records[4] = member_ref(level, 0, "to_before");
  records[5] = linked_variable(level, 0, "to_after");
  records[6] = linked_type(level, 0);
  records[7] = member_ref(level, 0, "to_nothing");
  // Sizes are known now; put in the real positions (same sizes).
  records[4] = member_ref(level, position_of(0), "to_before");
  // The target stands behind the link, so it cannot be resolved while the link itself is being
  // read.
  records[5] = linked_variable(level, position_of(8), "to_after");
  // The target lies inside outer, a scope that reading the outer level alone does not open.
  records[6] = linked_type(level, position_of(2));
  // One byte past a record's start is the start of no record, so the link must stay null and not
  // settle on the nearest one.
  records[7] = member_ref(level, position_of(2) + 1, "to_nothing");
  Debug_Reader *reader = reader_of(level, hll::join(records));
  ASSERT_NE(reader, nullptr);
  std::vector<Symbol_Node *> top;
  for (Symbol_Node *node = reader->global_symbols(); node != nullptr; node = node->next_sibling())
    top.push_back(node);
  // Seven, because nested and the end record belong to outer. The links are therefore top[2] to
  // top[5], and the variable after them is top[6].
  ASSERT_EQ(top.size(), 7u);
  Symbol_Node *nested = top[1]->first_child();
  ASSERT_NE(nested, nullptr);
  // Compared by address: the link has to lead to the very record that the tree shows, not to an
  // equal copy.
  EXPECT_EQ(static_cast<Member_Ref_Record *>(top[2]->record())->target, top[0]->record());
  EXPECT_EQ(static_cast<Linked_Variable_Record *>(top[3]->record())->base, top[6]->record());
  EXPECT_EQ(static_cast<Linked_Type_Record *>(top[4]->record())->target, nested->record());
  EXPECT_EQ(static_cast<Member_Ref_Record *>(top[5]->record())->target, nullptr);
}

// The same records at levels 4, 5 and 6 give the same tree.
TEST_F(HLL_Symbols_Test, SameTreeAtEveryLevel) {
  std::vector<std::vector<std::string>> trees;
  for (uint16_t level : {4, 5, 6}) {
    // The compile record gives no node. The entry point opens no scope, so the register variable
    // behind it is its sibling. The name of 200 characters has to come through whole in the form
    // of each level.
    Bytes symbols = hll::join({
        hll::symbol_record(level, 0x40, {4}),
        hll::procedure(level, 0x1D, 0x10, 0x20, std::string(200, 'p')),
        block(level, 0x14, "B"),
        static_variable(level, 0x8, 3, "inner_data"),
        end_of_scope(level),
        end_of_scope(level),
        hll::procedure(level, 0x0F, 0x30, 0, "entry"),
        register_variable(level, 16, "eax"),
    });
    Debug_Reader *reader = reader_of(level, symbols);
    ASSERT_NE(reader, nullptr);
    std::vector<std::string> tree;
    walk(reader->global_symbols(), 0, tree);
    trees.push_back(tree);
  }
  // Level 4 is checked against written-out text and the other two against level 4, so a fault
  // shared by all three would still show here.
  EXPECT_EQ(trees[0],
            (std::vector<std::string>{"1 " + std::string(200, 'p') + " 1:16", "  0 B 1:20",
                                      "    3 inner_data 3:8", "8 entry 1:48", "6 eax EAX"}));
  EXPECT_EQ(trees[1], trees[0]);
  EXPECT_EQ(trees[2], trees[0]);
}

Bytes function_signature(uint16_t level, const std::string &name) {
  return hll::symbol_record(level, 0x37, hll::name(level, 1, name));
}

// Offset and name are the parts a test chooses; the fields between them are fixed, and they have
// to be present for the name to be found.
Bytes method_record(uint16_t level, uint32_t offset, const std::string &name) {
  return hll::symbol_record(
      level, 0x1A,
      hll::join({u32_bytes(offset), hll::type_index(level, hll::Index_Form::symbol, 0),
                 u32_bytes(4), u16_bytes(0), u32_bytes(0),
                 hll::type_index(level, hll::Index_Form::symbol, 0), Bytes{0},
                 hll::name(level, 6, name)}));
}

// A function-signature record right after a procedure or method gives it the name with its
// parameter types, as the call stack and the entries show it, and is no node of its own; one
// elsewhere names nothing. A namespace record is a node with its qualified name.
TEST_F(HLL_Symbols_Test, SignaturesNameTheFunctionBeforeThemAndNamespacesAreNodes) {
  const uint16_t level = 6;
  // The first signature directly follows f and names it. The second follows x, still inside f, and
  // must neither rename f nor carry over to main.
  Bytes symbols = hll::join({
      segment_change(level, 1),
      hll::symbol_record(level, 0x38, hll::name(level, 1, "ark::inner")),
      hll::procedure(level, 0x01, 0x10, 4, "ark::inner::f"),
      function_signature(level, "ark::inner::f(int, char const*)"),
      frame_variable(level, "x"),
      function_signature(level, "not(a, function)"),
      end_of_scope(level),
      method_record(level, 0x20, "ark::Box::area"),
      function_signature(level, "ark::Box::area() const"),
      end_of_scope(level),
      hll::procedure(level, 0x01, 0x30, 4, "main"),
      end_of_scope(level),
  });
  // Built without reader_of because the module itself is needed below for its sections.
  Module_Image *module =
      image_with_items({module_record(level, {{1, 0, 0x80}}), {0x104, 1, symbols}});
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(module->debug_units().count(), 1u);
  Debug_Reader *reader = static_cast<Debug_Info *>(module->debug_units().at(0))->choose_reader();
  ASSERT_NE(reader, nullptr);
  Symbol_Node *node = reader->global_symbols();
  ASSERT_NE(node, nullptr);
  // The kind is asserted before each cast, since reading a record as the wrong type would be
  // undefined.
  ASSERT_EQ(kind_of(node), uint32_t{symbol_namespace});
  EXPECT_STREQ(static_cast<Namespace_Record *>(node->record())->name, "ark::inner");
  node = node->next_sibling();
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(kind_of(node), uint32_t{symbol_procedure});
  const auto *f = static_cast<Procedure_Record *>(node->record());
  // The signature fills display_name and leaves the plain name as the procedure record gave it.
  EXPECT_STREQ(f->name, "ark::inner::f");
  EXPECT_EQ(text(f->display_name), "ark::inner::f(int, char const*)");
  std::vector<std::string> members;
  walk(node->first_child(), 0, members);
  EXPECT_EQ(members, (std::vector<std::string>{"2 x"})) << "the signatures are no members";
  node = node->next_sibling();
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(kind_of(node), uint32_t{symbol_method});
  EXPECT_EQ(text(static_cast<Method_Record *>(node->record())->display_name),
            "ark::Box::area() const");
  node = node->next_sibling();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(kind_of(node), uint32_t{symbol_procedure});
  const auto *plain = static_cast<Procedure_Record *>(node->record());
  EXPECT_NE(text(plain->display_name), "not(a, function)");
  EXPECT_EQ(node->next_sibling(), nullptr);

  // The entries must pick up the signatures too. main has none, so its display name is its stored
  // name.
  CUL_Pointer_List<Entry_Record> &entries = reader->entries(module->sections());
  std::vector<std::string> shown;
  for (uint32_t i = 0; i < entries.count(); ++i)
    shown.push_back(entries.at(i)->stored_name.str() + " | " + entries.at(i)->display_name.str());
  EXPECT_EQ(shown,
            (std::vector<std::string>{"ark::inner::f | ark::inner::f(int, char const*)",
                                      "ark::Box::area | ark::Box::area() const", "main | main"}));
}

} // namespace
