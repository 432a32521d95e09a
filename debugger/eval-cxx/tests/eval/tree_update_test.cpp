// New values typed into a monitor window, written into the debuggee's memory or register.
#include "eval/debug_types.h"
#include "eval/entry_points.h"
#include "eval/eval_scope.h"
#include "eval/front_end_embedding.h"
#include "eval/load_steps.h"
#include "eval/tree_nodes.h"
#include "eval_fixture.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::cx {
namespace {

// Lays out one record of nine members in the fake debuggee's memory and checks that text entered
// for a member arrives there as the right bytes, or is refused. SetUp registers the record type
// and zeroes its memory, node() turns a member name into a tree node, update() writes through that
// node, and at() reads the raw bytes back. The last two tests build their own root from the shared
// item instead. In the expected results 46 means written, 47 that the text or its target did not
// work out, and 49 that the representation or the item was refused.
constexpr uint32_t kRecord = 0x7000;

class CxUpdates : public EvalTest {
protected:
  // The front end has to be running and the scope needs its context before a test compiles text.
  // The member() calls must come before the linking loop, which joins the elements in the order
  // they were added.
  void SetUp() override {
    EvalTest::SetUp();
    ASSERT_EQ(feStart(), 1);
    scope.context = context();
    elements.reserve(16); // the list links point into it
    member("bits", bitField(2, 3, false), 0);
    member("ubits", bitField(5, 3, true), 0);
    member("wide", bitField(30, 6, true), 4); // bits 30 to 35 of a 5-byte container
    member("name", charArray(8), 12);
    member("three", charArray(3), 20);
    member("text", primitiveType(codeChar | nearPointerBit), 24);
    member("count", primitiveType(codeLong), 28);
    // The first byte is shared by four fields: "on" is bit 0, "flag" bit 1, "bits" bits 2 to 4 and
    // "ubits" bits 5 to 7. A write to one that disturbs another therefore shows in that byte.
    member("on", bitField(0, 1, false), 0);
    member("flag", bitField(1, 1, true), 0);
    for (size_t i = 0; i + 1 < elements.size(); ++i)
      elements[i].next = &elements[i + 1];
    List_Type l;
    l.form = 3;
    l.first = &elements[0];
    Class_Type c;
    c.name = engine.text("Rec");
    c.byte_size = 32;
    c.item_list = engine.addType(l);
    record = engine.addType(c);
    // The fake engine fails a read of bytes that were never poked, so the whole 32-byte record is
    // filled, with 8 bytes to spare.
    engine.poke(kRecord, std::vector<unsigned char>(40, 0));
  }
  // Nodes are freed while the front end and the scopes still exist, and the base fixture is torn
  // down last. The scope state and the built-in type cache are reset so that nothing carries over
  // into the next test.
  void TearDown() override {
    for (TreeNodeInfo n : nodes)
      DbgFreeTreeNodeInfo(n);
    feShutdown();
    freeScopeChain();
    scopeState() = ScopeState{};
    fe::feBuiltinTypeCacheClear();
    EvalTest::TearDown();
  }
  // Flag value 8 marks the field unsigned; without it the top bit of the field is a sign.
  DbgTypeId bitField(uint8_t offset, uint32_t width, bool isUnsigned) {
    Bit_Field_Type b;
    b.bit_offset = offset;
    b.bit_length = {width, 1};
    b.flags = isUnsigned ? 8 : 0;
    return engine.addType(b);
  }
  DbgTypeId charArray(uint32_t n) {
    Array_Type a;
    a.byte_size = n;
    a.element_type = primitiveType(codeChar);
    return engine.addType(a);
  }
  // Adds to elements and names in step, so that a position in names is also the member's position
  // in the record's list. The name goes through engine.text() because the type record keeps a bare
  // pointer to it.
  void member(const char *name, DbgTypeId type, uint32_t offset) {
    Data_Member_Type m;
    m.member_type = type;
    m.offset = {offset, 1};
    m.second_name = engine.text(name);
    elements.emplace_back();
    elements.back().type = engine.addType(m);
    names.emplace_back(name);
  }
  // The record's member NAME as a node under a root for the located record.
  TreeNodeInfo node(const std::string &name) {
    // The item is filled in again on each call, but the root is built just once per test and
    // shared by the member nodes.
    item.typeId = record;
    item.valueClass = 1;
    item.address = kRecord;
    item.resultCode = 32;
    item.scope = &scope;
    if (root == nullptr) {
      EXPECT_EQ(DbgBuildRootNodeInfo(reinterpret_cast<TypeResultInfo>(&item), &root), 14);
      nodes.push_back(root);
      uint32_t members = 0, bases = 0;
      EXPECT_EQ(DbgQueryClassInfo(reinterpret_cast<TypeResultInfo>(&item), root, &members, &bases,
                                  nullptr, nullptr),
                22);
    }
    for (uint32_t i = 0; i < names.size(); ++i)
      if (names[i] == name) {
        // Members are counted from 1 here, hence i + 1: "bits" is member 1 and "flag" is member 9.
        TreeNodeInfo n = nullptr;
        EXPECT_EQ(DbgQueryClassMemberInfo(reinterpret_cast<TypeResultInfo>(&item), root, i + 1, &n,
                                          nullptr),
                  28);
        nodes.push_back(n);
        return n;
      }
    ADD_FAILURE() << name;
    return nullptr;
  }
  uint16_t update(TreeNodeInfo n, uint16_t rep, const char *text) {
    return DbgUpdateTreeValue(context(), reinterpret_cast<EvalResultInfo>(&item), n, rep, text);
  }
  std::vector<unsigned char> at(uint32_t offset, uint32_t n) {
    return engine.peek(kRecord + offset, n);
  }

  EvalScope scope;
  ValueStackItem item;
  std::vector<Type_List_Element> elements;
  std::vector<std::string> names;
  DbgTypeId record;
  TreeNodeInfo root = nullptr;
  std::vector<TreeNodeInfo> nodes;
};

TEST_F(CxUpdates, BitFieldsWithinTheirRange) {
  const struct {
    const char *member;
    const char *text;
    uint16_t code;
    unsigned char byte; // the container byte after the update
  } cases[] = {
      {"bits", "-3", 46, 0x14},
      {"bits", "3", 46, 0x0c},
      {"bits", "0", 46, 0x00},
      {"bits", "-4", 47, 0x00},
      {"bits", "4", 47, 0x00},
      {"ubits", "7", 46, 0xe0},
      {"ubits", "0", 46, 0x00},
      {"ubits", "8", 47, 0x00},
      {"ubits", "-1", 47, 0x00},
      // One bit: an int's holds 0 and -1, an unsigned one's 0 and 1.
      {"on", "-1", 46, 0x01},
      {"on", "0", 46, 0x00},
      {"on", "1", 47, 0x00},
      {"flag", "1", 46, 0x02},
      {"flag", "-1", 47, 0x00},
  };
  for (const auto &c : cases) {
    // Starting from zero makes a refused value visible as an untouched byte. For an accepted one
    // the byte is the value moved to its field: -3 in three bits is 101, and shifted left by 2
    // that is 0x14.
    engine.poke(kRecord, {0});
    EXPECT_EQ(update(node(c.member), 2, c.text), c.code) << c.member << " = " << c.text;
    EXPECT_EQ(at(0, 1)[0], c.byte) << c.member << " = " << c.text;
  }
  // The neighbouring field keeps its bits.
  engine.poke(kRecord, {0xff});
  // Clearing bits 2 to 4 of 0xff takes away 0x1c and leaves 0xe3.
  EXPECT_EQ(update(node("bits"), 2, "0"), 46);
  EXPECT_EQ(at(0, 1)[0], 0xe3);
}

TEST_F(CxUpdates, FieldCrossingIntoAFifthByte) {
  engine.poke(kRecord + 4, {0x01, 0, 0, 0x00, 0xf0});
  // Six one bits from bit 30 fill the top two bits of the fourth byte (0xc0) and the low four of
  // the fifth, where 0xf0 becomes 0xff. A write of just four bytes would lose the upper part.
  EXPECT_EQ(update(node("wide"), 2, "63"), 46);
  EXPECT_EQ(at(4, 5), (std::vector<unsigned char>{0x01, 0, 0, 0xc0, 0xff}));
  EXPECT_EQ(update(node("wide"), 2, "0"), 46);
  EXPECT_EQ(at(4, 5), (std::vector<unsigned char>{0x01, 0, 0, 0x00, 0xf0}))
      << "the field's bits in the fifth byte are cleared, the others kept";
}

TEST_F(CxUpdates, StringsIntoCharacterArrays) {
  engine.poke(kRecord + 12, std::vector<unsigned char>(8, 'z'));
  // Four bytes are written, the text and its terminator; the rest of the array keeps its old
  // content.
  EXPECT_EQ(update(node("name"), 6, "\"abc\""), 46);
  EXPECT_EQ(at(12, 8), (std::vector<unsigned char>{'a', 'b', 'c', 0, 'z', 'z', 'z', 'z'}));
  EXPECT_EQ(update(node("name"), 11, "\"x\""), 49);
  // The array ends after three bytes, so the 'n' belongs to no part of it and shows a write
  // running past the end.
  engine.poke(kRecord + 20, {'q', 'q', 'q', 'n'});
  EXPECT_EQ(update(node("three"), 6, "\"abc\""), 47) << "four bytes do not fit in three";
  EXPECT_EQ(at(20, 4), (std::vector<unsigned char>{'q', 'q', 'q', 'n'}));
  EXPECT_EQ(update(node("three"), 6, "\"ab\""), 46);
  EXPECT_EQ(at(20, 4), (std::vector<unsigned char>{'a', 'b', 0, 'n'}));
}

TEST_F(CxUpdates, StringThroughAPointer) {
  EXPECT_EQ(update(node("text"), 6, "\"hi\""), 47) << "a null pointer";
  // Little-endian bytes of the address 0x8000, so the string now has somewhere to go.
  engine.poke(kRecord + 24, {0x00, 0x80, 0, 0});
  engine.poke(0x8000, {'.', '.', '.', '.'});
  EXPECT_EQ(update(node("text"), 6, "\"hi\""), 46);
  EXPECT_EQ(engine.peek(0x8000, 4), (std::vector<unsigned char>{'h', 'i', 0, '.'}));
  // Representation 6 writes to what the pointer points at, while 9 replaces the pointer itself.
  EXPECT_EQ(update(node("text"), 9, "0x1234"), 46) << "a new pointer value";
  EXPECT_EQ(at(24, 4), (std::vector<unsigned char>{0x34, 0x12, 0, 0}));
}

TEST_F(CxUpdates, NumbersConvertedToTheMembersType) {
  EXPECT_EQ(update(node("count"), 2, "40 + 2"), 46);
  EXPECT_EQ(at(28, 4), (std::vector<unsigned char>{42, 0, 0, 0}));
  // The fraction is dropped, not rounded: 2.9 is stored as 2.
  EXPECT_EQ(update(node("count"), 2, "2.9"), 46);
  EXPECT_EQ(at(28, 4), (std::vector<unsigned char>{2, 0, 0, 0}));
  EXPECT_EQ(update(node("count"), 2, "nowhere"), 47);
  EXPECT_EQ(update(node("count"), 2, "1 +"), 47);
  EXPECT_EQ(at(28, 4), (std::vector<unsigned char>{2, 0, 0, 0}));
}

TEST_F(CxUpdates, RootArrayShownAsAnAddressCannotBeUpdated) {
  item.typeId = charArray(8);
  item.valueClass = 1;
  item.address = kRecord;
  item.resultCode = 32;
  item.scope = &scope;
  TreeNodeInfo r = nullptr;
  ASSERT_EQ(DbgBuildRootNodeInfo(reinterpret_cast<TypeResultInfo>(&item), &r), 14);
  nodes.push_back(r);
  // Slot 10 counts the engine's context mode queries; the test takes an unchanged count as proof
  // that compilation never began.
  const uint32_t compiled = engine.calls[10];
  EXPECT_EQ(update(r, 9, "1"), 49);
  EXPECT_EQ(engine.calls[10], compiled) << "refused before the text is compiled";
  EXPECT_EQ(update(r, 6, "\"ok\""), 46);
  EXPECT_EQ(at(0, 3), (std::vector<unsigned char>{'o', 'k', 0}));
  // Only the item changes, not the node, so the refusal comes from the item's current value class.
  item.valueClass = 3;
  EXPECT_EQ(update(r, 6, "\"no\""), 49) << "a value that lives nowhere";
}

TEST_F(CxUpdates, RegisterItemIsWrittenThroughTheRegister) {
  engine.addRegister({"ECX", 1, 32, {1, 2, 3, 4}, 0});
  // The fake engine knows a register by the address of its record, so the item must hold the
  // pointer that the lookup returned.
  const void *reg = nullptr;
  ASSERT_EQ(registerFind(context(), "ECX", &reg), 0);
  item.typeId = primitiveType(codeLong);
  item.valueClass = 2;
  item.reg = reg;
  item.resultCode = 32;
  item.scope = &scope;
  TreeNodeInfo r = nullptr;
  ASSERT_EQ(DbgBuildRootNodeInfo(reinterpret_cast<TypeResultInfo>(&item), &r), 14);
  nodes.push_back(r);
  // Slot 9 counts memory writes and slot 4 register writes, which together tell which way the
  // value went.
  const uint32_t memoryWrites = engine.calls[9];
  EXPECT_EQ(update(r, 2, "0x11223344"), 46);
  EXPECT_EQ(engine.findRegister("ECX")->bytes,
            (std::vector<unsigned char>{0x44, 0x33, 0x22, 0x11}));
  EXPECT_GT(engine.calls[4], 0u);
  EXPECT_EQ(engine.calls[9], memoryWrites) << "no memory written";
}

} // namespace
} // namespace orx::cx
