// Register bindings: the IL 132 lists that say which registers hold which
// variables from a place in a statement list on.
#pragma once

#include <cstdint>

struct IlBlock;
struct IlNode;
struct IlSymbol;

// True for the floating register codes (st(0)..st(7)).
bool opt_is_floating_register(uint8_t register_code);

// How many x87 registers, from the bottom of the stack, keep their values
// across the call: a built-in's own count, otherwise the count of the
// callee's register-save record (its call information, else its
// linkage's); none for a callee not known by name.
int opt_call_x87_kept(const IlNode *call);

// Records that `register_code` holds `symbol` at `offset` from `position`
// on: the item joins the binding list of the register's class found in the
// transparent run around the position (its flag cell is set when the
// register is listed already), or a new list follows the position.
// Answers the position statement used.
IlNode *opt_record_register_binding(IlNode *position, IlSymbol *symbol, int32_t offset,
                                    IlBlock *block, uint32_t flag, uint8_t register_code);

// Removes the item of `symbol` at `offset` from `list` (a binding list
// statement of `block`) and releases it; true when the list's register class
// is not the symbol's (nothing removed then).
bool il_unbind_register(IlSymbol *symbol, int32_t offset, IlNode *list, IlBlock *block);

// A register load (IL 130) of `register_code` standing for the variable
// that `like` names (its symbol, offset, type and size), used once.
IlNode *opt_new_register_load(const IlNode *like, uint8_t register_code);

// The flag cell of a binding item.
uint32_t opt_binding_flag(const IlNode *item);
