// Fixture and tree printer for the expression rule family tests.
#pragma once

#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "opt/const_pool.h"
#include "opt/expr_rules.h"
#include "opt/float_fold.h"
#include "opt/walk.h"
#include "symbols/pool.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"
#include "wcode/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace exprtest {

// Prints a tree with what the rules change: constants with their 64-bit value,
// add-immediates and displacements, conversion types and sizes, pooled
// floating constants by value ("f8:0.25").
inline std::string show(const IlNode *n) {
  if (n == nullptr)
    return "null";
  std::string s(wcp::opcode_name(n->opcode));
  switch (n->opcode) {
  case 27: {
    int64_t v = opt_const_value(n);
    s += "#" + std::to_string(v);
    break;
  }
  case 5:
  case 24:
    s += "#" + std::to_string(n->value1);
    break;
  case 65:
    s += std::to_string(n->data_type) + "." + std::to_string(n->size);
    if (n->flags & NODE_KEPT_WIDE)
      s += "w";
    break;
  default:
    break;
  }
  if (n->symbol != nullptr) {
    long double v;
    if (il_float_ref_value(n, &v)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "f%d:%.21Lg", n->size, v);
      s = buf;
    } else if (n->symbol->name_length != 0) {
      s += "[" + std::string(n->symbol->name, n->symbol->name_length) + "]";
    } else {
      s += "[#" + std::to_string(n->symbol->number) + "]";
    }
  }
  if ((n->opcode == 6 || n->opcode == 26 || n->opcode == 29 || n->opcode == 30 ||
       n->opcode == 12) &&
      n->value2 != 0)
    s += "+" + std::to_string(n->value2);
  if (n->operand_count > 0) {
    s += "(";
    for (int i = 0; i < n->operand_count; ++i) {
      if (i)
        s += ",";
      s += show(n->operands[i]);
    }
    s += ")";
  }
  return s;
}

class ExprRules : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    static_reset();
    const_pool_reset();
    il_float_zero = nullptr;
    opt_pass_number = 7;
    opt_state = OptState{};
    opt_state.level = 2;
    walk_state = WalkState{};
    walk_install_rules();
    walk_install_integer_rules();
    walk_install_float_rules();
    walk_install_unary_rules();
    walk_install_const_operand_rules();
    walk_install_address_rules();
    backend_options.opt_level = 2;
  }
  void TearDown() override {
    walk_state = WalkState{};
    opt_state = OptState{};
    opt_pass_number = 0;
    const_pool_reset();
    static_reset();
    il_float_zero = nullptr;
    cgtest::reset_all();
  }
  IlSymbol *sym(const char *name, uint8_t type = 5, int32_t size = 4) {
    return sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 2, 0, size,
                                    type);
  }
  // A load of the variable `name`, counts 1.
  IlNode *var(const char *name, uint8_t type = 5, int32_t size = 4) {
    IlNode *n = opt_new_node(30, type, size, nullptr);
    n->symbol = sym(name, type, size);
    return n;
  }
  IlNode *cst(int64_t value, uint8_t type = 5, int32_t size = 4) {
    return opt_new_const(type, size, value);
  }
  IlNode *fconst(long double value, int32_t size) { return opt_new_float_ref(value, size); }
  // A node whose operands pass in their use.
  IlNode *node(uint8_t opcode, uint8_t type, int32_t size, IlNode *a, IlNode *b = nullptr) {
    IlNode *n = opt_new_node(opcode, type, size, a, b);
    for (IlNode *op : {a, b})
      if (op != nullptr) {
        --op->use_count;
        --op->ref_count;
      }
    return n;
  }
  // Runs `rule` as walk_tree does on an operand: again while the IL code or
  // height changes, each time through the rule of the returned node's code.
  IlNode *simplify(IlNode *n) {
    for (int guard = 0; guard < 32; ++guard) {
      WalkRule rule = walk_handler_table[n->opcode];
      if (rule == nullptr)
        return n;
      uint8_t code = n->opcode;
      int16_t height = n->height;
      n = rule(n);
      if (n->opcode == code && n->height == height)
        return n;
    }
    return n;
  }
  cgtest::RecordingServices fake;
};

} // namespace exprtest
