// Procedures of IL for the optimizer tests: symbols, leaves and blocks.
#pragma once

#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "opt/walk.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>

namespace opttest {

// Gives multiway branch W its case list: (low, high, target), in order.
inline void attach_cases(IlNode *w, std::initializer_list<std::tuple<int, int, IlSymbol *>> cases) {
  // The tail pointer starts at the node's own attach field and then moves to each record's link,
  // so the first case needs no special handling and the chain keeps the order given.
  CaseRecord **tail = reinterpret_cast<CaseRecord **>(&w->attach);
  for (const auto &[low, high, target] : cases) {
    auto *r = static_cast<CaseRecord *>(pool_class_alloc(pool_size_class(sizeof(CaseRecord))));
    *r = CaseRecord{};
    r->words[0] = low;
    r->words[1] = high;
    r->label = target;
    *tail = r;
    tail = &r->link;
  }
  w->attach_kind = ATTACH_CASE_LIST;
}

// Each test starts from reset global state with the optimizer at level 2. Builders return IL
// nodes; block() links them into the chain at first_, and entry() sets proc_.
class OptFixture : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    walk_reset();
    backend_options.opt_level = 2;
    opt_state.level = 2;
    opt_pass_number = 1;
    walk_install_rules();
  }
  void TearDown() override {
    walk_reset();
    // The rule table is global, so a rule left here would still apply in the next test of the same
    // process.
    for (WalkRule &rule : walk_handler_table)
      rule = nullptr;
    opt_pass_number = 0;
    backend_options = BackendOptions{};
    cgtest::reset_all();
  }

  IlSymbol *sym(const char *name, uint8_t type = 5, int32_t size = 4) {
    return sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 2, 0, size,
                                    type);
  }
  // A 4-byte signed automatic variable of no procedure, named for the printer.
  IlSymbol *var(const char *name) {
    IlSymbol *s = sym_create(nullptr, 0, 5, 4, 5);
    s->name = name;
    s->name_length = static_cast<uint16_t>(std::strlen(name));
    return s;
  }
  IlNode *load(const char *name, uint8_t type = 5, int32_t size = 4) {
    return cgtest::il_node(30, type, size, {}, sym(name, type, size));
  }
  IlNode *k(int64_t value, uint8_t type = 5, int32_t size = 4) {
    // The value is split into two 32-bit words: 0x100000002 gives value1 = 2 and value2 = 1, and
    // -1 gives -1 in both.
    IlNode *c = il_new_node(27, 2);
    c->data_type = type;
    c->size = size;
    c->value1 = static_cast<int32_t>(value);
    c->value2 = static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
    return c;
  }
  // A null second operand selects the one-operand form, so the node never carries a null operand.
  IlNode *op(uint8_t opcode, IlNode *a, IlNode *b = nullptr, uint8_t type = 5, int32_t size = 4) {
    return b ? cgtest::il_node(opcode, type, size, {a, b})
             : cgtest::il_node(opcode, type, size, {a});
  }
  // The symbol and the store both take their type and size from the value. The counts are 1
  // because a statement has no parent node to count it.
  IlNode *store(const char *name, IlNode *value) {
    IlNode *s = cgtest::il_node(12, value->data_type, value->size, {value},
                                sym(name, value->data_type, value->size));
    s->use_count = s->ref_count = 1;
    return s;
  }
  // Only the root's counts are set; those of its operands stay as they were, which matters when
  // two statements share a node.
  IlNode *stmt(IlNode *node) {
    node->use_count = node->ref_count = 1;
    return node;
  }
  // A block holding the statements; appended to the procedure's chain.
  IlBlock *block(std::initializer_list<IlNode *> statements) {
    IlBlock *b = il_new_block();
    for (IlNode *s : statements)
      il_append_stmt(&b->first, s);
    // The first block's prev holds the last block, so appending needs no walk. After A and B,
    // A.prev is B and B.prev is A; a lone block points to itself.
    if (first_ == nullptr) {
      first_ = b;
      b->prev = b;
    } else {
      IlBlock *last = first_->prev;
      last->next = b;
      b->prev = last;
      first_->prev = b;
    }
    return b;
  }
  // The procedure's entry statement.
  IlNode *entry(const char *name = "proc", uint8_t linkage = 0) {
    proc_ = cgtest::declare_procedure(name, linkage);
    IlNode *e = cgtest::il_node(40, 16, 0, {}, proc_);
    e->use_count = e->ref_count = 1;
    return e;
  }
  // Gives back the procedure's blocks and their statements.
  void release_procedure() {
    // TearDown here does not call this; a derived fixture that wants the blocks released does so
    // itself. Clearing first_ lets block() start a new chain.
    il_release_blocks(first_);
    first_ = nullptr;
  }
  std::string print(IlBlock *first) const {
    std::string out;
    for (IlBlock *b = first; b != nullptr; b = b->next)
      out += cgtest::il_print_list(b->first) + "--\n";
    return out;
  }

  cgtest::RecordingServices fake;
  IlBlock *first_ = nullptr;
  IlSymbol *proc_ = nullptr;
};

} // namespace opttest
