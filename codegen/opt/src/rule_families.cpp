// The rule families of the Walk. Each family's install function fills its
// entries of walk_handler_table and its hooks; add a family's call here.
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "opt/walk.h"

namespace {

// Procedure entry: the procedure whose linkage the register choices consult.
IlNode *walk_entry_rule(IlNode *node) {
  walk_state.entry_symbol = node->symbol;
  return node;
}

} // namespace

void walk_install_rules() {
  for (WalkRule &rule : walk_handler_table)
    rule = nullptr;
  opt_rule_hooks = RuleHooks{};
  walk_handler_table[40] = walk_entry_rule;
  walk_install_float_rules();
  walk_install_unary_rules();
  walk_install_const_operand_rules();
  walk_install_address_rules();
  walk_install_branch_rules();
  walk_install_store_rules();
}
