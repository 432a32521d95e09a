// Type entry nodes over the records the HLL reader decodes from a pefix
// image: X derives from W, each with a data member.
#include "eval/type_members.hpp"
#include "eval/type_relations.hpp"
#include "hll/hll_reader.hpp"
#include "hll_fixture.hpp"
#include "readers/debug_info.hpp"
#include "type_fixture.hpp"

#include <string>

namespace {

using pefix::Bytes;
namespace hll = pefix::hll;
using hll::Index_Form;

// Packs hand-built HLL type records into an image, lets the unit choose its reader, and checks the
// type nodes, member views and base relations built on the decoded records. reader_of opens the
// image and returns the reader; the test roots W and X as nodes of one Typed_Unit and reads
// everything else from those two nodes. The whole pass runs once for level 4 and once for level 6,
// since the encoding helpers take the level.
class Type_HLL_Test : public HLL_Fixture {
protected:
  HLL_Reader *reader_of(uint16_t level, const std::vector<Bytes> &types) {
    Module_Image *module =
        image_with_items({module_record(level, {{1, 0, 0x80}}), {0x103, 1, hll::join(types)}});
    // A null return stands for an image that did not open or did not give exactly one unit; the
    // caller asserts on it before touching the type table.
    if (module == nullptr || module->debug_units().count() != 1)
      return nullptr;
    return static_cast<HLL_Reader *>(
        static_cast<Debug_Info *>(module->debug_units().at(0))->choose_reader());
  }
};

TEST_F(Type_HLL_Test, ADerivedClassOverDecodedRecords) {
  for (uint16_t level : {4, 6}) {
    SCOPED_TRACE(level);
    auto plain = [&](uint32_t i) { return hll::type_index(level, Index_Form::plain, i); };
    auto fid = [&](uint32_t i) { return hll::type_index(level, Index_Form::fid, i); };
    auto name = [&](const std::string &t) { return hll::name(level, 5, t); };
    auto data = [&](uint8_t access, const std::string &t) {
      return hll::type_record(
          level, 0x46, 0,
          hll::join({Bytes{access}, plain(0x74), hll::number(0x8B, 0), name(t), name(t)}));
    };
    // A record's place in this vector is its type index, counted from 512: W is 512, its field
    // list 513, w 514, X 515, X's list 516, the base record 517 and x 518. Inserting or moving a
    // record shifts each index written by hand here and in the root calls below.
    std::vector<Bytes> types{
        hll::type_record(level, 0x40, 0,
                         hll::join({u32_bytes(4), u16_bytes(1), plain(513), name("W")})),
        hll::type_record(level, 0x7F, 1, fid(514)),
        data(2, "w"),
        hll::type_record(level, 0x40, 0,
                         hll::join({u32_bytes(8), u16_bytes(2), plain(516), name("X")})),
        hll::type_record(level, 0x7F, 1, hll::join({fid(517), fid(518)})),
        hll::type_record(level, 0x41, 0, hll::join({Bytes{1}, plain(512), hll::number(0x8B, 0)})),
        data(0, "x"),
    };
    HLL_Reader *reader = reader_of(level, types);
    ASSERT_NE(reader, nullptr);
    Typed_Unit unit;
    // W and X are rooted in the same unit, so the base record's reference to 512 can resolve to
    // this very node, which is checked further down.
    Type_Entry_Node *w = unit.root({reader->type_table(), 512});
    Type_Entry_Node *x = unit.root({reader->type_table(), 515});
    EXPECT_EQ(w->name().str(), "W");
    EXPECT_EQ(x->name().str(), "X");
    std::vector<std::string> children;
    for (Type_Entry_Node *child : x->children())
      children.push_back(child->name().str() + ":" + child->type_name().str());
    EXPECT_EQ(children, (std::vector<std::string>{"W:W", "x:"}));
    // w sits at position 2, behind both direct children of X, so a base's own members come after
    // the whole first level.
    ASSERT_EQ(x->descendants().size(), 3u);
    EXPECT_EQ(x->descendants()[2]->name().str(), "w");

    Type_Members &members = x->symbol();
    ASSERT_EQ(members.base_classes().size(), 1u);
    EXPECT_EQ(members.base_classes()[0]->name.str(), "W");
    EXPECT_EQ(members.base_classes()[0]->access, 1);
    EXPECT_EQ(members.base_classes()[0]->type_entry_node(), w);
    ASSERT_EQ(members.data_members().size(), 1u);
    EXPECT_EQ(members.data_members()[0]->name.str(), "x");
    EXPECT_EQ(members.data_members()[0]->access, 0);
    ASSERT_EQ(members.inherited_data_members().size(), 1u);
    EXPECT_EQ(members.inherited_data_members()[0]->name.str(), "w");
    EXPECT_EQ(x->type_object().bases(), std::vector<Type_Entry_Node *>{w});
    EXPECT_EQ(w->type_object().derived(), std::vector<Type_Entry_Node *>{x});
    EXPECT_TRUE(w->listed_in(*x));
  }
}

} // namespace
