// Transform #2: the object pointer and the thread-storage address kept in
// holders filled once per entry, and the code leading to a never-returning
// call moved behind the last block.
#include "il/transform2.h"

#include "driver/options.h"
#include "driver/timer.h"
#include "il/il.h"
#include "il/transform1.h"
#include "il/transforms.h"
#include "il/unshare.h"
#include "opt/lists.h"
#include "opt/register_bindings.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <cstring>

namespace {

// Scans the blocks for direct calls of __tovThis and __getTLSindex and turns them in place into
// loads of a temporary, created at the first such call. The same scan puts a return behind calls
// that never come back and moves the code leading to them to the end of the procedure. The
// temporaries are filled at the entries only after the scan; otherwise the __getTLSindex call in
// the fill would itself become a load of the still empty temporary. Transform2Services adds the
// pass in front of the services installed before it.
IlSymbol *g_tlss_index = nullptr;
IlSymbol *g_imp_tls_get_value = nullptr;
IlSymbol *g_tls_get_value = nullptr;

bool names(const IlSymbol *s, const char *name) {
  size_t n = std::strlen(name);
  return s != nullptr && s->name_length == n && std::memcmp(s->name, name, n) == 0;
}

// A direct call of the routine `name`.
bool plain_call_of(const IlNode *t, const char *name) {
  return il_is_plain_direct_call(t) && names(t->symbol, name);
}

bool transparent(const IlNode *s) {
  return (il_attr_table[s->opcode].attributes & IL_TRANSPARENT) != 0;
}

IlNode *next_real(IlNode *s) {
  for (s = s->next; s != nullptr && transparent(s); s = s->next) {
  }
  return s;
}

// Turns a call into a load of `holder`, in place so that every use sees it.
void turn_into_holder_load(IlNode *call, IlSymbol *holder) {
  for (int i = 0; i < call->operand_count; ++i)
    il_release_node(call->operands[i], true);
  xf_drop_aliases(call);
  call->opcode = 30;
  call->operand_count = 0;
  call->symbol = holder;
  call->sym_class = holder->storage_class;
  call->data_type = holder->data_type;
  call->size = holder->size;
  call->height = 1;
  xf_alias(call, holder, ALIAS_READ);
}

bool never_returns(const IlSymbol *routine) {
  const ProcExt *p = routine != nullptr ? routine->proc() : nullptr;
  return p != nullptr && (proc_flag_word(p) & PF_NEVER_RETURNS) != 0;
}

// Copies bit 0x01 of the routine's call info into its flag word, where never_returns looks for it.
void mark_never_returning(IlSymbol *routine) {
  ProcExt *p = routine != nullptr ? routine->proc() : nullptr;
  if (p != nullptr && p->call_info != nullptr && (p->call_info->bytes[0] & 0x01) != 0)
    proc_set_flags(p, PF_NEVER_RETURNS);
}

IlNode *new_return() {
  IlNode *r = il_new_node(31, 2);
  r->value1 = 1;
  r->height = 1;
  r->use_count = r->ref_count = 1;
  return r;
}

// A new block holding the statements from `from` to the end of `block`.
IlBlock *split_off(IlBlock *block, IlNode *from) {
  IlBlock *moved = il_new_block();
  // Both links are read before anything is cut, since the first statement's prev names the last
  // one. Splitting A, B, C, D at C sets A's prev to B and C's prev to D. `from` must not be the
  // block's first statement, because its prev would then be the last statement.
  IlNode *last = block->first->prev;
  IlNode *before = from->prev;
  before->next = nullptr;
  block->first->prev = before;
  moved->first = from;
  from->prev = last;
  moved->flags = block->flags;
  return moved;
}

// b must not be the first block, whose prev names the last one. Taking out the last block makes
// its predecessor the new last.
void unlink_block(IlBlock *first, IlBlock *b) {
  IlBlock *prev = b->prev;
  prev->next = b->next;
  if (b->next != nullptr)
    b->next->prev = prev;
  else
    first->prev = prev;
  b->next = nullptr;
}

// Moves the code that leads to the never-returning call `s` of `block`
// behind the procedure's last block. Answers the moved block, or null.
IlBlock *move_out_of_line(IlBlock *first, IlBlock *block, IlNode *s, IlBlock **other) {
  *other = block;
  IlNode *jump = nullptr;
  // Looks back for the nearest conditional jump. The walk has to stop at the block's first
  // statement, whose prev leads round to the last one.
  if (s != block->first) {
    for (IlNode *t = s->prev; t != nullptr; t = t->prev) {
      if (t->opcode == 8 || t->opcode == 9) {
        jump = t;
        break;
      }
      if (t == block->first)
        break;
    }
  }
  if (jump != nullptr) {
    IlSymbol *label = sym_new_block_label();
    IlNode *label_stmt = il_new_label_stmt(label);
    IlNode *to_old = il_new_jump(jump->symbol);
    // The condition is reversed, so that a jump to L followed by the code for the call becomes a
    // jump to the new label followed by a jump to L. The code after the new label then moves to
    // the end, and the usual path no longer runs through it.
    jump->opcode = jump->opcode == 8 ? 9 : 8;
    jump->symbol = label;
    il_insert_after(to_old, jump);
    il_insert_after(label_stmt, to_old);
    IlBlock *moved = split_off(block, label_stmt);
    xf_link_block_after(first->prev, moved);
    return moved;
  }
  // With no jump to reverse, the whole block can move, but only if it is neither the first nor an
  // entry and starts with an opcode 33 statement, whose symbol gives the predecessor something to
  // jump to.
  IlNode *head = il_first_real_stmt(block->first);
  if (block == first || head == nullptr || head->opcode == 40 || block->first->opcode != 33)
    return nullptr;
  IlBlock *last = first->prev;
  if (last == block)
    return nullptr;
  IlBlock *before = block->prev;
  *other = before;
  // The predecessor may have run straight into this block. Unless its last statement that counts
  // already prevents that, it gets an explicit jump before the block is taken out.
  IlNode *tail = before->first != nullptr ? before->first->prev : nullptr;
  while (tail != nullptr && transparent(tail) && tail != before->first)
    tail = tail->prev;
  if (tail == nullptr || transparent(tail) ||
      (il_attr_table[tail->opcode].attributes & IL_NO_FALLTHROUGH) == 0)
    il_append_stmt(&before->first, il_new_jump(block->first->symbol));
  unlink_block(first, block);
  xf_link_block_after(last, block);
  return block;
}

IlNode *store_into(IlSymbol *holder, IlNode *value) {
  IlNode *st = il_new_node(12, 1);
  st->symbol = holder;
  st->sym_class = holder->storage_class;
  st->data_type = holder->data_type;
  st->size = holder->size;
  st->use_count = st->ref_count = 1;
  xf_set_operand(st, 0, value);
  st->height = static_cast<int16_t>(value->height + 1);
  xf_alias(st, holder, ALIAS_WRITTEN);
  return st;
}

// Normally a call of __getTLSindex. With the unit option set, it is a call through the import
// pointer of TlsGetValue with __tlss_index as its argument; the three symbols for that are created
// once.
IlNode *tls_value() {
  if (!backend_options.unit_opt_00000020) {
    if (tls_index_routine == nullptr)
      tls_index_routine = sym_find_or_add_external("__getTLSindex", 13, 66, 0, 4, 5);
    IlNode *c = xf_new(39, 0, 5, 4);
    c->symbol = tls_index_routine;
    c->sym_class = 0;
    c->height = 1;
    xf_alias(c, tls_index_routine, ALIAS_READ);
    return c;
  }
  if (g_tlss_index == nullptr) {
    g_tlss_index = sym_create("__tlss_index", 12, 5, 4, 6);
    g_imp_tls_get_value = sym_create("__imp__TlsGetValue@4", 20, 4, 4, 6);
    g_tls_get_value = sym_find_or_add_external("_TlsGetValue@4", 14, 11, 17, 4, 4);
  }
  IlNode *c = xf_new(41, 2, 5, 4);
  c->symbol = g_tls_get_value;
  c->sym_class = 17;
  xf_set_operand(c, 0, xf_reference(g_imp_tls_get_value, 2, 4, ALIAS_READ));
  xf_set_operand(c, 1, xf_reference(g_tlss_index, 5, 4, ALIAS_READ));
  c->height = 2;
  xf_alias(c, g_tls_get_value, ALIAS_READ);
  return c;
}

// The object pointer as it arrives, in edx.
constexpr uint8_t kObjectRegister = 4;

IlNode *object_pointer(IlSymbol *holder) {
  IlNode *r = xf_new(130, 0, 4, 4);
  r->symbol = holder;
  r->sym_class = holder->storage_class;
  r->value1 = kObjectRegister;
  r->height = 1;
  xf_alias(r, holder, ALIAS_READ);
  return r;
}

// Fills the holders once at every entry of the procedure.
void fill_at_entries(IlBlock *first, IlSymbol *object_holder, IlSymbol *tls_holder) {
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    IlNode *e = il_first_real_stmt(b->first);
    if (e == nullptr || (e->opcode != 40 && e->opcode != 129))
      continue;
    // Moves past the opcode 37 and 11 statements right after the entry, so that the stores come
    // behind the parameters.
    IlNode *point = e;
    for (IlNode *t = e->next; t != nullptr && (t->opcode == 37 || t->opcode == 11); t = t->next)
      point = t;
    if (tls_holder != nullptr)
      il_insert_after(store_into(tls_holder, tls_value()), point);
    if (object_holder != nullptr) {
      // Inserted after the same point as the thread-storage store, and later, so it ends up ahead
      // of it. The object pointer arrives in edx, which the call in that other store may
      // overwrite.
      il_insert_after(store_into(object_holder, object_pointer(object_holder)), point);
      opt_record_register_binding(point, object_holder, 0, b, 0, kObjectRegister);
    }
  }
}

// Supplies its own second transform and hands the other requests to the services it wraps.
class Transform2Services final : public TransformServices {
public:
  explicit Transform2Services(TransformServices *rest) : rest_(rest) {}
  void lift_calls(IlNode *statement, IlBlock *block) override {
    rest_->lift_calls(statement, block);
  }
  void pass_transform1(IlBlock *first) override { rest_->pass_transform1(first); }
  void pass_transform2(IlBlock *first) override { il_transform2(first); }
  KeptProc *pass_inlining() override { return rest_->pass_inlining(); }
  bool inl_expand_call(IlNode *s, KeptProc *k) override { return rest_->inl_expand_call(s, k); }
  void inl_record_call(IlSymbol *a, IlSymbol *b) override { rest_->inl_record_call(a, b); }

private:
  TransformServices *rest_;
};

} // namespace

void il_transform2(IlBlock *first) {
  if (first == nullptr)
    return;
  timer_phase_begin(&phase_timer, PHASE_TRANSFORM2);
  IlSymbol *object_holder = nullptr;
  IlSymbol *tls_holder = nullptr;
  IlBlock *block = first;
  while (block != nullptr) {
    // Fetched before the scan, because moving this block to the end changes its next link and the
    // blocks in between would be skipped.
    IlBlock *next_block = block->next;
    for (IlNode *s = block->first; s != nullptr;) {
      IlNode *next = s->next;
      // Looks through an opcode 52 statement to the call below it, the shape that xf_tls_call
      // builds.
      IlNode *t = s->opcode == 52 && s->operand_count > 0 ? s->operands[0] : s;
      if (plain_call_of(t, "__tovThis")) {
        if (object_holder == nullptr)
          object_holder = frame_services().sym_new_temporary(cur_proc, 4, 4);
        turn_into_holder_load(t, object_holder);
      } else if (plain_call_of(t, "__getTLSindex")) {
        if (tls_holder == nullptr)
          tls_holder = frame_services().sym_new_temporary(cur_proc, 5, 4);
        turn_into_holder_load(t, tls_holder);
      }
      if (xf_is_call(t)) {
        // Below level 3 the call info is not consulted, but a flag that is already set still
        // counts.
        if (backend_options.opt_level >= 3)
          mark_never_returning(t->symbol);
        if (never_returns(t->symbol)) {
          IlNode *r = next_real(s);
          // Such a return shows that the call was dealt with before, as when the scan reaches a
          // block it moved to the end, so it is not moved again.
          if (r != nullptr && r->opcode == 31 && r->value1 == 1) {
            s = next;
            continue;
          }
          if (r != nullptr && r->opcode == 31)
            r->value1 = 1;
          else
            il_insert_after(new_return(), s);
          IlBlock *other = nullptr;
          IlBlock *moved = move_out_of_line(first, block, s, &other);
          if (moved != nullptr && backend_options.opt_level < 3)
            il_unshare_between_lists(other, moved, nullptr, cur_proc);
          if (moved != nullptr)
            break; // the rest of this block went with it
        }
      }
      s = next;
    }
    block = next_block;
  }
  if (object_holder != nullptr || tls_holder != nullptr)
    fill_at_entries(first, object_holder, tls_holder);
  timer_phase_end(&phase_timer, PHASE_TRANSFORM2);
}

void transform2_install() {
  static Transform2Services *installed = nullptr;
  // Does nothing while this object is still the current one. If other services were installed
  // since, a new wrapper goes around them.
  if (installed != nullptr && &transform_services() == installed)
    return;
  installed = new Transform2Services(&transform_services());
  set_transform_services(installed);
}

// The three go together, since tls_value tests only the first before it creates them all.
void transform2_reset() { g_tlss_index = g_imp_tls_get_value = g_tls_get_value = nullptr; }
