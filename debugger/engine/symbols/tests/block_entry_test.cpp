// The block of a function at the thread's current line: the walk along the
// function record's chain of block records, over hand-made records and a
// unit whose contexts the test makes.
#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "eval/services_routines.hpp"
#include "program/program_location.hpp"
#include "program/program_thread.hpp"
#include "program/unit_scope.hpp"
#include "readers/debug_records.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using namespace services;

class Block_Context : public Evaluation_Context {
public:
  Block_Context(Scope_Node *scope, Program_Thread *thread) : scope_(scope), thread_(thread) {}
  Scope_Node *scope() override { return scope_; }
  uint32_t evaluate(Program_Thread *) override { return 0; }
  Program_Thread *thread_object() override { return thread_; }
  Evaluation_Context *child_context(Scope_Node *scope) override {
    auto &made = children[scope];
    if (made == nullptr)
      made = std::make_unique<Block_Context>(scope, thread_);
    return made.get();
  }
  std::map<Scope_Node *, std::unique_ptr<Block_Context>> children;

private:
  Scope_Node *scope_;
  Program_Thread *thread_;
};

// A unit whose lines have no code of their own: a location's context is the
// unit's, which the owner makes over the scope the test chooses.
class Scripted_Unit : public Unit_Scope {
public:
  using Unit_Scope::Unit_Scope;
  void line_addresses(Address_List &, const Program_Location &) override {}
};

class Unit_Owner : public Unit_Scope_Owner, public Evaluation_Context_Source {
public:
  const IString &module_name() override { return name_; }
  const Image_Section *find_section(uint32_t) override { return nullptr; }
  void normalise_name(IString &) override {}
  Evaluation_Context_Source *context_source() override { return this; }
  Evaluation_Context *unit_context(Unit_Scope &) override { return context; }
  Evaluation_Context *context_at(Unit_Scope &, const Module_Address &) override { return nullptr; }
  std::unique_ptr<Evaluation_Support> make_support(Unit_Scope &, Unit_Scope_Owner &) override {
    return nullptr;
  }
  Evaluation_Context *context = nullptr;

private:
  IString name_{"m.exe"};
};

// A thread standing at a line of the unit, or nowhere.
class Located_Thread : public Program_Thread {
public:
  explicit Located_Thread(Unit_Scope *unit) : Program_Thread(nullptr, nullptr), unit_(unit) {}
  std::unique_ptr<Program_Location> current_location() override {
    if (line == 0)
      return nullptr;
    return std::make_unique<Program_Location>(unit_, nullptr, line, nullptr);
  }
  uint32_t line = 0;

private:
  Unit_Scope *unit_;
};

class Block_Entry_Test : public ::testing::Test {
protected:
  void SetUp() override {
    owner.context = &unit_context;
    // Blocks starting at lines 3, 7 and 12, chained in that order.
    blocks[0].start = 3;
    blocks[1].start = 7;
    blocks[2].start = 12;
    blocks[0].next = &blocks[1];
    blocks[1].next = &blocks[2];
    function.base = &blocks[0];
  }
  uint16_t block_at(uint32_t line, const void *record, const void *&block, DbgContext &scope) {
    thread.line = line;
    block = nullptr;
    scope = nullptr;
    return get_block_entry(&context, record, &scope, &block);
  }

  Unit_Owner owner;
  Scripted_Unit unit{nullptr, &owner, nullptr};
  Located_Thread thread{&unit};
  Scope_Node module;
  Scope_Node inner;
  Block_Context context{&module, &thread};
  Block_Context unit_context{&inner, &thread};
  Block_Context scopeless{nullptr, &thread};
  Linked_Variable_Record function;
  Chained_Block_Record blocks[3];
};

TEST_F(Block_Entry_Test, LastBlockStartingAtOrBeforeTheLine) {
  const struct {
    uint32_t line;
    int block; // index into blocks, -1 for none
  } rows[] = {{2, -1}, {3, 0}, {6, 0}, {7, 1}, {11, 1}, {12, 2}, {500, 2}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.line);
    const void *block = nullptr;
    DbgContext scope = nullptr;
    const uint16_t code = block_at(row.line, &function, block, scope);
    if (row.block < 0) {
      EXPECT_EQ(code, not_found);
      EXPECT_EQ(block, nullptr) << "nothing written";
      EXPECT_EQ(scope, nullptr);
      continue;
    }
    EXPECT_EQ(code, done);
    EXPECT_EQ(block, &blocks[row.block]);
    // The location's scope, as a context of the caller's.
    ASSERT_EQ(context.children.count(&inner), 1u);
    EXPECT_EQ(scope, context.children[&inner].get());
    EXPECT_EQ(scope->scope(), &inner);
  }
}

TEST_F(Block_Entry_Test, RefusedAndNotFoundCases) {
  Block_Record plain;
  Block_Record not_a_block;
  const void *block = nullptr;
  DbgContext scope = nullptr;
  EXPECT_EQ(block_at(5, &plain, block, scope), cannot_answer) << "not a function record";
  EXPECT_EQ(block_at(5, nullptr, block, scope), cannot_answer);
  thread.line = 5;
  EXPECT_EQ(get_block_entry(nullptr, &function, &scope, &block), cannot_answer);
  EXPECT_EQ(get_block_entry(&context, &function, nullptr, &block), cannot_answer);
  EXPECT_EQ(get_block_entry(&context, &function, &scope, nullptr), cannot_answer);
  EXPECT_EQ(block_at(0, &function, block, scope), not_found) << "the thread stands nowhere";
  Block_Context without_thread{&module, nullptr};
  EXPECT_EQ(get_block_entry(&without_thread, &function, &scope, &block), not_found);
  // A chain that does not begin with a block record has no block.
  function.base = &not_a_block;
  EXPECT_EQ(block_at(50, &function, block, scope), not_found);
  function.base = nullptr;
  EXPECT_EQ(block_at(50, &function, block, scope), not_found);
  // A location without a context or a scope gives no context.
  function.base = &blocks[0];
  for (Evaluation_Context *at : {static_cast<Evaluation_Context *>(nullptr),
                                 static_cast<Evaluation_Context *>(&scopeless)}) {
    owner.context = at;
    EXPECT_EQ(block_at(50, &function, block, scope), not_found);
    EXPECT_EQ(block, nullptr);
  }
  EXPECT_TRUE(context.children.empty());
}

TEST_F(Block_Entry_Test, ChainThatComesBackEndsAtTheRecordItPassed) {
  blocks[2].next = &blocks[0];
  const void *block = nullptr;
  DbgContext scope = nullptr;
  EXPECT_EQ(block_at(500, &function, block, scope), done);
  EXPECT_EQ(block, &blocks[2]);
  blocks[1].next = &blocks[1];
  EXPECT_EQ(block_at(500, &function, block, scope), done);
  EXPECT_EQ(block, &blocks[1]);
}

} // namespace
