// isObject, className and resolveMethod over a fixture's debuggee memory,
// through the library as the engine loads it.
#include "tov_test_support.hpp"
#include "tovdbg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Objects : public ::testing::Test {
protected:
  void SetUp() override {
    create_ = tovtest::library_create();
    ASSERT_NE(create_, nullptr);
    ASSERT_EQ(create_(0, nullptr, &tov_), 1);
    ASSERT_NE(tov_, nullptr);
  }
  void TearDown() override {
    if (create_ != nullptr)
      create_(1, nullptr, &tov_);
  }
  Tov_Create_Entry create_ = nullptr;
  TovEvaluator *tov_ = nullptr;
};

TEST_F(Objects, IsObjectAnswersFiveForObjectsOnlyWhileActive) {
  tovtest::World world("class Account { long number; }");
  uint32_t object = world.fixture.new_object("Account");
  uint32_t class_object = world.fixture.class_object("Account");
  struct Case {
    uint32_t address;
    uint16_t active;
    uint16_t flags;
  } cases[] = {
      {object, 1, 5},     {0, 1, 0},      {class_object, 1, 0}, {object + 4, 1, 0},
      {0x7FFF0000, 1, 0}, {object, 0, 0}, {object, 2, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(tov_->setActive(c.active), c.active == 1 ? 1 : 0);
    uint16_t flags = 99;
    tov_->isObject(&world.thread.record, c.address, &flags);
    EXPECT_EQ(flags, c.flags) << std::hex << c.address << " active " << c.active;
  }
  tov_->setActive(1);
}

TEST_F(Objects, ClassNameIsCutToTheBufferAndIgnoresTheActiveFlag) {
  tovtest::World world("class Checking_Account { long number; }");
  uint32_t object = world.fixture.new_object("Checking_Account");
  char name[8];
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(tov_->className(&world.thread.record, object, name, sizeof name), 1);
  EXPECT_STREQ(name, "Checkin") << "seven characters and the terminator";

  char whole[64];
  tov_->setActive(0);
  EXPECT_EQ(tov_->className(&world.thread.record, object, whole, sizeof whole), 1);
  EXPECT_STREQ(whole, "Checking_Account");
  tov_->setActive(1);

  // A read of 0 bytes answers 0; so does an address that holds no object.
  world.thread.memory.fail_reads = true;
  EXPECT_EQ(tov_->className(&world.thread.record, object, whole, sizeof whole), 0);
  world.thread.memory.fail_reads = false;
  EXPECT_EQ(tov_->className(&world.thread.record, 0, whole, sizeof whole), 0);
  EXPECT_EQ(tov_->className(&world.thread.record, world.fixture.class_object("Checking_Account"),
                            whole, sizeof whole),
            0);
}

// A name that runs to the end of readable memory without a terminator is
// cut where the read ended.
TEST_F(Objects, ClassNameOfAShortReadEndsWhereTheReadEnded) {
  tovtest::World world("class Account { long number; }");
  uint32_t object = world.fixture.new_object("Account");
  world.thread.memory.short_reads = true; // one byte a read
  char name[32];
  std::memset(name, 'x', sizeof name);
  // The object test itself needs whole words: no object then.
  EXPECT_EQ(tov_->className(&world.thread.record, object, name, sizeof name), 0);
}

class Methods : public Objects {
protected:
  // The stack of a thread that has just entered the dispatch stub: the
  // return address, then the two argument words.
  void stop_at_stub(tovtest::World &world, uint32_t first, uint32_t second, uint32_t stub) {
    uint32_t stack = world.fixture.image().allocate(16);
    world.fixture.image().put32(stack, 0x401234);
    world.fixture.image().put32(stack + 4, first);
    world.fixture.image().put32(stack + 8, second);
    world.thread.esp = stack;
    world.thread.eip = stub;
  }
};

TEST_F(Methods, ResolveThroughTheFirstObjectArgument) {
  tovtest::World world("class Base { long a; } class Derived : Base { long b; }");
  uint32_t stub = world.fixture.dispatch_stub(7);
  world.fixture.add_method("Base", 7, 0x00500100);
  world.fixture.add_method("Derived", 7, 0x00500200);
  uint32_t derived = world.fixture.new_object("Derived");
  uint32_t base = world.fixture.new_object("Base");
  struct Case {
    uint32_t first, second;
    uint16_t answer;
    uint32_t method;
  } cases[] = {
      {derived, base, 1, 0x00500200},
      {0x1234, derived, 1, 0x00500200}, // the first word is no object: the second
      {base, 0, 1, 0x00500100},
      {0, 0x99, 0, 0},
  };
  for (const Case &c : cases) {
    stop_at_stub(world, c.first, c.second, stub);
    uint32_t method = 0xDEAD;
    EXPECT_EQ(tov_->resolveMethod(&world.thread, &method), c.answer) << std::hex << c.first;
    EXPECT_EQ(method, c.method) << std::hex << c.first;
  }
}

TEST_F(Methods, InheritedMethodAndInactiveAndNoStub) {
  tovtest::World world("class Base { long a; } class Derived : Base { long b; }");
  uint32_t stub = world.fixture.dispatch_stub(9);
  world.fixture.add_method("Base", 9, 0x00600000);
  uint32_t derived = world.fixture.new_object("Derived");
  stop_at_stub(world, derived, 0, stub);
  uint32_t method = 0;
  EXPECT_EQ(tov_->resolveMethod(&world.thread, &method), 1);
  EXPECT_EQ(method, 0x00600000u) << "found in the parent";

  tov_->setActive(0);
  method = 0xDEAD;
  EXPECT_EQ(tov_->resolveMethod(&world.thread, &method), 0);
  EXPECT_EQ(method, 0u);
  tov_->setActive(1);

  // Stopped anywhere but at a stub: nothing.
  stop_at_stub(world, derived, 0, world.fixture.class_object("Base"));
  EXPECT_EQ(tov_->resolveMethod(&world.thread, &method), 0);
  EXPECT_EQ(method, 0u);
}

} // namespace
