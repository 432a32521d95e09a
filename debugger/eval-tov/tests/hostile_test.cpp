// Damaged debuggee images and type graphs that loop: every operation ends,
// without a crash or a sanitizer report.
#include "fake_types.hpp"
#include "tov_test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

namespace {

// D reaches A twice, through B and directly, so its ancestor data holds more than a single chain.
constexpr const char *family = "class A { long a; }\n"
                               "class B : A { short b; double c; } protected 4\n"
                               "class D : B, A { long x; double y; }\n";

class Hostile : public ::testing::Test {
protected:
  void SetUp() override {
    create_ = tovtest::library_create();
    ASSERT_NE(create_, nullptr);
    ASSERT_EQ(create_(0, nullptr, &tov_), 1);
  }
  void TearDown() override {
    tov_->releaseTypes();
    create_(1, nullptr, &tov_);
  }
  // Every operation once over the object with the static type.
  void exercise(tovtest::World &world, uint32_t object, DbgTypeId type, TovTypeScope &scope) {
    // Most answers are ignored, since damaged input may rightly give either one. What counts is
    // that each call returns and that the few checked outputs stay within their range.
    Tov_Status status;
    // buildTypeTree may replace the reference it is given, so it gets a copy and the locate calls
    // below still use the caller's type.
    DbgTypeId asked = type;
    tov_->buildTypeTree(&world.thread.record, object, &scope, &asked, &status);
    EXPECT_EQ(status.bits & ~0x3F, 0) << "only the result flags";
    uint16_t flags = 0;
    tov_->isObject(&world.thread.record, object, &flags);
    EXPECT_TRUE(flags == 0 || flags == 5);
    char name[64];
    // With no zero byte in the buffer beforehand, strnlen finds a terminator only if className
    // wrote one.
    std::memset(name, 'x', sizeof name);
    if (tov_->className(&world.thread.record, object, name, sizeof name) == 1) {
      EXPECT_LT(strnlen(name, sizeof name), sizeof name) << "the name ends in the buffer";
    }
    uint32_t offset = 0;
    tov_->locateInObject(&world.thread.record, object, &scope, type, &offset);
    tov_->locateWithValues(&scope, type, &offset);
    tov_->locate(&scope, type, type, &offset);
    // Three words as on entry to a dispatch stub: return address, first argument at +4, second at
    // +8. The object is the first argument.
    uint32_t stack = world.fixture.image().allocate(12);
    world.fixture.image().put32(stack + 4, object);
    world.thread.esp = stack;
    world.thread.eip = stub_;
    uint32_t method = 0;
    tov_->resolveMethod(&world.thread, &method);
  }

  Tov_Create_Entry create_ = nullptr;
  TovEvaluator *tov_ = nullptr;
  // Stays 0 in a test that makes no stub, so resolveMethod then runs with eip 0.
  uint32_t stub_ = 0;
};

// Each case damages one thing of D's class object or its sequences.
TEST_F(Hostile, DamagedClassObjectsEnd) {
  // The loop below counts through these values, so a new kind must go between huge_parents and
  // dangling and needs a case in the switch.
  enum Damage {
    huge_parents,
    huge_offsets,
    self_parent,
    self_offsets,
    unterminated_name,
    cycle_of_classes,
    huge_methods,
    dangling
  };
  for (int damage = huge_parents; damage <= dangling; ++damage) {
    // A new world for each kind keeps one damage from adding to the next.
    tovtest::World world(family);
    // Even kinds run with 3 and odd ones with 2, the value for which class trees are built as
    // structures.
    tovtest::Fake_Scope scope(damage % 2 == 0 ? 3 : 2);
    fakes::Fake_Type_Table debug;
    tovfix::Memory_Image &image = world.fixture.image();
    uint32_t d = world.fixture.class_object("D");
    uint32_t b = world.fixture.class_object("B");
    stub_ = world.fixture.dispatch_stub(3);
    world.fixture.add_method("D", 3, 0x500000);
    // A class object holds its name at +4 and these two sequences at +8 and +12. A sequence has
    // its length at +4 and the address of its entries at +8.
    uint32_t parents = image.word(d + 8);
    uint32_t offsets = image.word(d + 12);
    switch (damage) {
    case huge_parents:
      // Only the length changes; the entries behind it stay as few as before.
      image.put32(parents + 4, 0xFFFFFFF0);
      break;
    case huge_offsets:
      // At 8 bytes an entry, this length wraps in 32 bits: 0x7FFFFFFF * 8 leaves 0xFFFFFFF8.
      image.put32(offsets + 4, 0x7FFFFFFF);
      break;
    case self_parent:
      image.put32(image.word(parents + 8), d);
      break;
    case self_offsets: // every entry names D itself
      for (uint32_t i = 0; i < image.word(offsets + 4); ++i)
        image.put32(image.word(offsets + 8) + 8 * i, d);
      break;
    case unterminated_name: {
      // 300 bytes without a terminator, well beyond the 64-byte buffer in exercise().
      uint32_t name = image.allocate(300, 1);
      std::string text(300, 'Z');
      image.put_bytes(name, text.data(), 300);
      image.put32(d + 4, name);
      image.put32(b + 4, image.end() - 10); // runs off the image
      break;
    }
    case cycle_of_classes: { // B's ancestors list D, D's list B
      uint32_t b_offsets = image.word(b + 12);
      // An offsets entry is 8 bytes with the class in its first word, so this replaces the class
      // of B's first entry; the next line does the same to B's first parent.
      image.put32(image.word(b_offsets + 8), d);
      image.put32(image.word(image.word(b + 8) + 8), d);
      break;
    }
    case huge_methods:
      // The word at +28 is an address; the damage goes to the first word it points at, not to the
      // class object.
      image.put32(image.word(d + 28), 0xFFFFFFFF);
      break;
    case dangling:
      // One address near the top, one near the bottom and a null name. Adding 16 to 0xFFFFFFF0
      // already wraps to 0.
      image.put32(d + 8, 0xFFFFFFF0);
      image.put32(d + 12, 0x10);
      image.put32(d + 4, 0);
      break;
    }
    uint32_t object = world.fixture.new_object("D");
    DbgTypeId declared = debug.class_type("D", 16, {debug.member("x", tov::primitive(130), 0, 1)});
    DbgTypeId named_b = debug.class_type("B", 16, {}, 4);
    // Under this type the object's address is taken for that of a pointer, so its first word is
    // followed as if it were one.
    DbgTypeId pointer = debug.pointer(declared);
    for (const DbgTypeId &type : {declared, named_b, pointer})
      exercise(world, object, type, scope);
  }
}

// Type graphs whose references come back to where they started.
TEST_F(Hostile, TypeGraphCyclesEnd) {
  tovtest::World world(family);
  tovtest::Fake_Scope scope;
  uint32_t object = world.fixture.new_object("D");
  // A cell holding the object's address gives pointer and reference types something valid to
  // follow.
  uint32_t cell = world.fixture.image().allocate(4);
  world.fixture.image().put32(cell, object);
  fakes::Fake_Type_Table debug;
  DbgTypeId d = debug.class_type("D", 16, {}, 4);

  // Each points at the next; the last is patched to point at the first.
  std::vector<DbgTypeId> loops;
  DbgTypeId user = debug.user(d, "loop");
  // A record can only refer to one already added, so each loop is first built on d and then closed
  // by patching through at().
  debug.at<User_Type>(user)->target_type = user;
  loops.push_back(user);
  DbgTypeId def = debug.classdef(d);
  DbgTypeId def_user = debug.user(def, "back");
  debug.at<Nested_Type>(def)->member_type = def_user;
  loops.push_back(def);
  DbgTypeId p1 = debug.pointer(d);
  DbgTypeId p2 = debug.pointer(p1);
  // Two pointers that name each other: p1 -> p2 -> p1, with no class at the end.
  debug.at<Pointer_Type>(p1)->target_type = p2;
  loops.push_back(p1);
  DbgTypeId array = debug.array(d, 32);
  debug.at<Array_Type>(array)->element_type = array;
  loops.push_back(array);
  DbgTypeId outer = debug.array(d, 32);
  DbgTypeId through = debug.user(outer, "again");
  debug.at<Array_Type>(outer)->element_type = through;
  loops.push_back(outer);
  DbgTypeId reference = debug.reference(d);
  DbgTypeId pointer_user = debug.user(reference, "r");
  // Three kinds in one loop: reference -> pointer -> user type -> reference.
  debug.at<Single_Ref_Type>(reference)->target_type = debug.pointer(pointer_user);
  loops.push_back(reference);
  // A class whose member's type is the class itself, by pointer.
  DbgTypeId self_member = debug.member("next", d, 0, 1);
  DbgTypeId holder = debug.class_type("D", 16, {self_member}, 4);
  // The loop runs through the member list: class -> list -> member -> user type -> class.
  debug.at<Data_Member_Type>(self_member)->member_type = debug.user(holder, "self");
  loops.push_back(holder);

  for (const DbgTypeId &type : loops)
    for (uint32_t address : {object, cell})
      exercise(world, address, type, scope);
}

// Seeded damage anywhere in the class objects, sequences and names.
TEST_F(Hostile, RandomWordsInTheImageEnd) {
  // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
  std::mt19937 random(20261219);
  for (int round = 0; round < 300; ++round) {
    tovtest::World world(family);
    tovtest::Fake_Scope scope(round % 3 == 0 ? 2 : 3);
    fakes::Fake_Type_Table debug;
    tovfix::Memory_Image &image = world.fixture.image();
    stub_ = world.fixture.dispatch_stub(1);
    world.fixture.add_method("B", 1, 0x501000);
    uint32_t object = world.fixture.new_object("D");
    uint32_t words = (image.end() - image.base()) / 4;
    // Hits may fall on the same word, in which case the last one stays.
    for (int hit = 0; hit < 3; ++hit) {
      uint32_t at = image.base() + 4 * (random() % words);
      // All six values are computed whichever is picked, so a hit always draws four random
      // numbers: the place, two choices and the index. Adding or reordering a draw changes all
      // later damage.
      uint32_t choices[] = {0,
                            0xFFFFFFFF,
                            0x7FFFFFFF,
                            image.base() + 4 * uint32_t(random() % words),
                            world.fixture.class_object("D"),
                            uint32_t(random())};
      image.put32(at, choices[random() % 6]);
    }
    DbgTypeId declared = debug.class_type("D", 16, {debug.member("y", tov::primitive(137), 8, 1)});
    exercise(world, object, declared, scope);
    exercise(world, object, debug.pointer(declared), scope);
  }
}

} // namespace
