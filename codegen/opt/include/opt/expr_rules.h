// Expression rule families beside the binary integer rules: floating-point
// rules and folding, unary and conversion rules, constant-operand rules and
// address arithmetic. Each family installs its rules and hooks (opt/walk.h).
#pragma once

#include <cstdint>

struct IlNode;

void walk_install_float_rules();
void walk_install_unary_rules();
void walk_install_const_operand_rules();
void walk_install_address_rules();

// Floating-point rules and folding.
using FpReleaseHook = void (*)(IlNode *operand);
extern FpReleaseHook fp_release_hook;
IlNode *opt_fold_float_unary(IlNode *node);
IlNode *opt_fold_float_binary(IlNode *node);
IlNode *opt_fold_float_unary_hooked(IlNode *node, FpReleaseHook hook);
IlNode *opt_fold_float_binary_hooked(IlNode *node, FpReleaseHook hook);
// Looks through conversions that only widen a floating value or that keep a
// pooled constant wide.
IlNode *il_strip_conversions(IlNode *node);
const IlNode *il_strip_conversions(const IlNode *node);
// A load (through such conversions) of an item of the floating-constant pool.
bool il_is_float_var_ref(const IlNode *node);
// The value of such a reference, widened exactly; false when it is none.
bool il_float_ref_value(const IlNode *node, long double *value);
// Whether the referenced constant, at the node's size, repeats one 32-bit word.
bool il_float_const_repeats_word(const IlNode *node);
// A load of the pooled constant `value` at `size` bytes, counts 1.
IlNode *opt_new_float_ref(long double value, int32_t size);

// Constant-operand rules.
IlNode *il_take_second_operand(IlNode *node);
IlNode *il_become_constant(IlNode *node);
IlNode *opt_combine_constants(IlNode *node);

// Address arithmetic.
IlNode *opt_simplify_add_immediate(IlNode *node);
IlNode *opt_simplify_address_add(IlNode *node);
IlNode *opt_simplify_scaled_index(IlNode *node);
IlNode *opt_fold_load_address(IlNode *load);
IlNode *opt_fold_store_address(IlNode *store);

// Node-kind flags the families share.
enum : uint32_t {
  NODE_KEPT_WIDE = 0x00008000,         // conversion of a constant pooled wider
  NODE_DIVISION_REPORTED = 0x80000000, // division by zero warned about
};
