// Loop Build: block numbers, predecessor and successor sets, and the loops
// found from the backward jumps, inner loops first.
#include "opt/loops.h"

#include "driver/timer.h"
#include "il/il.h"
#include "opt/flow_rules.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

enum : int8_t { PHASE_LOOP_BUILD = 33 };

struct LoopState {
  std::vector<std::unique_ptr<FlowBlock>> blocks; // by number
  std::unordered_map<const IlBlock *, FlowBlock *> by_block;
  std::unordered_map<const IlSymbol *, FlowBlock *> by_label;
  std::vector<std::unique_ptr<LoopRecord>> records;
  LoopRecord *head = nullptr;
  FlowBlock *first = nullptr;
  // Gathered on first request after a loop build.
  std::unordered_set<const IlSymbol *> address_taken;
  bool address_taken_known = false;
};
LoopState state;

void note_address_taken(const IlNode *n) {
  if (n->opcode == 29 || n->opcode == 28)
    state.address_taken.insert(n->symbol);
  for (int i = 0; i < n->operand_count; ++i)
    if (n->operands[i] != nullptr)
      note_address_taken(n->operands[i]);
}

bool transparent(const IlNode *s) { return il_attr_table[s->opcode].attributes & IL_TRANSPARENT; }

IlNode *last_real(const IlBlock *b) {
  if (b->first == nullptr)
    return nullptr;
  for (IlNode *s = b->first->prev;; s = s->prev) {
    if (!transparent(s))
      return s;
    if (s == b->first)
      return nullptr;
  }
}

bool begins_with_label(const IlBlock *b) {
  return b->first != nullptr && (b->first->opcode == 33 || b->first->opcode == 63);
}

void add_edge(FlowBlock *from, FlowBlock *to) {
  from->successors.set(to->index);
  to->predecessors.set(from->index);
}

FlowBlock *new_flow_block(IlBlock *b) {
  auto fb = std::make_unique<FlowBlock>();
  fb->index = static_cast<uint32_t>(state.blocks.size());
  fb->block = b;
  FlowBlock *raw = fb.get();
  state.blocks.push_back(std::move(fb));
  state.by_block[b] = raw;
  if (begins_with_label(b) && b->first->symbol != nullptr)
    state.by_label[b->first->symbol] = raw;
  return raw;
}

void unlink(LoopRecord *r) {
  if (r->previous != nullptr)
    r->previous->next = r->next;
  else
    state.head = loop_record(r->next);
  if (r->next != nullptr)
    loop_record(r->next)->previous = r->previous;
  r->next = nullptr;
  r->previous = nullptr;
}

void insert_after(LoopRecord *r, LoopRecord *after) {
  r->previous = after;
  if (after == nullptr) {
    r->next = state.head;
    if (state.head != nullptr)
      state.head->previous = r;
    state.head = r;
    return;
  }
  r->next = after->next;
  if (after->next != nullptr)
    loop_record(after->next)->previous = r;
  after->next = r;
}

LoopRecord *list_last() {
  LoopRecord *r = state.head;
  while (r != nullptr && r->next != nullptr)
    r = loop_record(r->next);
  return r;
}

void record_back_edge(FlowBlock *header, FlowBlock *from, IlNode *jump) {
  for (LoopRecord *r = state.head; r != nullptr; r = loop_record(r->next)) {
    if (r->head != header)
      continue;
    r->tail = from;
    r->back_edge = jump;
    // Stay behind every loop nested in this one.
    LoopRecord *after = r;
    while (after->next != nullptr && loop_record(after->next)->head->index > header->index)
      after = loop_record(after->next);
    if (after != r) {
      unlink(r);
      insert_after(r, after);
    }
    return;
  }
  auto rec = std::make_unique<LoopRecord>();
  LoopRecord *r = rec.get();
  *static_cast<OptLoop *>(r) = OptLoop{};
  r->head = header;
  r->header = header->block;
  r->tail = from;
  r->back_edge = jump;
  r->previous = nullptr;
  r->preheader = nullptr;
  r->level = 0;
  state.records.push_back(std::move(rec));
  insert_after(r, list_last());
}

bool validate(LoopRecord *r) {
  uint32_t h = r->head->index, t = r->tail->index;
  if (h != t) {
    for (FlowBlock *b = r->head->next; b != nullptr && b->index <= t; b = b->next)
      for (uint32_t p = 0; p < b->predecessors.words.size() * 32; ++p)
        if (b->predecessors.test(p) && (p < h || p > t))
          return false;
  }
  BlockSet body;
  body.set(h);
  body.set(t);
  if (h != t && !blockset_walk_preds(r->tail, body))
    return false;
  for (FlowBlock *b = r->head; b != nullptr && b->index <= t; b = b->next)
    body.set(b->index);
  r->body = std::move(body);
  return true;
}

void set_loop_head_flag(const FlowBlock *b, bool on) {
  if (!begins_with_label(b->block) || b->block->first->symbol == nullptr)
    return;
  if (LabelExt *l = b->block->first->symbol->label()) {
    if (on)
      l->label_flags |= LABEL_LOOP_HEAD;
    else
      l->label_flags &= ~uint32_t(LABEL_LOOP_HEAD);
  }
}

// Points the label operand of `s` (or its cases) from `from` to `to`.
void redirect(IlNode *s, const IlSymbol *from, IlSymbol *to) {
  if ((il_attr_table[s->opcode].attributes & IL_LABEL_OPERAND) && s->symbol == from)
    s->symbol = to;
  if (s->opcode == 118) {
    if (s->symbol == from)
      s->symbol = to;
    if (s->attach_kind == ATTACH_CASE_LIST)
      for (auto *k = static_cast<CaseRecord *>(s->attach); k != nullptr; k = k->link)
        if (k->label == from)
          k->label = to;
  }
}

bool falls_through(const FlowBlock *b) {
  IlNode *last = last_real(b->block);
  return last == nullptr || !(il_attr_table[last->opcode].attributes & IL_NO_FALLTHROUGH);
}

bool is_jump(const IlNode *s) { return s->opcode == 8 || s->opcode == 9 || s->opcode == 10; }

bool leaves_block(const IlNode *s) {
  return is_jump(s) || s->opcode == 31 || s->opcode == 80 || s->opcode == 118 ||
         (il_attr_table[s->opcode].attributes & IL_LABEL_OPERAND);
}

bool label_in_body(const LoopRecord *loop, const IlSymbol *label) {
  FlowBlock *t = flow_block_of_label(label);
  return t != nullptr && loop->body.test(t->index);
}

void note_exit(LoopRecord *loop, IlSymbol *label, IlNode *s, bool conditional) {
  for (LoopExit &e : loop->exit_targets) {
    if (e.label != label)
      continue;
    ++e.uses;
    if (e.jumps.back() != s)
      e.jumps.push_back(s);
    e.conditional = e.conditional || conditional;
    return;
  }
  LoopExit e;
  e.label = label;
  e.block = flow_block_of_label(label);
  e.uses = 1;
  e.jumps.push_back(s);
  e.conditional = conditional;
  loop->exit_targets.push_back(std::move(e));
}

void note_exits_of(LoopRecord *loop, IlNode *s) {
  if (s->opcode == 31) {
    loop->exit_jumps.push_back(s);
    return;
  }
  if (s->opcode == 118) {
    auto note_case = [&](IlSymbol *label) {
      if (label == nullptr || label_in_body(loop, label))
        return;
      note_exit(loop, label, s, true);
      loop->flags |= LOOP_HAS_SIDE_EXITS;
    };
    note_case(s->symbol);
    if (s->attach_kind == ATTACH_CASE_LIST)
      for (auto *k = static_cast<CaseRecord *>(s->attach); k != nullptr; k = k->link)
        note_case(k->label);
    return;
  }
  if (!is_jump(s) || label_in_body(loop, s->symbol))
    return;
  if (s->opcode == 10) {
    loop->exit_jumps.push_back(s);
    note_exit(loop, s->symbol, s, false);
    return;
  }
  note_exit(loop, s->symbol, s, true);
  loop->flags |= LOOP_HAS_SIDE_EXITS;
}

// The loops other than `loop` whose blocks hold `at` take a block made in
// front of it; false when `at` heads a loop enclosing `loop`, whose run the
// new block would leave.
bool enclosing_runs_allow(const LoopRecord *loop, const FlowBlock *at) {
  for (LoopRecord *r = state.head; r != nullptr; r = loop_record(r->next))
    if (r != loop && r->head == at && r->body.test(loop->head->index))
      return false;
  return true;
}

void join_enclosing_runs(const LoopRecord *loop, const FlowBlock *at, const FlowBlock *made) {
  for (LoopRecord *r = state.head; r != nullptr; r = loop_record(r->next))
    if (r != loop && r->head != at && r->body.test(at->index))
      r->body.set(made->index);
}

// Moves the edges from the loop's blocks to `to` onto a new block in front of it.
FlowBlock *split_for_loop(LoopRecord *loop, FlowBlock *to) {
  FlowBlock *made = flow_block_insert_before(to);
  for (uint32_t i = 0; i < to->predecessors.words.size() * 32; ++i) {
    if (!to->predecessors.test(i) || !loop->body.test(i))
      continue;
    FlowBlock *from = flow_block_number(i);
    to->predecessors.clear(i);
    from->successors.clear(to->index);
    add_edge(from, made);
  }
  add_edge(made, to);
  join_enclosing_runs(loop, to, made);
  return made;
}

bool only_loop_reaches(const LoopRecord *loop, const FlowBlock *b) {
  for (uint32_t i = 0; i < b->predecessors.words.size() * 32; ++i)
    if (b->predecessors.test(i) && !loop->body.test(i))
      return false;
  return true;
}

// Whether every exit can get a block of its own: no return, no transfer
// after the back edge, and each shared target can take a block in front.
bool exits_can_separate(const LoopRecord *loop) {
  if (std::any_of(loop->exit_jumps.begin(), loop->exit_jumps.end(),
                  [](const IlNode *s) { return s->opcode == 31; }))
    return false;
  for (IlNode *s = loop->back_edge->next; s != nullptr; s = s->next)
    if (leaves_block(s))
      return false;
  for (const LoopExit &e : loop->exit_targets) {
    if (e.block == nullptr)
      return false;
    if (only_loop_reaches(loop, e.block))
      continue;
    FlowBlock *before = e.block->previous;
    if (before != nullptr && !loop->body.test(before->index) && falls_through(before))
      return false;
    if (!enclosing_runs_allow(loop, e.block))
      return false;
  }
  return true;
}

} // namespace

bool BlockSet::empty() const {
  for (uint32_t w : words)
    if (w != 0)
      return false;
  return true;
}

bool blockset_is_subset(const BlockSet &a, const BlockSet &b) {
  for (size_t i = 0; i < a.words.size(); ++i) {
    uint32_t in_b = i < b.words.size() ? b.words[i] : 0;
    if (a.words[i] & ~in_b)
      return false;
  }
  return true;
}

FlowBlock *flow_block_of(const IlBlock *block) {
  auto it = state.by_block.find(block);
  return it != state.by_block.end() ? it->second : nullptr;
}

FlowBlock *flow_block_number(uint32_t index) {
  return index < state.blocks.size() ? state.blocks[index].get() : nullptr;
}

FlowBlock *flow_block_of_label(const IlSymbol *label) {
  auto it = state.by_label.find(label);
  return it != state.by_label.end() ? it->second : nullptr;
}

bool blockset_walk_preds(FlowBlock *block, BlockSet &set) {
  // Iterative form of the recursive walk: every path back must meet the set.
  std::vector<FlowBlock *> work{block};
  while (!work.empty()) {
    FlowBlock *b = work.back();
    work.pop_back();
    bool any = false;
    for (uint32_t w = 0; w < b->predecessors.words.size(); ++w) {
      if (b->predecessors.words[w] == 0)
        continue;
      for (uint32_t bit = 0; bit < 32; ++bit) {
        if (!((b->predecessors.words[w] >> bit) & 1))
          continue;
        any = true;
        uint32_t p = w * 32 + bit;
        if (set.test(p))
          continue;
        set.set(p);
        work.push_back(flow_block_number(p));
      }
    }
    if (!any)
      return false;
  }
  return true;
}

// The heads-a-loop marks stay for the walks after the loop phases.
void loop_list_free() { state = LoopState{}; }

OptLoop *loop_list() { return state.head; }

const std::unordered_set<const IlSymbol *> &loop_address_taken() {
  if (!state.address_taken_known) {
    for (IlBlock *b = opt_state.current_proc; b != nullptr; b = b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        note_address_taken(s);
    state.address_taken_known = true;
  }
  return state.address_taken;
}

bool pass_loop_build(IlBlock *first) {
  timer_phase_begin(&phase_timer, PHASE_LOOP_BUILD);
  if (!state.blocks.empty() || state.head != nullptr || state.address_taken_known)
    loop_list_free();
  FlowBlock *previous = nullptr;
  for (IlBlock *b = first; b != nullptr; b = b->next) {
    FlowBlock *fb = new_flow_block(b);
    fb->previous = previous;
    if (previous != nullptr)
      previous->next = fb;
    else
      state.first = fb;
    previous = fb;
    set_loop_head_flag(fb, false);
  }
  for (FlowBlock *fb = state.first; fb != nullptr; fb = fb->next) {
    for (IlNode *s = fb->block->first; s != nullptr; s = s->next) {
      if (s->opcode == 80) {
        loop_list_free();
        timer_phase_end(&phase_timer, PHASE_LOOP_BUILD);
        return false;
      }
      if (s->opcode == 8 || s->opcode == 9 || s->opcode == 10) {
        FlowBlock *t = flow_block_of_label(s->symbol);
        if (t == nullptr)
          continue;
        add_edge(fb, t);
        if (t->index <= fb->index)
          record_back_edge(t, fb, s);
      } else if (s->opcode == 118) {
        if (FlowBlock *t = flow_block_of_label(s->symbol))
          add_edge(fb, t);
        if (s->attach_kind == ATTACH_CASE_LIST)
          for (auto *k = static_cast<CaseRecord *>(s->attach); k != nullptr; k = k->link)
            if (FlowBlock *t = flow_block_of_label(k->label))
              add_edge(fb, t);
      }
    }
    IlNode *last = last_real(fb->block);
    if (fb->next != nullptr &&
        (last == nullptr || !(il_attr_table[last->opcode].attributes & IL_NO_FALLTHROUGH)))
      add_edge(fb, fb->next);
  }
  for (LoopRecord *r = state.head; r != nullptr;) {
    LoopRecord *next = loop_record(r->next);
    if (!validate(r)) {
      unlink(r);
      r = next;
      continue;
    }
    LoopRecord *prev = r->previous;
    if (prev == nullptr)
      r->level = 1;
    else
      r->level = blockset_is_subset(prev->body, r->body) ? prev->level + 1 : prev->level;
    set_loop_head_flag(r->head, true);
    for (FlowBlock *b = r->head; b != nullptr && b->index <= r->tail->index; b = b->next)
      if (b->block->first != nullptr && b->block->first->opcode == 63)
        r->flags |= LOOP_HAS_GLOBAL_LABEL;
    r = next;
  }
  timer_phase_end(&phase_timer, PHASE_LOOP_BUILD);
  return true;
}

FlowBlock *flow_block_insert_before(FlowBlock *block) {
  IlBlock *b = block->block;
  IlBlock *nb = il_new_block();
  IlNode *label = il_new_label_stmt(sym_new_block_label());
  label->pass_stamp = opt_pass_number;
  il_append_stmt(&nb->first, label);
  nb->loop_depth = b->loop_depth;
  nb->next = b;
  nb->prev = b->prev;
  b->prev->next = nb;
  b->prev = nb;
  FlowBlock *fb = new_flow_block(nb);
  fb->next = block;
  fb->previous = block->previous;
  if (block->previous != nullptr)
    block->previous->next = fb;
  block->previous = fb;
  return fb;
}

IlBlock *loop_preheader(LoopRecord *loop) {
  if (loop->preheader != nullptr)
    return loop->preheader->block;
  FlowBlock *header = loop->head;
  FlowBlock *p = header->previous;
  bool usable = p != nullptr;
  if (usable) {
    BlockSet scratch;
    scratch.set(header->index);
    scratch.set(p->index);
    usable = blockset_walk_preds(header, scratch);
    scratch.clear(p->index);
    for (uint32_t i = 0; i < scratch.words.size() * 32; ++i)
      if (loop->body.test(i))
        scratch.clear(i);
    usable = usable && scratch.empty();
  }
  if (usable) {
    IlNode *last = last_real(p->block);
    if (last != nullptr && (il_attr_table[last->opcode].attributes & IL_NO_FALLTHROUGH))
      usable = false;
    for (IlNode *s = last; usable && s != nullptr; s = s == p->block->first ? nullptr : s->prev)
      if ((s->opcode == 8 || s->opcode == 9) && s->symbol == header->block->first->symbol)
        usable = false;
  }
  if (usable) {
    loop->preheader = p;
    return p->block;
  }
  FlowBlock *nb = flow_block_insert_before(header);
  IlSymbol *old_label = header->block->first->symbol;
  IlSymbol *new_label = nb->block->first->symbol;
  for (uint32_t i = 0; i < header->predecessors.words.size() * 32; ++i) {
    if (!header->predecessors.test(i) || i == header->index || loop->body.test(i))
      continue;
    FlowBlock *from = flow_block_number(i);
    for (IlNode *s = from->block->first; s != nullptr; s = s->next)
      redirect(s, old_label, new_label);
    header->predecessors.clear(i);
    nb->predecessors.set(i);
    from->successors.clear(header->index);
    from->successors.set(nb->index);
  }
  add_edge(nb, header);
  for (LoopRecord *r = loop_record(loop->next); r != nullptr; r = loop_record(r->next))
    if (r->body.test(header->index))
      r->body.set(nb->index);
  loop->preheader = nb;
  return nb->block;
}

void loop_discard(LoopRecord *loop) {
  unlink(loop);
  loop->body.words.clear();
  loop->exit_jumps.clear();
  loop->exit_targets.clear();
}

void flow_block_remove(FlowBlock *block) {
  if (block->previous != nullptr)
    block->previous->next = block->next;
  else
    state.first = block->next;
  if (block->next != nullptr)
    block->next->previous = block->previous;
  block->previous = block->next = nullptr;
  state.by_block.erase(block->block);
  for (auto it = state.by_label.begin(); it != state.by_label.end();)
    it = it->second == block ? state.by_label.erase(it) : std::next(it);
  block->block = nullptr;
}

IlNode *loop_find_exits(LoopRecord *loop) {
  if (loop->exits_found)
    return loop->end_statement;
  if (loop->back_edge == nullptr)
    return nullptr;
  loop->exits_found = true;
  bool at_end = false;
  for (FlowBlock *b = loop->head; b != nullptr && !at_end; b = b->next) {
    for (IlNode *s = b->block->first; s != nullptr && !at_end; s = s->next) {
      if (s == loop->back_edge) {
        at_end = true;
        continue;
      }
      note_exits_of(loop, s);
    }
    if (b == loop->tail)
      break;
  }
  IlNode *end = loop->back_edge;
  if (end->opcode != 10 && (loop->flags & LOOP_HAS_SIDE_EXITS)) {
    end = nullptr;
    for (IlNode *s = loop->back_edge->next; s != nullptr && end == nullptr; s = s->next)
      if ((il_attr_table[s->opcode].attributes & IL_LABEL_OPERAND) || s->opcode == 118)
        end = s;
  }
  loop->end_statement = end;
  return end;
}

void loop_forget_exits(LoopRecord *loop) {
  loop->exits_found = false;
  loop->end_statement = nullptr;
  loop->exit_jumps.clear();
  loop->exit_targets.clear();
  loop->flags &= static_cast<uint8_t>(~(LOOP_HAS_SIDE_EXITS | LOOP_EXITS_PREPARED));
  loop->exits_separate = false;
  loop->exit_block = nullptr;
}

bool loop_prepare_exits(LoopRecord *loop) {
  if (loop->flags & LOOP_EXITS_PREPARED)
    return loop->exits_separate;
  loop_find_exits(loop);
  loop->flags |= LOOP_EXITS_PREPARED;
  // All or nothing: a loop whose exits cannot all be separated is left as it is.
  if (!exits_can_separate(loop))
    return false;
  for (LoopExit &e : loop->exit_targets) {
    if (only_loop_reaches(loop, e.block))
      continue;
    FlowBlock *made = split_for_loop(loop, e.block);
    for (IlNode *s : e.jumps)
      redirect(s, e.label, made->block->first->symbol);
    e.block = made;
  }
  FlowBlock *after = loop->tail->next;
  if (after != nullptr && falls_through(loop->tail))
    loop->exit_block = only_loop_reaches(loop, after) ? after : split_for_loop(loop, after);
  loop->exits_separate = true;
  return true;
}

void loop_build_install() {
  opt_phases.loop_build = pass_loop_build;
  opt_phases.loop_list = loop_list;
  opt_phases.loop_list_free = loop_list_free;
}

void loops_install() {
  loop_build_install();
  opt_phases.invariant = pass_invariant;
}
