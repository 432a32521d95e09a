// Loop register assignment: the loop's most used integer variables of one,
// two or four bytes, and locations it reaches through a pointer it does not
// change, live in general registers while the loop runs. Each is loaded in
// the preheader, read and written in the loop through register loads and
// definitions, and stored back at the loop's exits when the loop writes it.
// A variable an inner loop holds keeps that register in the enclosing loop.
// Floating variables of an innermost loop live on the x87 stack the same
// way, below everything else, while the loop's calls keep that many x87
// registers.
#include "driver/options.h"
#include "opt/loop_registers.h"

#include "driver/timer.h"
#include "il/il.h"
#include "opt/lists.h"
#include "opt/loops.h"
#include "opt/register_bindings.h"
#include "opt/register_parms.h"
#include "opt/walk.h"
#include "select/select.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

enum : int8_t { PHASE_LOOP_REG_ASSIGN = 37 };
enum : uint32_t {
  NODE_KEEP_IN_REGISTER = 0x00000004,
  NODE_SKIP_A = 0x00000010,
  NODE_SKIP_B = 0x00000020,
  NODE_INVARIANT_LOAD = 0x00000800,
  NODE_NOT_CANDIDATE = 0x00004000,
  NODE_STORE_HELD = 0x00020000,
  SYM_NEVER_IN_REGISTER = 0x08000000,
};
enum : uint8_t { REG_EAX = 1, REG_EBX = 2, REG_ECX = 3, REG_EDX = 4, REG_EDI = 5, REG_ESI = 6 };
constexpr int kMaxRegisters = 5;
// x87 stack places the loop's floating variables may take, and their
// register codes (st(0) upwards when a block begins).
constexpr int kMaxFloating = 5;
constexpr uint8_t kFirstFloating = 29;
// Registers first in this order when their needs are equal.
constexpr uint8_t kRegisterOrder[6] = {REG_ECX, REG_EDX, REG_EAX, REG_EDI, REG_ESI, REG_EBX};

// Kept from the first loop of a procedure to its last, for the enclosing
// loops.
std::unordered_map<const IlBlock *, LoopBlockRegisters> g_tables;

struct Candidate {
  IlSymbol *symbol;
  int32_t offset;
  int32_t size;
  uint8_t data_type;
  std::vector<IlNode *> accesses;
  int32_t loads = 0;
  int32_t stores = 0;
  int32_t register_loads = 0; // made by an inner loop that holds it
  bool written = false;       // in memory or in an inner loop's register
  bool store_held = false;    // a store the optimizer keeps in memory
  uint8_t held = 0;           // register of its register accesses; kMixed for two
  // A location reached through an invariant pointer: the pointer variable,
  // its offset and the address nodes of the accesses; `symbol` is the
  // temporary that stands for the location once it is bound.
  bool indirect = false;
  IlSymbol *pointer = nullptr;
  int32_t pointer_offset = 0;
  uint8_t pointer_type = 0;
  std::vector<IlNode *> addresses;
  bool rejected = false;
  bool assigned = false;
  int order; // creation order, for a stable sort
};

constexpr uint8_t kMixed = 0xFF;

struct Scan {
  LoopRecord *loop = nullptr;
  std::vector<std::unique_ptr<Candidate>> all;
  std::unordered_map<const IlSymbol *, std::vector<Candidate *>> by_symbol;
  std::unordered_set<const IlSymbol *> rejected;
  std::unordered_set<const IlNode *> seen;
  std::unordered_set<IlSymbol *> direct; // every variable the loop names directly
  const std::unordered_set<const IlSymbol *> *exposed = nullptr; // address taken somewhere
  bool exposed_locals = false;
  bool global_label = false;
  bool calls = false;
  bool indirect_loads = false;
  bool indirect_stores = false;
  bool returns = false;
  bool shared_loads = false;  // direct loads of variables pointers may reach
  bool shared_stores = false; // and stores
  bool no_jump_yet = true;    // no branch met yet: the statement runs every time
  std::vector<IlNode *> indirect_accesses;
  std::vector<Candidate *> indirect;
  bool byte_access = false;
  bool complex_access = false; // an indirect access through a computed address
  int complex_addresses = 0;   // the most scaled-index computations of one block
  int block_complex = 0;
  uint16_t named_registers = 0; // registers the loop's code names already
  int32_t needs[7] = {};
  uint32_t call_mask = 0;
  // How many floating variables may stay on the x87 stack: the fewest
  // places a call of the loop keeps.
  int float_limit = 7;
  // What binding changed outside the loop, for CSE and the Walk after it.
  bool preheader_changed = false;
  std::vector<IlBlock *> exit_code; // blocks that store a register back
};

bool transparent(const IlNode *s) { return il_attr_table[s->opcode].attributes & IL_TRANSPARENT; }
uint16_t bit(uint8_t reg) { return static_cast<uint16_t>(1u << (reg - 1)); }
bool general_register(int32_t code) { return code >= REG_EAX && code <= REG_ESI; }

bool is_local(const IlSymbol *s) {
  return s->storage_class == 1 || s->automatic() != nullptr || s->param() != nullptr;
}

// A variable that only the procedure's own direct accesses reach: no call,
// no indirect access and no other procedure can see it.
bool is_private(const Scan &scan, const IlSymbol *s) {
  return is_local(s) && !scan.exposed->count(s) && !scan.exposed_locals;
}

// A variable that may live in a register at all; one that is not private
// stays a candidate only while the loop can reach it no other way.
bool may_hold(const IlSymbol *s) {
  if (s == nullptr || s->base != nullptr || (s->flags & SYM_MEMBER))
    return false;
  if (s->storage_attributes & SYM_NEVER_IN_REGISTER)
    return false;
  return sym_is_register_candidate(s, false);
}

void reject_symbol(Scan &scan, const IlSymbol *s) {
  if (s == nullptr)
    return;
  scan.rejected.insert(s);
  auto it = scan.by_symbol.find(s);
  if (it != scan.by_symbol.end())
    for (Candidate *c : it->second)
      c->rejected = true;
}

// Integers of one, two or four bytes.
bool kept_type(const IlNode *n) {
  return (n->data_type == 4 || n->data_type == 5 || n->data_type == 6) &&
         (n->size == 1 || n->size == 2 || n->size == 4);
}

bool floating_type(const IlNode *n) {
  return n->data_type == 11 && (n->size == 4 || n->size == 8 || n->size == 10);
}

// Finds or makes the candidate of a direct load or store, or of a register
// load or definition an inner loop made; accesses of one variable that
// overlap without being the same location reject it.
void note_candidate(Scan &scan, IlNode *n) {
  IlSymbol *s = n->symbol;
  if (s != nullptr)
    scan.direct.insert(s);
  if (s != nullptr && (n->opcode == 12 || n->opcode == 30) && !is_private(scan, s))
    (n->opcode == 12 ? scan.shared_stores : scan.shared_loads) = true;
  if (scan.rejected.count(s))
    return;
  bool in_register = n->opcode == 130 || n->opcode == 131;
  if (!may_hold(s) || !(kept_type(n) || floating_type(n)) || (n->flags & (NODE_SKIP_A | NODE_SKIP_B)) ||
      (in_register && ((n->flags & NODE_NOT_CANDIDATE) || !general_register(n->value1)))) {
    reject_symbol(scan, s);
    return;
  }
  Candidate *found = nullptr;
  for (Candidate *c : scan.by_symbol[s]) {
    if (c->offset == n->value2 && c->size == n->size &&
        (c->data_type == 11) == (n->data_type == 11)) {
      found = c;
      continue;
    }
    if (n->value2 < c->offset + c->size && c->offset < n->value2 + n->size) {
      reject_symbol(scan, s);
      return;
    }
  }
  if (found == nullptr) {
    auto c = std::make_unique<Candidate>();
    c->symbol = s;
    c->offset = n->value2;
    c->size = n->size;
    c->data_type = n->data_type;
    c->order = static_cast<int>(scan.all.size());
    found = c.get();
    scan.by_symbol[s].push_back(found);
    scan.all.push_back(std::move(c));
  }
  found->accesses.push_back(n);
  if (n->size == 1)
    scan.byte_access = true;
  switch (n->opcode) {
  case 12:
    ++found->stores;
    found->written = true;
    if (n->flags & NODE_STORE_HELD)
      found->store_held = true;
    break;
  case 30:
    ++found->loads;
    break;
  default: { // 130, 131
    auto reg = static_cast<uint8_t>(n->value1);
    found->held = found->held == 0 || found->held == reg ? reg : kMixed;
    if (n->opcode == 131)
      found->written = true;
    else
      ++found->register_loads;
    break;
  }
  }
}

void need(Scan &scan, uint8_t reg) { ++scan.needs[reg]; }

// The registers a call changes: a built-in's own, otherwise those the
// calling convention does not preserve.
uint16_t changed_by_call(const IlNode *call) {
  if (call->opcode == 39 && call->symbol != nullptr)
    if (const ProcExt *p = call->symbol->proc(); p != nullptr && p->builtin_index != 0)
      if (const BuiltinDesc *b = select_services().builtin(p->builtin_index))
        return static_cast<uint16_t>(b->clobbers & 0x3F);
  return bit(REG_EAX) | bit(REG_ECX) | bit(REG_EDX);
}


bool leaf_operand(const IlNode *n) { return n->operand_count == 0 || n->opcode == 130; }

// A scaled index whose value several nodes use and that is more than an
// element address a single instruction forms.
bool complex_address(const IlNode *n) {
  if (n->use_count > 3)
    return true;
  if (n->use_count < 2)
    return false;
  bool plain_scale = n->value1 == 1 || n->value1 == 2 || n->value1 == 4 || n->value1 == 8;
  return !(plain_scale && n->operand_count == 2 && leaf_operand(n->operands[0]) &&
           leaf_operand(n->operands[1]));
}

IlNode *address_of(const IlNode *access) {
  int slot = access->opcode == 26 ? 1 : 0;
  return access->operand_count > slot ? access->operands[slot] : nullptr;
}

bool is_plain_reference(const IlNode *n) {
  return n != nullptr && (n->opcode == 30 || n->opcode == 130);
}

bool overlap(int32_t a, int32_t a_size, int32_t b, int32_t b_size) {
  return a < b + b_size && b < a + a_size;
}

// A location read or written through a variable: a candidate of its own,
// weighed only where the loop has not branched yet, so that its load can
// move to the preheader without reading anything the loop would not.
void note_indirect_candidate(Scan &scan, IlNode *n) {
  // The pointer is read from memory: its memory holds its value.
  IlNode *address = address_of(n);
  if (address == nullptr || address->opcode != 30 || !kept_type(n) ||
      (n->flags & (NODE_SKIP_A | NODE_SKIP_B)) || !may_hold(address->symbol) || address->size != 4)
    return;
  Candidate *found = nullptr;
  for (Candidate *c : scan.indirect)
    if (c->pointer == address->symbol && c->pointer_offset == address->value2 &&
        c->offset == n->value2 && c->size == n->size)
      found = c;
  if (found == nullptr) {
    auto c = std::make_unique<Candidate>();
    c->symbol = nullptr;
    c->indirect = true;
    c->pointer = address->symbol;
    c->pointer_offset = address->value2;
    c->pointer_type = address->data_type;
    c->offset = n->value2;
    c->size = n->size;
    c->data_type = n->data_type;
    c->order = static_cast<int>(scan.all.size());
    found = c.get();
    scan.indirect.push_back(found);
    scan.all.push_back(std::move(c));
  }
  found->accesses.push_back(n);
  found->addresses.push_back(address);
  if (n->size == 1)
    scan.byte_access = true;
  int32_t weight = scan.no_jump_yet ? 1 : 0;
  if (n->opcode == 26) {
    found->stores += weight;
    found->written = true;
  } else {
    found->loads += weight;
  }
}

void note_indirect(Scan &scan, IlNode *n) {
  (n->opcode == 26 ? scan.indirect_stores : scan.indirect_loads) = true;
  if (!is_plain_reference(address_of(n)))
    scan.complex_access = true;
  scan.indirect_accesses.push_back(n);
  note_indirect_candidate(scan, n);
}

// Operands first; each node once.
void scan_tree(Scan &scan, IlNode *n) {
  if (!scan.seen.insert(n).second)
    return;
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      scan_tree(scan, n->operands[i]);
  switch (n->opcode) {
  case 1:
  case 14:
  case 15:
  case 95:
    need(scan, REG_EAX);
    need(scan, REG_EDX);
    break;
  case 16:
    if (n->operand_count > 1 && n->operands[1] != nullptr && n->operands[1]->size == 1)
      need(scan, REG_EAX);
    break;
  case 18:
  case 19:
  case 20:
  case 21:
  case 22:
  case 23:
    if (n->operand_count > 0 && n->operands[0] != nullptr && n->operands[0]->data_type == 11)
      need(scan, REG_EAX);
    break;
  case 6:
  case 26:
    note_indirect(scan, n);
    break;
  case 24:
    if (complex_address(n))
      ++scan.block_complex;
    break;
  case 31:
    scan.returns = true;
    break;
  case 12:
  case 30:
    if (n->data_type == 13 && n->size > 8) {
      need(scan, REG_ECX);
      need(scan, REG_EDI);
      need(scan, REG_ESI);
    }
    note_candidate(scan, n);
    return;
  case 130:
  case 131:
    if (general_register(n->value1))
      scan.named_registers |= bit(static_cast<uint8_t>(n->value1));
    note_candidate(scan, n);
    return;
  case 39:
  case 41: {
    scan.calls = true;
    uint16_t changed = changed_by_call(n);
    for (uint8_t r = REG_EAX; r <= REG_ESI; ++r)
      if (changed & bit(r)) {
        need(scan, r);
        scan.call_mask |= bit(r);
      }
    scan.float_limit = std::min(scan.float_limit, opt_call_x87_kept(n));
    break;
  }
  case 63:
    scan.global_label = true;
    break;
  default:
    break;
  }
  // Any other way of naming a variable keeps it in memory.
  if (n->symbol != nullptr)
    reject_symbol(scan, n->symbol);
}

// A variable other code may reach stays a candidate only when nothing the
// loop runs can read or write it behind the register's back, and no return
// leaves it in the register when the loop writes it.
Candidate *candidate_of(Scan &scan, const IlSymbol *s, int32_t offset, int32_t size) {
  auto it = scan.by_symbol.find(s);
  if (it != scan.by_symbol.end())
    for (Candidate *c : it->second)
      if (c->offset == offset && c->size == size)
        return c;
  return nullptr;
}

// A location reached through a pointer stays a candidate when the pointer
// does not change in the loop and nothing else the loop does may read or
// write the location: no call, no other access through a pointer (a load
// only when the loop does not write the location) unless it is through the
// same pointer to other bytes, and no access to a variable pointers may
// reach (a load only when the loop does not write the location).
bool indirect_kept(Scan &scan, const Candidate &c) {
  if (scan.calls || (scan.returns && c.written) || scan.shared_stores ||
      (scan.shared_loads && c.written) || scan.rejected.count(c.pointer) ||
      !is_private(scan, c.pointer))
    return false;
  const Candidate *pointer = candidate_of(scan, c.pointer, c.pointer_offset, 4);
  if (pointer == nullptr || pointer->rejected || pointer->written)
    return false;
  for (IlNode *m : scan.indirect_accesses) {
    if (std::find(c.accesses.begin(), c.accesses.end(), m) != c.accesses.end())
      continue;
    const IlNode *a = address_of(m);
    if (is_plain_reference(a) && a->symbol == c.pointer && a->value2 == c.pointer_offset &&
        !overlap(m->value2, m->size, c.offset, c.size))
      continue;
    if (m->opcode == 26 || c.written)
      return false;
  }
  return true;
}

// The pointer's loads that only form the addresses of a kept location go
// with it: the pointer's memory stays valid, for the loop does not write
// the pointer.
void take_addresses_out(Scan &scan, Candidate &c) {
  Candidate *pointer = candidate_of(scan, c.pointer, c.pointer_offset, 4);
  if (pointer == nullptr)
    return;
  for (IlNode *a : c.addresses) {
    auto it = std::find(pointer->accesses.begin(), pointer->accesses.end(), a);
    if (it == pointer->accesses.end())
      continue;
    pointer->accesses.erase(it);
    if (a->use_count < 2)
      --pointer->loads;
  }
  if (pointer->accesses.empty())
    pointer->rejected = true;
}

void reject_reachable(Scan &scan) {
  for (Candidate *c : scan.indirect)
    if (!indirect_kept(scan, *c))
      c->rejected = true;
  for (Candidate *c : scan.indirect)
    if (!c->rejected)
      take_addresses_out(scan, *c);
  for (auto &c : scan.all) {
    if (c->rejected || c->indirect)
      continue;
    bool reachable = !is_private(scan, c->symbol);
    if (reachable && (scan.calls || scan.indirect_stores || (scan.indirect_loads && c->written) ||
                      (scan.returns && c->written && !is_local(c->symbol)))) {
      reject_symbol(scan, c->symbol);
      continue;
    }
    for (IlSymbol *other : scan.direct)
      if (other != c->symbol && sym_may_alias(c->symbol, other)) {
        reject_symbol(scan, c->symbol);
        break;
      }
  }
}

template <typename F> void each_loop_block(LoopRecord *loop, F f) {
  for (FlowBlock *b = loop->head; b != nullptr; b = b->next) {
    f(b->block);
    if (b == loop->tail)
      break;
  }
}

// Stores weigh in first on equal totals; the back end's own temporaries
// last.
void sort_candidates(std::vector<Candidate *> &list) {
  std::stable_sort(list.begin(), list.end(), [](const Candidate *a, const Candidate *b) {
    int ta = a->loads + a->stores, tb = b->loads + b->stores;
    if (ta != tb)
      return ta > tb;
    if ((a->stores != 0) != (b->stores != 0))
      return a->stores != 0;
    bool ma = a->symbol != nullptr && (a->symbol->attributes & 0x10000000);
    bool mb = b->symbol != nullptr && (b->symbol->attributes & 0x10000000);
    if (ma != mb)
      return !ma;
    return a->order < b->order;
  });
}

struct OrderEntry {
  int32_t need;
  uint8_t reg;
};

// The registers by how much the loop's code wants them, least first.
std::vector<OrderEntry> order_registers(const Scan &scan) {
  std::vector<OrderEntry> order;
  for (uint8_t r : kRegisterOrder) {
    int32_t n = scan.needs[r];
    if ((r == REG_EAX && (regparm_table.mask & 0x0001)) ||
        (r == REG_ECX && (regparm_table.mask & 0x0004)) ||
        (r == REG_EDX && (regparm_table.mask & 0x0008)))
      ++n;
    // Byte accesses want eax least of the four registers with byte forms.
    if (r == REG_EAX && scan.byte_access)
      n += 1000;
    order.push_back({n, r});
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const OrderEntry &a, const OrderEntry &b) { return a.need < b.need; });
  return order;
}

void record(IlBlock *block, IlSymbol *symbol, int32_t offset, uint8_t reg) {
  LoopBlockRegisters &t = g_tables[block];
  // The table's slots are the general registers'; a block that holds an
  // x87 place is still known to hold loop registers.
  if (!general_register(reg))
    return;
  for (int i = 0; i < t.count; ++i)
    if (t.slots[i].register_code == reg) {
      t.slots[i] = {symbol, offset, reg};
      return;
    }
  if (t.count < 6)
    t.slots[t.count++] = {symbol, offset, reg};
  t.mask |= bit(reg);
}

void attach_alias(IlNode *n, IlSymbol *symbol, uint32_t flags) {
  ListCell *cell = list_new_cell(symbol);
  cell->flags = flags;
  n->attach = cell;
  n->attach_kind = ATTACH_ALIAS_LIST;
}

IlNode *new_reference(uint8_t opcode, const Candidate &c, uint16_t line) {
  IlNode *n = il_new_node(opcode, 2);
  n->symbol = c.symbol;
  n->sym_class = c.symbol->storage_class;
  n->value2 = c.offset;
  n->data_type = c.data_type;
  n->size = c.size;
  n->use_count = n->ref_count = 1;
  n->height = 1;
  n->pass_stamp = opt_pass_number;
  n->line = line;
  return n;
}

IlNode *with_operand(IlNode *n, IlNode *operand) {
  n->operands[0] = operand;
  n->operand_count = 1;
  il_compute_height(n);
  return n;
}

bool is_label_stmt(const IlNode *s) { return s->opcode == 33 || s->opcode == 63; }

// A binding list holds from its place on: a block that does not begin with
// a label gets one, so that the list can stand before the block's code.
void begin_with_label(IlBlock *block) {
  if (block->first != nullptr && is_label_stmt(block->first))
    return;
  IlNode *l = il_new_label_stmt(nullptr);
  if (block->first == nullptr) {
    il_append_stmt(&block->first, l);
    return;
  }
  il_insert_before(l, block->first);
  block->first = l;
}

// Puts `stmt` at the head of `block`, behind its label and binding lists.
void place_at_head(IlBlock *block, IlNode *stmt) {
  IlNode *at = block->first;
  while (at->next != nullptr && at->next->opcode == 132)
    at = at->next;
  il_insert_after(stmt, at);
}

// Where the value of a written variable goes back to memory when the loop
// is left: right behind the closing branch when code follows it in the tail
// block, and at the head of each block the loop is left into, those blocks
// being reached from the loop only. A return needs nothing: the variables
// are the procedure's own.
struct ExitPlan {
  bool usable = false;
  IlNode *after_back_edge = nullptr;
  std::vector<IlBlock *> blocks;
};

bool falls_through(const IlBlock *b) {
  IlNode *last = nullptr;
  for (IlNode *s = b->first; s != nullptr; s = s->next)
    if (!transparent(s))
      last = s;
  return last == nullptr || !(il_attr_table[last->opcode].attributes & IL_NO_FALLTHROUGH);
}

bool reached_from_loop_only(const LoopRecord *loop, const FlowBlock *b) {
  return blockset_is_subset(b->predecessors, loop->body);
}

ExitPlan plan_exits(LoopRecord *loop) {
  ExitPlan plan;
  auto add = [&](const FlowBlock *f) {
    if (f != nullptr && f->block != nullptr &&
        std::find(plan.blocks.begin(), plan.blocks.end(), f->block) == plan.blocks.end())
      plan.blocks.push_back(f->block);
  };
  IlNode *back = loop->back_edge;
  bool trailing = back != nullptr && back->next != nullptr && back->opcode != 10;
  if (!loop->exit_targets.empty()) {
    if (!loop_prepare_exits(loop))
      return plan;
    for (const LoopExit &e : loop->exit_targets) {
      if (e.block == nullptr || e.block->block == nullptr)
        return plan;
      add(e.block);
    }
    if (!trailing)
      add(loop->exit_block);
  } else if (!trailing && falls_through(loop->tail->block)) {
    FlowBlock *after = loop->tail->next;
    if (after != nullptr && reached_from_loop_only(loop, after))
      add(after);
    else if (loop_prepare_exits(loop) && loop->exit_block != nullptr)
      add(loop->exit_block);
    else
      return plan;
  }
  if (trailing)
    plan.after_back_edge = back;
  plan.usable = true;
  return plan;
}

// Loads the variable into `reg` in the preheader, turns its accesses into
// register loads and definitions and, when the loop writes it, stores the
// register back in each exit.
// The pointer variable of an indirect candidate, read from memory.
IlNode *pointer_reference(const Candidate &c, uint16_t line) {
  IlNode *n = il_new_node(30, 2);
  n->symbol = c.pointer;
  n->sym_class = c.pointer->storage_class;
  n->value2 = c.pointer_offset;
  n->data_type = c.pointer_type;
  n->size = 4;
  n->use_count = n->ref_count = 1;
  n->height = 1;
  n->pass_stamp = opt_pass_number;
  n->line = line;
  attach_alias(n, c.pointer, ALIAS_READ);
  return n;
}

// An access (IL 6 or 26) of the location the candidate's pointer addresses,
// at the access's displacement; a store's VALUE comes first.
IlNode *indirect_access(uint8_t opcode, const Candidate &c, IlNode *value, uint16_t line) {
  IlNode *n = il_new_node(opcode, 2);
  if (value != nullptr)
    n->operands[n->operand_count++] = value;
  n->operands[n->operand_count++] = pointer_reference(c, line);
  n->value2 = c.offset;
  n->data_type = c.data_type;
  n->size = c.size;
  n->use_count = n->ref_count = 1;
  n->pass_stamp = opt_pass_number;
  n->line = line;
  il_compute_height(n);
  return n;
}

// The candidate's memory: the variable, or the location its pointer
// addresses.
IlNode *memory_load(const Candidate &c, IlSymbol *variable, uint16_t line) {
  if (c.indirect)
    return indirect_access(6, c, nullptr, line);
  IlNode *load = new_reference(30, c, line);
  attach_alias(load, variable, ALIAS_READ);
  return load;
}

IlNode *memory_store(const Candidate &c, IlSymbol *variable, IlNode *value, uint16_t line) {
  if (c.indirect)
    return indirect_access(26, c, value, line);
  IlNode *store = with_operand(new_reference(12, c, line), value);
  attach_alias(store, variable, ALIAS_WRITTEN);
  return store;
}

// An access through the pointer becomes a register access of the
// temporary that stands for the location; its address goes.
void access_in_register(IlNode *n, IlSymbol *temp, uint8_t reg) {
  bool store = n->opcode == 26;
  il_release_node(address_of(n), true);
  n->operand_count = store ? 1 : 0;
  n->opcode = store ? 131 : 130;
  n->symbol = temp;
  n->sym_class = temp->storage_class;
  n->value1 = reg;
  n->value2 = 0;
  attach_alias(n, temp, store ? ALIAS_WRITTEN : ALIAS_READ);
  il_compute_height(n);
}

// Loads the variable into `reg` in the preheader, turns its accesses into
// register loads and definitions and, when the loop writes it, stores the
// register back in each exit. A location reached through a pointer is held
// for a new temporary.
void bind_variable(LoopRecord *loop, const ExitPlan &exits, Candidate &c, uint8_t reg) {
  bool invariant = !c.written;
  uint16_t line = c.accesses.front()->line;
  IlNode *first = c.accesses.front();
  IlSymbol *variable = c.symbol;
  if (c.indirect) {
    IlSymbol *proc = opt_state.proc_symbol != nullptr ? opt_state.proc_symbol : cur_proc;
    c.symbol = frame_services().sym_new_temporary(proc, c.data_type, c.size);
  }
  int32_t held_offset = c.indirect ? 0 : c.offset;
  auto in_register = [&](uint8_t opcode) {
    IlNode *n = il_new_node(opcode, 2);
    n->symbol = c.symbol;
    n->sym_class = c.symbol->storage_class;
    n->value1 = reg;
    n->value2 = held_offset;
    n->data_type = c.data_type;
    n->size = c.size;
    n->use_count = n->ref_count = 1;
    n->height = 1;
    n->pass_stamp = opt_pass_number;
    n->line = line;
    attach_alias(n, c.symbol, opcode == 130 ? ALIAS_READ : ALIAS_WRITTEN);
    return n;
  };
  IlBlock *pre = loop_preheader(loop);
  IlNode *def = with_operand(in_register(131), memory_load(c, variable, first->line));
  def->flags |= NODE_KEEP_IN_REGISTER;
  if (invariant)
    def->flags |= c.indirect ? NODE_INVARIANT_LOAD | NODE_NOT_CANDIDATE : NODE_INVARIANT_LOAD;
  il_insert_after(def, il_last_stmt(pre->first));
  record(pre, c.symbol, held_offset, reg);
  for (IlNode *n : c.accesses) {
    if (c.indirect) {
      access_in_register(n, c.symbol, reg);
      continue;
    }
    // Register accesses an inner loop made already name this register.
    if (n->opcode != 12 && n->opcode != 30)
      continue;
    n->opcode = n->opcode == 12 ? 131 : 130;
    n->value1 = reg;
  }
  each_loop_block(loop, [&](IlBlock *b) {
    begin_with_label(b);
    opt_record_register_binding(b->first, c.symbol, held_offset, b, 1, reg);
    record(b, c.symbol, held_offset, reg);
  });
  // An x87 place is given up at every exit, written or not, so that the
  // stack is empty again where the loop's registers end.
  bool floating = !general_register(reg);
  if (invariant && !floating)
    return;
  auto store_back = [&]() { return memory_store(c, variable, in_register(130), line); };
  if (exits.after_back_edge != nullptr && !invariant)
    il_insert_after(store_back(), exits.after_back_edge);
  for (IlBlock *b : exits.blocks) {
    begin_with_label(b);
    opt_record_register_binding(b->first, c.symbol, held_offset, b, 0, reg);
    if (!invariant)
      place_at_head(b, store_back());
    record(b, c.symbol, held_offset, reg);
  }
}

// The registers the loop's blocks already hold for loops inside it.
uint16_t taken_registers(LoopRecord *loop) {
  uint16_t taken = 0;
  each_loop_block(loop, [&](IlBlock *b) {
    auto it = g_tables.find(b);
    if (it != g_tables.end())
      taken |= it->second.mask;
  });
  return taken;
}

// What the loop around this one holds, register by register, in the
// blocks its inner loops, their preheaders and exits recorded: a register
// two variables claim is marked kMixed.
struct Claim {
  IlSymbol *symbol = nullptr;
  int32_t offset = 0;
  bool mixed = false;
};
using Claims = std::array<Claim, 7>;

void enter_claim(Claims &claims, const LoopRegisterSlot &slot) {
  Claim &c = claims[slot.register_code];
  if (c.symbol == nullptr && !c.mixed) {
    c.symbol = slot.symbol;
    c.offset = slot.offset;
  } else if (c.symbol != slot.symbol || c.offset != slot.offset) {
    c.mixed = true;
  }
}

Claims enclosing_claims(LoopRecord *loop) {
  Claims claims{};
  LoopRecord *outer = loop_enclosing(loop);
  if (outer == nullptr)
    return claims;
  each_loop_block(outer, [&](IlBlock *b) {
    auto it = g_tables.find(b);
    if (it != g_tables.end())
      for (int i = 0; i < it->second.count; ++i)
        if (general_register(it->second.slots[i].register_code))
          enter_claim(claims, it->second.slots[i]);
  });
  return claims;
}

struct Assignment {
  Assignment(Scan &s, uint16_t t)
      : scan(s), order(order_registers(s)), claims(enclosing_claims(s.loop)), taken(t),
        used(std::popcount(static_cast<unsigned>(t & 0x3F))) {}

  Scan &scan;
  std::vector<OrderEntry> order;
  Claims claims;
  uint16_t taken;
  uint16_t bound = 0; // registers this loop gave its variables
  int used = 0;
  int limit = kMaxRegisters;
  ExitPlan exits;
  bool exits_planned = false; // planned when a written variable asks

  int32_t need_of(uint8_t reg) const {
    for (const OrderEntry &e : order)
      if (e.reg == reg)
        return e.need;
    return 0;
  }

  // The register an inner loop keeps the variable in, when this loop may
  // keep it there too: no other variable is held in it in any block of the
  // loop, and no block would hold more than five registers.
  uint8_t held_register(const Candidate &c) const {
    uint8_t reg = c.held;
    if (reg == kMixed)
      return 0;
    bool held_here = false;
    bool clash = false;
    each_loop_block(scan.loop, [&](IlBlock *b) {
      auto it = g_tables.find(b);
      uint16_t mask = bound | bit(reg);
      if (it != g_tables.end()) {
        const LoopBlockRegisters &t = it->second;
        for (int i = 0; i < t.count; ++i) {
          if (t.slots[i].register_code != reg)
            continue;
          if (t.slots[i].symbol == c.symbol && t.slots[i].offset == c.offset)
            held_here = true;
          else
            clash = true;
        }
        mask |= t.mask;
      }
      if (std::popcount(static_cast<unsigned>(mask & 0x3F)) > kMaxRegisters)
        clash = true;
    });
    return held_here && !clash ? reg : 0;
  }

  // One of the first three parameters that arrive in registers keeps its
  // own register.
  uint8_t parameter_register(const Candidate &c) const {
    int count = std::min(regparm_integer_count(), 3);
    for (int k = 0; k < count; ++k) {
      const RegParmEntry &e = regparm_table.integer[k];
      if (e.symbol != c.symbol || c.offset != 0 || !general_register(e.register_code))
        continue;
      uint8_t reg = e.register_code;
      if ((taken & bit(reg)) || (c.size == 1 && reg > REG_EDX) || c.loads < need_of(reg))
        return 0;
      return reg;
    }
    return 0;
  }

  // The free register the loop's code needs least, preferring one the
  // enclosing loop does not hold for another variable.
  uint8_t ordered_register(const Candidate &c) const {
    uint8_t last = 0;
    for (const OrderEntry &e : order) {
      if ((taken & bit(e.reg)) || (c.size == 1 && e.reg > REG_EDX))
        continue;
      last = e.reg;
      const Claim &claim = claims[e.reg];
      if (claim.mixed || claim.symbol == nullptr ||
          (claim.symbol == c.symbol && claim.offset == c.offset))
        return e.reg;
    }
    return last;
  }

  bool deferred(const Candidate &c) const {
    int32_t total = c.loads + c.stores;
    if (total < 2 && scan.complex_access && used + 1 == limit)
      return true;
    return total <= 2 && scan.complex_addresses > 0;
  }

  // False when the candidate was put off to the second round.
  bool consider(Candidate &c, bool first_round) {
    if (c.assigned || c.rejected || c.loads == 0 || (c.loads == 1 && c.register_loads > 0))
      return true;
    if (first_round && c.held == 0 && deferred(c))
      return false;
    uint8_t reg = 0;
    if (c.held != 0) {
      reg = held_register(c);
    } else {
      if (used >= limit || (first_round && scan.complex_addresses > 0 && limit - used == 1))
        return true;
      reg = parameter_register(c);
      if (reg == 0)
        reg = ordered_register(c);
      if (reg == 0 || c.loads + 1 < need_of(reg))
        return true;
    }
    if (reg == 0)
      return true;
    if (c.store_held) {
      --limit;
      return true;
    }
    if (c.written) {
      if (!exits_planned)
        exits = plan_exits(scan.loop);
      exits_planned = true;
      if (!exits.usable)
        return true;
    }
    if (!(taken & bit(reg)))
      ++used;
    taken |= bit(reg);
    bound |= bit(reg);
    c.assigned = true;
    bind_variable(scan.loop, exits, c, reg);
    scan.preheader_changed = true;
    if (c.written)
      for (IlBlock *b : exits.blocks)
        if (std::find(scan.exit_code.begin(), scan.exit_code.end(), b) == scan.exit_code.end())
          scan.exit_code.push_back(b);
    return true;
  }
};

void assign_integers(Scan &scan) {
  std::vector<Candidate *> list;
  for (auto &c : scan.all)
    if (!c->rejected && c->loads > 0 && c->data_type != 11)
      list.push_back(c.get());
  if (list.empty())
    return;
  sort_candidates(list);
  uint16_t taken = taken_registers(scan.loop) | scan.named_registers;
  Assignment a(scan, taken);
  std::vector<Candidate *> later;
  for (Candidate *c : list)
    if (!a.consider(*c, true))
      later.push_back(c);
  if (later.empty() || a.used >= a.limit)
    return;
  a.limit = kMaxRegisters - scan.complex_addresses;
  for (Candidate *c : later)
    a.consider(*c, false);
}

// Whether another listed loop lies inside this one.
bool holds_inner_loop(const LoopRecord *loop) {
  bool inner = false;
  each_loop_block(const_cast<LoopRecord *>(loop), [&](IlBlock *b) {
    if (loop_inner_holds(loop, flow_block_of(b)))
      inner = true;
  });
  return inner;
}

void shared_floats(IlNode *n, std::vector<const IlNode *> &out, bool &call,
                   std::unordered_set<const IlNode *> &seen) {
  if (!seen.insert(n).second)
    return;
  if (n->opcode == 39 || n->opcode == 41)
    call = true;
  if (n->data_type == 11 && n->use_count > 1 && n->opcode != 12 && n->opcode != 131)
    out.push_back(n);
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      shared_floats(n->operands[i], out, call, seen);
}

// The x87 places left to the loop's variables by its calls: each call keeps
// its count of places, of which the floating values a block computes before
// the call and uses after it take one each, and the statement around the
// call two more.
int places_beside_calls(Scan &scan) {
  constexpr int kAroundCall = 2;
  int limit = scan.float_limit;
  bool past_end = false;
  each_loop_block(scan.loop, [&](IlBlock *b) {
    struct Stmt {
      std::vector<const IlNode *> shared;
      bool call = false;
      int kept = 0;
    };
    std::vector<Stmt> stmts;
    for (IlNode *s = b->first; s != nullptr && !past_end; s = s->next) {
      past_end = s == scan.loop->back_edge;
      if (transparent(s))
        continue;
      Stmt st;
      std::unordered_set<const IlNode *> seen;
      shared_floats(s, st.shared, st.call, seen);
      if (st.call)
        for (const IlNode *n : seen)
          if (n->opcode == 39 || n->opcode == 41)
            st.kept = std::max(st.kept, opt_call_x87_kept(n));
      stmts.push_back(std::move(st));
    }
    for (size_t k = 0; k < stmts.size(); ++k) {
      if (!stmts[k].call)
        continue;
      std::unordered_set<const IlNode *> before;
      for (size_t j = 0; j <= k; ++j)
        before.insert(stmts[j].shared.begin(), stmts[j].shared.end());
      std::unordered_set<const IlNode *> across;
      for (size_t j = k + 1; j < stmts.size(); ++j)
        for (const IlNode *n : stmts[j].shared)
          if (before.count(n))
            across.insert(n);
      limit = std::min(limit, stmts[k].kept - static_cast<int>(across.size()) - kAroundCall);
    }
  });
  return limit;
}

// A floating variable kept in the 80-bit register rounds as its memory
// would only when it is never written in the loop, is itself 80 bits wide,
// or the unit keeps floating temporaries in 80 bits.
bool floating_eligible(const Candidate &c) {
  return !c.written || c.size > 8 || backend_options.fp_extended_folding;
}

// The floating variables the loop reads most, at most as many as the x87
// places its calls keep (five at most), go on the x87 stack: codes 29, 30,
// ... in the order chosen. Each block of the loop begins with them on the
// stack and ends with them there; every exit takes them off, storing back
// those the loop writes. Not in a loop that holds another loop or returns
// from inside.
void assign_floats(Scan &scan) {
  std::vector<Candidate *> list;
  for (auto &c : scan.all)
    if (!c->rejected && !c->indirect && c->data_type == 11 && c->loads > 0 &&
        c->register_loads == 0 && !c->store_held && floating_eligible(*c))
      list.push_back(c.get());
  if (list.empty() || scan.float_limit <= 0 || scan.returns || holds_inner_loop(scan.loop))
    return;
  int limit = std::min(places_beside_calls(scan), kMaxFloating);
  if (limit <= 0)
    return;
  sort_candidates(list);
  // Candidates used twice or less wait while there are more than places.
  std::vector<Candidate *> chosen;
  for (int round = 1; round <= 2; ++round)
    for (Candidate *c : list) {
      if (static_cast<int>(chosen.size()) >= limit)
        break;
      if (std::find(chosen.begin(), chosen.end(), c) != chosen.end())
        continue;
      bool light = c->loads + c->stores <= 2;
      if (round == 1 && light && static_cast<int>(list.size()) > limit)
        continue;
      chosen.push_back(c);
    }
  if (chosen.empty())
    return;
  ExitPlan exits = plan_exits(scan.loop);
  if (!exits.usable)
    return;
  uint8_t code = kFirstFloating;
  size_t written = 0;
  for (Candidate *c : chosen) {
    c->assigned = true;
    bind_variable(scan.loop, exits, *c, code++);
    if (c->written)
      ++written;
  }
  each_loop_block(scan.loop, [&](IlBlock *b) { g_tables[b]; });
  scan.preheader_changed = true;
  for (IlBlock *b : exits.blocks) {
    g_tables[b];
    if (std::find(scan.exit_code.begin(), scan.exit_code.end(), b) == scan.exit_code.end())
      scan.exit_code.push_back(b);
  }
  // Code behind the closing branch of the tail block runs after the loop:
  // there, behind the stores back, a list gives the places up.
  if (IlNode *at = exits.after_back_edge) {
    for (size_t k = 0; k < written && at->next != nullptr; ++k)
      at = at->next;
    IlBlock *tail = scan.loop->tail->block;
    for (size_t k = 0; k < chosen.size(); ++k)
      opt_record_register_binding(at, chosen[k]->symbol, chosen[k]->offset, tail, 0,
                                  static_cast<uint8_t>(kFirstFloating + k));
  }
}

bool scan_loop(Scan &scan) {
  LoopRecord *loop = scan.loop;
  scan.exposed = &loop_address_taken();
  if (ProcExt *p = opt_state.proc_symbol != nullptr ? opt_state.proc_symbol->proc() : nullptr)
    scan.exposed_locals = p->flag_bytes[0] & PROC_HAS_EXPOSED_LOCALS;
  // The loop's statements end with its closing branch; what follows it in
  // the tail block runs after the loop.
  bool past_end = false;
  each_loop_block(loop, [&](IlBlock *b) {
    scan.block_complex = 0;
    for (IlNode *s = b->first; s != nullptr && !past_end; s = s->next) {
      if (s->opcode == 63)
        scan.global_label = true;
      // A binding list names what inner loops hold; it is no access.
      if (s->opcode == 132) {
        for (IlNode *item = s; item != nullptr && item->opcode == 132;
             item = item->operand_count > 0 ? item->operands[0] : nullptr)
          if (general_register(item->value1))
            scan.named_registers |= bit(static_cast<uint8_t>(item->value1));
      } else if (!transparent(s) || s->opcode == 131) {
        scan_tree(scan, s);
        // Stores run whenever the statement before them ran; anything else
        // may branch.
        if (s->opcode != 12 && s->opcode != 26 && s->opcode != 131)
          scan.no_jump_yet = false;
      }
      past_end = s == loop->back_edge;
    }
    scan.no_jump_yet = false;
    scan.complex_addresses = std::max(scan.complex_addresses, scan.block_complex);
  });
  for (int r = 1; r <= 6; ++r)
    loop->reg_needs[r - 1] = scan.needs[r];
  loop->call_mask = scan.call_mask;
  if (scan.global_label)
    return false;
  reject_reachable(scan);
  return true;
}

} // namespace

void pass_loop_reg_assign(OptLoop *base, IlBlock *) {
  timer_phase_begin(&phase_timer, PHASE_LOOP_REG_ASSIGN);
  ++opt_pass_number;
  LoopRecord *loop = loop_record(base);
  if (base == loop_list()) // the procedure's first loop
    g_tables.clear();
  // A loop nothing runs before, one entered other than through its header
  // or one inside a guarded region keeps its variables in memory.
  bool usable = loop->head->previous != nullptr && loop_find_exits(loop) != nullptr &&
                !(loop->flags & (LOOP_IN_GUARDED_REGION | LOOP_HAS_GLOBAL_LABEL));
  if (usable) {
    Scan scan;
    scan.loop = loop;
    if (scan_loop(scan)) {
      assign_floats(scan);
      assign_integers(scan);
    }
    if (scan.preheader_changed || !scan.exit_code.empty())
      loop_revisit(loop, scan.preheader_changed, scan.exit_code);
  }
  timer_phase_end(&phase_timer, PHASE_LOOP_REG_ASSIGN);
}

const LoopBlockRegisters *loop_block_registers(const IlBlock *block) {
  auto it = g_tables.find(block);
  return it != g_tables.end() ? &it->second : nullptr;
}

void loop_reg_assign_install() { opt_phases.loop_reg_assign = pass_loop_reg_assign; }
