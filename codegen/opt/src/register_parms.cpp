// Parameters that arrive in registers: at each entry, which parameter comes
// in which register, the bindings that say so, and the stores that put a
// value into its home where the parameter must live in memory.
#include "opt/register_parms.h"

#include "driver/messages.h"
#include "il/il.h"
#include "opt/driver.h"
#include "opt/lists.h"
#include "opt/register_bindings.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "select/linkage.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <vector>

RegParmTable regparm_table;

namespace {

constexpr uint32_t WC_NO_REGISTER_ENTRY = 0x20; // entry flags: left alone unless 0x08
constexpr uint32_t WC_REGISTER_ENTRY = 0x08;
constexpr uint32_t WC_VOLATILE = 0x08000000;
constexpr uint32_t NODE_HALF_MARK = 0x10000000;
constexpr int kInternalError = 20;
constexpr uint16_t kIntegerMask[6] = {0x0001, 0x0008, 0x0004, 0, 0, 0};

int list_length(const uint8_t *codes, int room) {
  int n = 0;
  while (n < room && codes[n] != 0)
    ++n;
  return n;
}

enum class Kind { Integer, Floating, Memory };

Kind kind_of(uint8_t data_type) {
  switch (data_type) {
  case 1:
  case 2:
  case 4:
  case 5:
  case 6:
  case 14:
  case 16:
  case 17:
  case 18:
  case 21:
  case 22:
    return Kind::Integer;
  case 11:
    return Kind::Floating;
  case 3:
  case 9:
  case 10:
  case 13:
  case 30:
  case 31:
  case 32:
  case 41:
  case 42:
    return Kind::Memory;
  default: {
    MsgContext *msg = msg_get();
    msg_add_insert(msg, static_cast<int64_t>(data_type));
    msg_fatal(msg, kInternalError);
  }
  }
}

IlNode *new_node(uint8_t opcode, IlSymbol *symbol, int32_t offset, uint8_t data_type, int32_t size,
                 uint16_t line) {
  IlNode *n = il_new_node(opcode, 2);
  n->symbol = symbol;
  n->sym_class = symbol->storage_class;
  n->value2 = offset;
  n->data_type = data_type;
  n->size = size;
  n->use_count = n->ref_count = 1;
  n->height = 1;
  n->pass_stamp = opt_pass_number;
  n->line = line;
  return n;
}

IlNode *store_of(IlSymbol *symbol, int32_t offset, IlNode *value) {
  IlNode *store = new_node(12, symbol, offset, value->data_type, value->size, value->line);
  store->operands[0] = value;
  store->operand_count = 1;
  il_compute_height(store);
  return store;
}

void attach_alias(IlNode *node, IlSymbol *symbol, uint32_t flags) {
  ListCell *cell = list_new_cell(symbol);
  cell->flags = flags;
  node->attach = cell;
  node->attach_kind = ATTACH_ALIAS_LIST;
}

struct EntryRun {
  IlBlock *block;
  bool main_entry;
  IlNode *last_decl = nullptr; // where bindings and stores go
  IlNode *tail = nullptr;      // the last store placed
  int budget = 24;
  bool budgeted = false;

  void spend(int amount) {
    if (budgeted)
      budget -= amount;
  }
  // Spends 2 per 4 bytes of `size` while both stay above 0.
  void spend_words(int32_t size) {
    if (!budgeted)
      return;
    for (int32_t left = size; left > 0 && budget > 0; left -= 4)
      budget -= 2;
  }
  void place(IlNode *store) {
    il_insert_after(store, tail != nullptr ? tail : last_decl);
    tail = store;
  }
};

// Splits 8-byte integer declarations into a low half (inserted before) and
// the high half (the declaration itself); answers the high halves.
std::vector<IlNode *> split_wide_declarations(IlNode *entry, IlBlock *block) {
  std::vector<IlNode *> high;
  for (IlNode *s = entry->next; s != nullptr && s->opcode != 38; s = s->next) {
    if (s->opcode != 11 || s->size != 8 || (s->data_type != 5 && s->data_type != 6))
      continue;
    IlNode *low = il_new_node(11, s->operand_room);
    il_copy_node(low, s);
    low->size = 4;
    low->data_type = 6;
    low->use_count = low->ref_count = 1;
    il_insert_before(low, s);
    if (block->first == s)
      block->first = low;
    s->size = 4;
    s->value2 = 4;
    high.push_back(s);
  }
  return high;
}

bool contains(const std::vector<IlNode *> &v, const IlNode *n) {
  return std::find(v.begin(), v.end(), n) != v.end();
}

// The store from the register to the parameter's home.
void home_parameter(EntryRun &run, IlNode *decl, uint8_t register_code) {
  IlNode *value =
      new_node(130, decl->symbol, decl->value2, decl->data_type, decl->size, decl->line);
  value->value1 = register_code;
  run.place(store_of(decl->symbol, decl->value2, value));
}

// A marked store of the parameter's high word, for Adjust Trees: the high
// word arrived in the memory slot at the parameter's offset, and the store
// (redirected to the home temporary) puts it at offset 4 there.
void mark_high_word(EntryRun &run, IlNode *decl) {
  IlNode *load = new_node(30, decl->symbol, 0, 6, 4, decl->line);
  load->flags |= NODE_HALF_MARK;
  IlNode *store = store_of(decl->symbol, 4, load);
  store->flags |= NODE_HALF_MARK;
  if (opt_state.level >= 3) {
    attach_alias(store, decl->symbol, ALIAS_WRITTEN);
    attach_alias(load, decl->symbol, ALIAS_READ);
  }
  run.place(store);
}

void home_entry(IlBlock *block, IlNode *entry) {
  IlSymbol *entry_symbol = entry->symbol;
  if (entry_symbol == nullptr)
    return;
  if (!(entry_symbol->attributes & WC_REGISTER_ENTRY) &&
      (entry_symbol->attributes & WC_NO_REGISTER_ENTRY))
    return;
  IlSymbol *proc = opt_state.proc_symbol != nullptr ? opt_state.proc_symbol : entry_symbol;
  const ProcExt *pe = proc->proc();
  if (pe == nullptr)
    return;
  const LinkageInfo &l = linkage_table[pe->linkage < LINKAGE_COUNT ? pe->linkage : 0];
  const int n_int = list_length(l.gp_param_regs, 6);
  const int n_flt = list_length(l.fp_param_regs, 8);

  EntryRun run{block, entry->opcode == 40};
  run.budgeted = (l.flags >> 8) & 0x01;
  std::vector<IlNode *> high_halves = split_wide_declarations(entry, block);
  std::vector<IlNode *> decls;
  for (IlNode *s = entry->next; s != nullptr && s->opcode != 38; s = s->next)
    if (s->opcode == 11)
      decls.push_back(s);
  if (decls.empty())
    return;
  run.last_decl = decls.back();

  int k_int = 0, k_flt = 0;
  const bool level_stores = opt_state.level < 3 || !run.main_entry;
  for (IlNode *decl : decls) {
    IlSymbol *p = decl->symbol;
    if (p == nullptr || p == pe->result_param)
      continue;
    bool registers_left = !run.budgeted || run.budget >= 1;
    Kind kind = kind_of(decl->data_type);
    if (kind == Kind::Memory) {
      run.spend_words(p->size);
      continue;
    }
    bool floating = kind == Kind::Floating;
    int &k = floating ? k_flt : k_int;
    int n = floating ? n_flt : n_int;
    if (!registers_left || k >= n) {
      if (floating)
        run.spend_words(p->size);
      else
        run.spend(2);
      continue;
    }
    uint8_t code = floating ? l.fp_param_regs[k] : l.gp_param_regs[k];
    run.spend(2);
    if (run.main_entry) {
      RegParmEntry &e = floating ? regparm_table.floating[k] : regparm_table.integer[k];
      e.symbol = p;
      e.offset = decl->value2;
      e.register_code = code;
      regparm_table.mask |= floating ? static_cast<uint16_t>(0x0100 << k) : kIntegerMask[k];
      regparm_table.counts = static_cast<uint8_t>(regparm_table.counts + (floating ? 0x10 : 1));
    }
    // A 64-bit value whose high word came in the memory slot at its offset:
    // that word is copied before the register's store writes the offset in
    // the optimizer's view, and both are made here at every level, so that
    // no later pass takes the slot for the low word or the low word's value
    // for the slot.
    bool split = !floating && k == n - 1 && l.gp_home[k] == 0 && p->size == 8 &&
                 !contains(high_halves, decl);
    if (split)
      mark_high_word(run, decl);
    if (level_stores || split || (p->attributes & WC_VOLATILE))
      home_parameter(run, decl, code);
    opt_record_register_binding(run.last_decl, p, decl->value2, block, 0, code);
    ++k;
  }
}

} // namespace

int regparm_integer_count() { return regparm_table.counts & 0x0f; }
int regparm_floating_count() { return regparm_table.counts >> 4; }

void opt_home_register_parms(IlBlock *first) {
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    IlNode *s = il_skip_transparent(b->first);
    if (s != nullptr && (s->opcode == 40 || s->opcode == 129))
      home_entry(b, s);
  }
}

void register_parms_install() { opt_phases.home_register_parms = opt_home_register_parms; }
