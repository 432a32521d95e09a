// The CodeView reader over units that pefix writes: symbols and scopes, the
// image's global symbols, source files, line records, entries and publics.
#include "codeview/codeview_reader.hpp"
#include "codeview_fixture.hpp"
#include "readers/symbol_node.hpp"
#include "readers/type_records.hpp"

#include <cstring>

namespace {

using pefix::Bytes;

// Each record starts with its 32-bit kind, so the kind can be copied out before the record's real
// type is known.
uint32_t kind_of(Symbol_Node *node) {
  uint32_t kind;
  std::memcpy(&kind, node->record(), sizeof kind);
  return kind;
}

// The cast is unchecked. The caller must know the kind first, from kind_of or from the node's
// place in a chain that a test has pinned down.
template <class Record> Record *as(Symbol_Node *node) {
  return static_cast<Record *>(node->record());
}

// Keeps a null pointer apart from an empty string: the first reads "(none)", the second "".
// Several expectations below depend on that difference.
std::string text(const char *value) { return value == nullptr ? "(none)" : value; }

// The kinds and names of a chain of siblings.
std::vector<std::string> chain(Symbol_Node *node) {
  std::vector<std::string> out;
  for (; node != nullptr; node = node->next_sibling()) {
    uint32_t kind = kind_of(node);
    std::string name;
    switch (kind) {
    case symbol_block:
      name = text(as<Block_Record>(node)->name);
      break;
    case symbol_procedure:
      name = text(as<Procedure_Record>(node)->name);
      break;
    case symbol_method:
      name = text(as<Method_Record>(node)->name);
      break;
    case symbol_frame_variable:
      name = text(as<Frame_Variable_Record>(node)->name);
      break;
    case symbol_static_variable:
      // A static variable's name field may hold the name of a public at the same address, so the
      // chain shows display_name, which stays the symbol's own: local_data rather than ld_public.
      name = text(as<Static_Variable_Record>(node)->display_name);
      break;
    case symbol_register_variable:
      name = text(as<Register_Variable_Record>(node)->name);
      break;
    case symbol_constant:
      name = text(as<Constant_Record>(node)->name);
      break;
    case symbol_udt:
      name = text(as<Named_Type_Record>(node)->name);
      break;
    default:
      name = "?";
    }
    out.push_back(std::to_string(kind) + ":" + name);
  }
  return out;
}

// Writes each record as file:line@section:offset with the offset in decimal, so offset 0x40 of
// section 1 reads "@1:64". The source, its file and the section are followed without a null check,
// so a record lacking one crashes the test instead of failing it.
std::vector<std::string> describe(CUL_Pointer_List<Line_Record> &lines) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < lines.count(); ++i) {
    const Line_Record *r = lines.at(i);
    out.push_back(r->source->file->file_name.str() + ":" + std::to_string(r->line) + "@" +
                  std::to_string(r->section->number) + ":" + std::to_string(r->offset));
  }
  return out;
}

// Writes the three names, then section:offset+length in decimal. An entry without a section shows
// "-" in its place.
std::vector<std::string> names(CUL_Pointer_List<Entry_Record> &entries) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < entries.count(); ++i) {
    const Entry_Record *e = entries.at(i);
    out.push_back(e->stored_name.str() + "|" + e->display_name.str() + "|" + e->name.str() + "@" +
                  (e->section == nullptr ? "-" : std::to_string(e->section->number)) + ":" +
                  std::to_string(e->offset) + "+" + std::to_string(e->length));
  }
  return out;
}

// Types the symbols refer to: an argument list, a procedure type and a member-function type.
struct Symbol_Types {
  cv::Types types;
  uint32_t arguments, procedure, member_function;
  Symbol_Types() {
    arguments = types.add(0x1201, cv::join({u32_le(2), u32_le(0x74), u32_le(0x0474)}));
    procedure =
        types.add(0x1008, cv::join({u32_le(0x74), Bytes{0, 0}, u16_le(2), u32_le(arguments)}));
    member_function =
        types.add(0x1009, cv::join({u32_le(0x74), u32_le(0x1003), u32_le(0x0474), Bytes{0, 0},
                                    u16_le(0), u32_le(arguments), u32_le(0)}));
  }
};

class CodeView_Symbols_Test : public CodeView_Fixture {
protected:
  // Module A: the sample symbols. Module B: an S_SSEARCH of offset 0 first.
  // The globals: an S_UDT and an S_GDATA32 inside B's range.
  void SetUp() override {
    CodeView_Fixture::SetUp();
    // The same object supplies both the indices placed in the symbols and the type bytes stored in
    // globals at the end. Separate tables would have to agree on every index.
    Symbol_Types t;
    module_a.symbols = sample_symbols(t.procedure, t.member_function);
    // Together with module B's segment, these ranges decide who owns a global. A has section 1
    // from 0 up to 0x60 and section 3 up to 0x40, and B has section 1 from 0x60 up to 0x80.
    module_a.segments = {{1, 0, 0x60}, {3, 0, 0x40}};

    cv::Records b(true);
    b.add(0x0005, cv::ssearch(0, 1));
    // The procedure is added first to learn where it lies. Its end field can be filled in just
    // after the closing record exists, which is why the patch takes the result of the second add.
    // It follows the S_SSEARCH, so "late" must not turn up in B's chain.
    uint32_t late = b.add(0x100B, cv::proc32(0, 4, 0, 4, t.procedure, 0x60, 1, "late"));
    b.patch(late, cv::proc32_end_field, b.add(0x0006, {}));
    module_b.name = "b";
    module_b.symbols = b.bytes;
    module_b.segments = {{1, 0x60, 0x20}};

    cv::Records g(false);
    // A type name has no address, so G is expected in the chains of both modules.
    g.add(0x1003, cv::udt(0x74, "G"));
    // Offset 0x70 falls in B's range of 0x60 up to 0x80, so gd goes to B. Offset 0x200 in the next
    // record falls in neither module, and "nowhere" appears in no chain.
    g.add(0x1008, cv::data32(0x74, 0x70, 1, "gd"));
    g.add(0x1007, cv::data32(0x74, 0x200, 1, "nowhere"));
    g.add(0x1125, Bytes(8, 0)); // a procedure reference builds nothing
    globals.symbols = cv::global_table(g);
    cv::Records p(false);
    // Both publics sit at the address of a symbol in module A: the method at 1:0x50 and local_data
    // at 3:8. They are there to supply names for those symbols.
    p.add(0x1009, cv::public32(0, 0x50, 1, "?m@C@@QAEHXZ"));
    p.add(0x1009, cv::public32(0, 8, 3, "_ld_public"));
    globals.publics = cv::global_table(p);
    globals.types = t.types.bytes();
  }
  CV_Unit module_a, module_b;
  CV_Globals globals;
};

TEST_F(CodeView_Symbols_Test, OutermostChainsOfTwoModules) {
  ASSERT_NE(image_with("NB11", {module_a, module_b}, globals), nullptr);
  Debug_Reader *a = reader(0);
  ASSERT_NE(a, nullptr);
  // The module's own symbols come first in stream order, and the image's globals are linked on
  // after them, which puts G last.
  EXPECT_EQ(chain(a->global_symbols()),
            (std::vector<std::string>{"1:main", "3:local_data", "7:k", "12:T", "17:?m@C@@QAEHXZ",
                                      "12:G"}));
  // Comparing pointers shows that the second call returns the existing nodes, so nodes taken from
  // an earlier call stay in step with later ones.
  EXPECT_EQ(a->global_symbols(), a->global_symbols()) << "built once";
  Debug_Reader *b = reader(1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(chain(b->global_symbols()), (std::vector<std::string>{"12:G", "3:gd"}))
      << "an S_SSEARCH of offset 0 ends the module's read";
}

TEST_F(CodeView_Symbols_Test, ProcedureFieldsBodyBlockAndMembers) {
  ASSERT_NE(image_with("NB11", {module_a, module_b}, globals), nullptr);
  Debug_Reader *a = reader(0);
  ASSERT_NE(a, nullptr);
  Symbol_Node *main = a->global_symbols();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(kind_of(main), symbol_procedure);
  auto *p = as<Procedure_Record>(main);
  EXPECT_EQ(p->segment, 1u);
  EXPECT_EQ(p->offset, 0x10u);
  EXPECT_EQ(p->length, 0x30u);
  EXPECT_EQ(p->prologue_length, 3u);
  EXPECT_EQ(p->body_length, 0x2Bu);
  EXPECT_EQ(p->proc_flags, 4u);
  // A type reference is a pair of table and index. A real type carries the reader's table, while a
  // primitive has a null table and an engine code as its index, as x shows below.
  EXPECT_EQ(p->type.table, a->type_table());
  EXPECT_EQ(p->type.index, 0x1001u);
  EXPECT_EQ(text(p->display_name), "main");
  EXPECT_EQ(text(p->second_name), "main");

  Symbol_Node *body = main->first_child();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->next_sibling(), nullptr) << "the body block is the only child";
  ASSERT_EQ(kind_of(body), symbol_block);
  auto *b = as<Block_Record>(body);
  EXPECT_EQ(text(b->name), "");
  EXPECT_EQ(b->segment, 1u);
  // The body block starts where the prologue ends: 0x10 + 3 = 0x13. Its 0x2B bytes run to 0x3E,
  // two short of the procedure's end at 0x10 + 0x30 = 0x40.
  EXPECT_EQ(b->offset, 0x13u);
  EXPECT_EQ(b->length, 0x2Bu);
  Symbol_Node *members = body->first_child();
  // Parameters and locals hang under the body block, not under the procedure itself. The nested
  // block is one more sibling at the end of this chain, and its own variable is found among its
  // children.
  EXPECT_EQ(chain(members), (std::vector<std::string>{"2:x", "6:r0", "6:r25", "6:e", "0:blk"}));
  ASSERT_NE(members, nullptr);
  auto *x = as<Frame_Variable_Record>(members);
  EXPECT_EQ(x->frame_offset, 8u);
  EXPECT_EQ(x->type.table, nullptr);
  EXPECT_EQ(x->type.index, 0x82u) << "0x0074 is the 32-bit really-int";
  std::vector<std::string> registers;
  // The loop has no null check. It ends because the nested block follows the last register
  // variable, so sample symbols that ended with a register would make kind_of read through a null
  // node.
  for (Symbol_Node *n = members->next_sibling(); kind_of(n) == symbol_register_variable;
       n = n->next_sibling())
    registers.push_back(text(as<Register_Variable_Record>(n)->register_name));
  // A register the reader has no name for gives a null register_name, seen here as "(none)", yet
  // the variable itself is still built.
  EXPECT_EQ(registers, (std::vector<std::string>{"(none)", "(none)", "EAX"}));
  Symbol_Node *block = members;
  while (block->next_sibling() != nullptr)
    block = block->next_sibling();
  auto *blk = as<Block_Record>(block);
  EXPECT_EQ(blk->segment, 1u);
  EXPECT_EQ(blk->offset, 0x18u);
  EXPECT_EQ(blk->length, 8u);
  Symbol_Node *inner = block->first_child();
  EXPECT_EQ(chain(inner), (std::vector<std::string>{"2:inner"}));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(as<Frame_Variable_Record>(inner)->type.index, 0xA2u) << "0x0474: near32 pointer";
}

TEST_F(CodeView_Symbols_Test, StaticDataConstantsAndMethods) {
  ASSERT_NE(image_with("NB11", {module_a, module_b}, globals), nullptr);
  Debug_Reader *a = reader(0);
  ASSERT_NE(a, nullptr);
  // The walk relies on the order checked in OutermostChainsOfTwoModules: main, local_data, k, T,
  // the method, G. Adding a sample symbol before the method shifts each step below.
  Symbol_Node *node = a->global_symbols()->next_sibling();
  auto *data = as<Static_Variable_Record>(node);
  EXPECT_EQ(data->segment, 3u);
  EXPECT_EQ(data->offset, 8u);
  EXPECT_EQ(text(data->display_name), "local_data");
  // The public is "_ld_public", and one leading underscore is dropped. It replaces name and
  // second_name but leaves display_name alone.
  EXPECT_EQ(text(data->name), "ld_public") << "the public's names";
  EXPECT_EQ(text(data->second_name), "ld_public");
  EXPECT_EQ(node->first_child(), nullptr);
  node = node->next_sibling();
  auto *constant = as<Constant_Record>(node);
  EXPECT_EQ(constant->type.index, 0x82u);
  EXPECT_EQ(constant->value, nullptr);
  // Two steps, to pass over the type name T and land on the method.
  node = node->next_sibling()->next_sibling();
  ASSERT_EQ(kind_of(node), symbol_method);
  auto *m = as<Method_Record>(node);
  EXPECT_EQ(m->offset, 0x50u);
  EXPECT_EQ(m->class_type.table, a->type_table());
  EXPECT_EQ(m->class_type.index, 0x1003u);
  EXPECT_EQ(m->function_type.index, 0x1002u);
  EXPECT_EQ(m->prologue_length, 1u);
  EXPECT_EQ(m->body_length, 0xEu);
  EXPECT_EQ(text(m->name), "?m@C@@QAEHXZ") << "named by the public at its address";
  ASSERT_NE(node->first_child(), nullptr);
  // The method's body follows the same rule as main's: 0x50 plus a prologue of 1 gives 0x51.
  EXPECT_EQ(as<Block_Record>(node->first_child())->offset, 0x51u);
  // This check has to come after the chain is built, because it is reading the member-function
  // type that moves the language to 3.
  EXPECT_EQ(a->language(), 3u) << "a member-function type was read";

  Debug_Reader *b = reader(1);
  Symbol_Node *gd = b->global_symbols()->next_sibling();
  auto *g = as<Static_Variable_Record>(gd);
  EXPECT_EQ(g->segment, 1u);
  EXPECT_EQ(g->offset, 0x70u);
  // No public lies at 1:0x70, so the variable falls back on its own name.
  EXPECT_EQ(text(g->name), "gd");
}

TEST_F(CodeView_Symbols_Test, EntriesFromTheOutermostProcedures) {
  ASSERT_NE(image_with("NB11", {module_a, module_b}, globals), nullptr);
  Debug_Reader *a = reader(0);
  ASSERT_NE(a, nullptr);
  CUL_Pointer_List<Entry_Record> &entries = a->entries(module_->sections());
  // The numbers are the procedures' offsets and lengths in decimal: main at 0x10 with 0x30 bytes
  // is 16+48, and the method at 0x50 with 0x10 bytes is 80+16. Data, constants and type names give
  // no entry.
  EXPECT_EQ(names(entries),
            (std::vector<std::string>{"main|main|main@1:16+48",
                                      "?m@C@@QAEHXZ|?m@C@@QAEHXZ|?m@C@@QAEHXZ@1:80+16"}));
  // The list belongs to the reader and comes back by reference, so a second call must neither add
  // to it nor replace it. publics works differently: it appends to a list the caller passes in.
  EXPECT_EQ(&a->entries(module_->sections()), &entries);
  EXPECT_EQ(entries.count(), 2u) << "built once";
}

TEST_F(CodeView_Symbols_Test, VersionEightReadsSymbolsWithoutLinesOrPublics) {
  // The unit is given real line data, so the zero counts below come from the version and not from
  // an absence of lines.
  module_a.lines = cv::src_module({{"a.c", {{1, 0, 0x10, {{0, 1}}}}}});
  ASSERT_NE(image_with("NB08", {module_a, module_b}, globals), nullptr);
  Debug_Reader *a = reader(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(chain(a->global_symbols()).size(), 6u);
  EXPECT_EQ(a->source_files().count(), 0u);
  EXPECT_EQ(a->line_records().count(), 0u);
  EXPECT_EQ(a->primary_source(), nullptr);
  CUL_Pointer_List<Entry_Record> publics;
  EXPECT_EQ(a->publics(publics, module_->sections()), 0u);
  EXPECT_EQ(publics.count(), 0u);
}

class CodeView_Lines_Test : public CodeView_Fixture {
protected:
  static Bytes lines() { return sample_lines(); }
};

TEST_F(CodeView_Lines_Test, PrimaryFirstThenEveryFile) {
  for (const char *signature : {"NB09", "NB11"}) {
    SCOPED_TRACE(signature);
    CV_Unit unit;
    unit.lines = lines();
    ASSERT_NE(image_with(signature, {unit}), nullptr);
    Debug_Reader *r = reader(0);
    ASSERT_NE(r, nullptr);
    const Source_Node *root = r->primary_source();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->file->file_name.str(), "a.c");
    // The path is split after its last backslash, and the directory keeps that backslash, so
    // directory and file name joined give the path back.
    EXPECT_EQ(root->file->directory.str(), "dir\\sub\\");
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->depth, 0u);
    // Kept before the full list is asked for. The check on index 0 then proves that reading the
    // other files does not replace the record already handed out through primary_source.
    const Source_File *primary = root->file;
    CUL_Pointer_List<Source_Node> &nodes = r->source_file_nodes();
    ASSERT_EQ(nodes.count(), 3u);
    EXPECT_EQ(nodes.at(0), root);
    EXPECT_EQ(r->source_files().at(0), primary) << "the primary record is kept";
    // Nodes and files run in parallel, so index i means the same file in both lists. The files
    // after the primary are direct children of it.
    for (uint32_t i = 1; i < 3; ++i) {
      EXPECT_EQ(nodes.at(i)->parent, root);
      EXPECT_EQ(nodes.at(i)->depth, 1u);
      EXPECT_EQ(nodes.at(i)->file, r->source_files().at(i));
    }
    // Records are grouped by file and not sorted by address: a.c's record in section 3 comes
    // before c.c's in section 1. b.c has a file node but adds no line.
    EXPECT_EQ(describe(r->line_records()),
              (std::vector<std::string>{"a.c:10@1:0", "a.c:12@1:8", "a.c:14@1:64", "a.c:20@3:16",
                                        "c.c:30@1:32"}));
  }
}

TEST_F(CodeView_Lines_Test, PrimarySourceAloneReadsOneFile) {
  CV_Unit unit;
  unit.lines = lines();
  ASSERT_NE(image_with("NB09", {unit}), nullptr);
  Debug_Reader *r = reader(0);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->primary_source(), nullptr);
  // Having read the primary alone does not mark the file list as complete. The first request for
  // the list brings in the other two files, and the primary is not counted twice.
  EXPECT_EQ(r->source_files().count(), 3u);
  EXPECT_EQ(r->source_file_nodes().count(), 3u);
}

TEST_F(CodeView_Lines_Test, LineQueriesOfTheBase) {
  CV_Unit unit;
  unit.lines = lines();
  ASSERT_NE(image_with("NB11", {unit}), nullptr);
  Debug_Reader *r = reader(0);
  ASSERT_NE(r, nullptr);
  const Source_Node *root = r->primary_source();
  EXPECT_EQ(r->last_line(root), 20u);
  EXPECT_EQ(r->has_lines(r->source_file_nodes().at(1)), 0u) << "b.c lies outside the unit";
  CUL_Pointer_List<Line_Record> out;
  // Offset 9 has no record of its own. The records of section 1 start at 0, 8, 32 and 64, so the
  // one at 8 covers it.
  r->address_lines(out, {module_->section_by_number(1), 9});
  EXPECT_EQ(describe(out), (std::vector<std::string>{"a.c:12@1:8"}));
}

class CodeView_Publics_Test : public CodeView_Fixture {};

TEST_F(CodeView_Publics_Test, GlobalPublicsOfTheModule) {
  struct Case {
    const char *signature;
    bool wide;
  };
  // The two signatures store publics in different records, with a 32-bit or a 16-bit offset, and
  // the reader must give the same entries for both.
  for (Case c : {Case{"NB11", true}, Case{"NB09", false}}) {
    SCOPED_TRACE(c.signature);
    cv::Records p(false);
    auto add = [&](uint32_t offset, uint16_t segment, const std::string &name) {
      if (c.wide)
        p.add(0x1009, cv::public32(0, offset, segment, name));
      else
        p.add(0x0203, cv::public16(offset, segment, 0, name));
    };
    // Two of these five are expected back, at 1:0x20 and 3:4. The rest drop out by address: offset
    // 0x100 of section 1, segment 0, and section 2.
    add(0x20, 1, "_printf");
    add(0x100, 1, "_outside");
    add(0, 0, "_segment_zero");
    add(4, 3, "plain");
    add(0, 2, "_rdata");
    CV_Globals globals;
    globals.publics = cv::global_table(p);
    CV_Unit unit;
    unit.symbols = cv::Records(true).bytes;
    ASSERT_NE(image_with(c.signature, {unit}, globals), nullptr);
    Debug_Reader *r = reader(0);
    ASSERT_NE(r, nullptr);
    CUL_Pointer_List<Entry_Record> out;
    // The return value is 0 although two entries were appended, so it can't be used as a count;
    // ask the list instead.
    EXPECT_EQ(r->publics(out, module_->sections()), 0u);
    std::vector<std::string> once{"printf|printf|printf@1:32+0", "plain|plain|plain@3:4+0"};
    EXPECT_EQ(names(out), once);
    r->publics(out, module_->sections());
    ASSERT_EQ(out.count(), 4u) << "the same records appended again";
    // Both calls append pointers to the same records, so entries in different lists can be one
    // object, and changing one through a list changes it for the others.
    EXPECT_EQ(out.at(0), out.at(2));
  }
}

TEST_F(CodeView_Publics_Test, OldLayoutPublicsOnly) {
  CV_Unit unit;
  // Names from this layout are cut down further than the newer ones: "_name@8" loses its
  // underscore and the part from the "@", and "?x@@YAXXZ" becomes "x". "_@12" is left empty but
  // still gives an entry. The publics of segment 0 and segment 9 give none.
  unit.publics =
      cv::join({cv::old_public(0x10, 1, 0, "_name@8"), cv::old_public(0x20, 1, 0, "?x@@YAXXZ"),
                cv::old_public(0x30, 0, 0, "_zero"), cv::old_public(0x40, 9, 0, "_far"),
                cv::old_public(0x50, 3, 0, "_@12"), cv::old_public(0x60, 1, 0, "y")});
  ASSERT_NE(image_with("NB00", {unit}), nullptr);
  Debug_Reader *r = reader(0);
  ASSERT_NE(r, nullptr);
  CUL_Pointer_List<Entry_Record> out;
  r->publics(out, module_->sections());
  EXPECT_EQ(names(out), (std::vector<std::string>{"name|name|name@1:16+0", "x|x|x@1:32+0",
                                                  "||@3:80+0", "y|y|y@1:96+0"}));
  // With nothing but publics in the unit, the other queries must answer null, 0 or an empty list
  // instead of failing.
  EXPECT_EQ(r->global_symbols(), nullptr);
  EXPECT_EQ(r->type_at(0x1000), nullptr);
  EXPECT_EQ(r->type_table(), nullptr);
  EXPECT_EQ(r->language(), 0u);
  EXPECT_EQ(r->source_files().count(), 0u);
  EXPECT_EQ(r->line_records().count(), 0u);
}

TEST_F(CodeView_Publics_Test, PrimitiveCodes) {
  struct Case {
    uint32_t index, code;
  };
  // The low byte picks a base code and the next digit a pointer mode. Modes 1 and 4 add 0x20, 2
  // and 5 add 0x40, 3 and 6 add 0x60: 0x0074 gives 0x82 and 0x0474 gives 0xA2, while 0x0603 gives
  // 0x97 + 0x60 = 0xF7. Mode 7 adds nothing, so 0x0774 is 0x82 again. A result of 0 means there is
  // no code for the type.
  for (Case c : {Case{0x0074, 0x82}, {0x0474, 0xA2}, {0x0071, 0x50}, {0x0070, 0x80}, {0x0072, 0x81},
                 {0x0073, 0x85},     {0x0075, 0x86}, {0x0076, 0x9B}, {0x0077, 0x9C}, {0x0010, 0x80},
                 {0x0013, 0x9B},     {0x0014, 0},    {0x0020, 0x84}, {0x0023, 0x9C}, {0x0030, 0x90},
                 {0x0033, 0x97},     {0x0034, 0},    {0x0040, 0x88}, {0x0042, 0x8A}, {0x0043, 0x97},
                 {0x0044, 0x97},     {0x0003, 0x97}, {0x0050, 0x97}, {0x0060, 0x97}, {0x0080, 0},
                 {0x00F0, 0},        {0x0120, 0xA4}, {0x0220, 0xC4}, {0x0320, 0xE4}, {0x0520, 0xC4},
                 {0x0603, 0xF7},     {0x0774, 0x82}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(CodeView_Reader::primitive_code(c.index), c.code);
  }
}

TEST_F(CodeView_Publics_Test, LanguageAndCompanionTypes) {
  Symbol_Types t;
  CV_Globals globals;
  globals.types = t.types.bytes();
  CV_Unit first, second;
  first.symbols = second.symbols = cv::Records(true).bytes;
  second.name = "second";
  ASSERT_NE(image_with("NB11", {first, second}, globals), nullptr);
  Debug_Reader *own = reader(1);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->language(), 2u) << "own types, no class read yet";
  Type_Record_Holder *type = own->type_at(0x1001);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(own->type_at(0x1001), type) << "the same object twice";
  EXPECT_EQ(own->type_at(0x1003), nullptr) << "past the last type";
  EXPECT_EQ(own->type_at(0x74), nullptr) << "a primitive";

  // This reader gets unit 0's symbols and takes its types from unit 1, its companion. It reports
  // language 0, unlike the companion, which has types of its own.
  Reader_Arguments arguments;
  arguments.file = last_file();
  arguments.unit = unit(0);
  arguments.version = unit(0)->version();
  arguments.symbols = unit(0)->symbols_region();
  arguments.companion = unit(1);
  CodeView_Reader borrowed(arguments);
  EXPECT_EQ(borrowed.language(), 0u);
  EXPECT_EQ(borrowed.type_table(), own->type_table());
  EXPECT_EQ(borrowed.type_at(0x1001), type);
  // The borrowed reader asks for 0x1002 before its companion has been asked. The next check then
  // shows that the new object landed in the companion's reader and was not built twice.
  EXPECT_NE(borrowed.type_at(0x1002), nullptr) << "built through the companion's reader";
  EXPECT_EQ(own->type_at(0x1002), borrowed.type_at(0x1002));
}

} // namespace
