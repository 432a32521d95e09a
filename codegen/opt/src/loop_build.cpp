// Loop Build: block numbers, predecessor and successor sets, and the loops
// found from the backward jumps, inner loops first.
#include "opt/loops.h"

#include "driver/timer.h"
#include "il/il.h"
#include "opt/flow_rules.h"
#include "opt/tree_utils.h"
#include "opt/walk.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace {

// Builds a flow graph over a chain of IL blocks, finds the loops in it and keeps both up to date
// while other code changes them. pass_loop_build numbers the blocks, adds the edges, records a
// loop for each header of a backward jump and drops those that validate refuses. The survivors
// form a linked list with inner loops before the loops around them, and `place` gives the position
// in it. Later calls find or make preheaders, gather and separate exits, and replace or remove
// blocks. Everything shares `state`, so its pointers hold only until loop_list_free or the next
// build.
enum : int8_t { PHASE_LOOP_BUILD = 33 };

// Owns every flow block and loop record; the other members are plain pointers into `blocks` and
// `records`. Removed blocks and discarded loops stay owned here, so stale table entries still
// point at live objects and can be checked.
struct LoopState {
  std::vector<std::unique_ptr<FlowBlock>> blocks; // by number
  std::unordered_map<const IlBlock *, FlowBlock *> by_block;
  std::unordered_map<const IlSymbol *, FlowBlock *> by_label;
  std::vector<std::unique_ptr<LoopRecord>> records;
  LoopRecord *head = nullptr;
  LoopRecord *last = nullptr;
  FlowBlock *first = nullptr;
  // By block number: the loop the block heads, and the loops whose body
  // took the block, whose tail it became and whose preheader it became (as
  // recorded; a reader checks that the record still says so).
  std::vector<LoopRecord *> by_head;
  std::vector<std::vector<LoopRecord *>> holders, tails, preheaders;
  // Gathered on first request after a loop build.
  std::unordered_set<const IlSymbol *> address_taken;
  // Kept apart from the set because an empty set is a valid answer and must not cause another
  // scan.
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

// Walks backwards from the last statement, which the first one's prev names. Gives null for an
// empty block and for one with only transparent statements.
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
  // The number is the slot in `blocks`, and slots are not reused. Blocks made after the build get
  // the highest numbers wherever they are placed, so from then on number order is not layout
  // order.
  fb->index = static_cast<uint32_t>(state.blocks.size());
  fb->block = b;
  FlowBlock *raw = fb.get();
  state.blocks.push_back(std::move(fb));
  state.by_block[b] = raw;
  // The label is registered from the block's first statement, so that statement must be in place
  // before this call.
  if (begins_with_label(b) && b->first->symbol != nullptr)
    state.by_label[b->first->symbol] = raw;
  return raw;
}

// Notes `r` under block number `index` of `table`, once.
void note_at(std::vector<std::vector<LoopRecord *>> &table, uint32_t index, LoopRecord *r) {
  if (index >= table.size())
    table.resize(index + 1);
  std::vector<LoopRecord *> &at = table[index];
  if (std::find(at.begin(), at.end(), r) == at.end())
    at.push_back(r);
}

// Returns a reference into the table. A caller that may add notes while looping has to copy the
// row first, since growing the table or row can move it.
const std::vector<LoopRecord *> &noted_at(const std::vector<std::vector<LoopRecord *>> &table,
                                          uint32_t index) {
  static const std::vector<LoopRecord *> none;
  return index < table.size() ? table[index] : none;
}

// The note under the former tail is left behind, which is why readers compare r->tail before using
// a row.
void set_tail(LoopRecord *r, FlowBlock *tail) {
  r->tail = tail;
  note_at(state.tails, tail->index, r);
}

void set_preheader(LoopRecord *r, FlowBlock *preheader) {
  r->preheader = preheader;
  note_at(state.preheaders, preheader->index, r);
}

// `r` must be on the list, because a record without a previous one is taken for the head. Clearing
// both links is what makes loop_listed false afterwards.
void unlink(LoopRecord *r) {
  if (state.last == r)
    state.last = r->previous;
  if (r->previous != nullptr)
    r->previous->next = r->next;
  else
    state.head = loop_record(r->next);
  if (r->next != nullptr)
    loop_record(r->next)->previous = r->previous;
  r->next = nullptr;
  r->previous = nullptr;
}

// A null `after` puts `r` at the front. On an empty list `last` is null too, so `r` becomes both
// head and last.
void insert_after(LoopRecord *r, LoopRecord *after) {
  if (state.last == after)
    state.last = r;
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

void record_back_edge(FlowBlock *header, FlowBlock *from, IlNode *jump) {
  if (LoopRecord *r =
          header->index < state.by_head.size() ? state.by_head[header->index] : nullptr) {
    // A further jump to a known header extends the same loop. Blocks are scanned in order, so
    // `from` is never before the old tail.
    set_tail(r, from);
    r->back_edge = jump;
    // Stay behind every loop nested in this one.
    LoopRecord *after = r;
    // Say jumps go 2 to 1, 4 to 3 and 5 to 1. Loop 1 is listed before loop 3 until the third jump,
    // which gives it tail 5 and moves it behind loop 3.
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
  set_tail(r, from);
  r->back_edge = jump;
  r->previous = nullptr;
  r->preheader = nullptr;
  r->level = 0;
  state.records.push_back(std::move(rec));
  if (header->index >= state.by_head.size())
    state.by_head.resize(header->index + 1, nullptr);
  state.by_head[header->index] = r;
  insert_after(r, state.last);
}

// Accepts a loop only if it is entered through its header. With head 2 and tail 5, a predecessor 7
// of block 4 refuses it, while a predecessor 3 is fine.
bool validate(LoopRecord *r) {
  uint32_t h = r->head->index, t = r->tail->index;
  if (h != t) {
    for (FlowBlock *b = r->head->next; b != nullptr && b->index <= t; b = b->next)
      if (b->predecessors.any([&](uint32_t p) { return p < h || p > t; }))
        return false;
  }
  BlockSet body;
  body.set(h);
  body.set(t);
  // Fails when a path back from the tail reaches a block without predecessors before it meets the
  // header.
  if (h != t && !blockset_walk_preds(r->tail, body))
    return false;
  // The body takes the whole run from head to tail, including blocks that the backward walk did
  // not reach.
  for (FlowBlock *b = r->head; b != nullptr && b->index <= t; b = b->next)
    body.set(b->index);
  r->body = std::move(body);
  r->body.each([&](uint32_t i) { note_at(state.holders, i, r); });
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
  // The default label and each case label are separate references, so all of them have to be
  // compared.
  if (s->opcode == 118) {
    if (s->symbol == from)
      s->symbol = to;
    if (s->attach_kind == ATTACH_CASE_LIST)
      for (auto *k = static_cast<CaseRecord *>(s->attach); k != nullptr; k = k->link)
        if (k->label == from)
          k->label = to;
  }
}

// A block with no real statement also runs on into the next one.
bool falls_through(const FlowBlock *b) {
  IlNode *last = last_real(b->block);
  return last == nullptr || !(il_attr_table[last->opcode].attributes & IL_NO_FALLTHROUGH);
}

bool is_jump(const IlNode *s) { return s->opcode == 8 || s->opcode == 9 || s->opcode == 10; }

bool leaves_block(const IlNode *s) {
  return is_jump(s) || s->opcode == 31 || s->opcode == 80 || s->opcode == 118 ||
         (il_attr_table[s->opcode].attributes & IL_LABEL_OPERAND);
}

// A label without a flow block counts as outside the loop.
bool label_in_body(const LoopRecord *loop, const IlSymbol *label) {
  FlowBlock *t = flow_block_of_label(label);
  return t != nullptr && loop->body.test(t->index);
}

void note_exit(LoopRecord *loop, IlSymbol *label, IlNode *s, bool conditional) {
  for (LoopExit &e : loop->exit_targets) {
    if (e.label != label)
      continue;
    // `uses` counts references and `jumps` counts statements. One opcode 118 statement with three
    // cases to the same outside label gives 3 uses and 1 jump. Its cases are noted in a row, so
    // comparing with the last jump is enough.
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
  // Opcode 10 is noted as unconditional and does not set LOOP_HAS_SIDE_EXITS; opcodes 8 and 9
  // below do.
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
  const LoopRecord *r = at->index < state.by_head.size() ? state.by_head[at->index] : nullptr;
  return r == nullptr || r == loop || !loop_listed(r) || r->head != at ||
         !r->body.test(loop->head->index);
}

void join_enclosing_runs(const LoopRecord *loop, const FlowBlock *at, const FlowBlock *made) {
  // Copied: adding to a body may add to the table read.
  std::vector<LoopRecord *> holders = noted_at(state.holders, at->index);
  // A loop headed by `at` is left out, since the new block lies in front of its header.
  for (LoopRecord *r : holders)
    if (r != loop && loop_listed(r) && r->head != at && r->body.test(at->index))
      loop_body_add(r, made->index);
}

// Moves the edges from the loop's blocks to `to` onto a new block in front of it.
FlowBlock *split_for_loop(LoopRecord *loop, FlowBlock *to) {
  // With predecessors 4, 5 and 9 of `to`, a body of 3 to 5 and a new block 12, block 12 gets 4 and
  // 5 while `to` keeps 9 and gains 12. Only edges move here; the caller redirects the jump
  // statements.
  FlowBlock *made = flow_block_insert_before(to);
  to->predecessors.each([&](uint32_t i) {
    if (!loop->body.test(i))
      return;
    FlowBlock *from = flow_block_number(i);
    to->predecessors.clear(i);
    from->successors.clear(to->index);
    add_edge(from, made);
  });
  add_edge(made, to);
  join_enclosing_runs(loop, to, made);
  return made;
}

// Also true for a block with no predecessors.
bool only_loop_reaches(const LoopRecord *loop, const FlowBlock *b) {
  return blockset_is_subset(b->predecessors, loop->body);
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
    // A label without a known block gives no place to put a separate exit.
    if (e.block == nullptr)
      return false;
    if (only_loop_reaches(loop, e.block))
      continue;
    // An outside block that falls into the target would fall into the new block as well, and the
    // exit would no longer belong to the loop alone.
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

// Words are compared by absolute position, because a set's storage starts at its own base.
bool blockset_is_subset(const BlockSet &a, const BlockSet &b) {
  for (size_t i = 0; i < a.words.size(); ++i)
    if (a.words[i] & ~b.word(a.base + i))
      return false;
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

// `set` is both stop line and result: visited blocks are added to it, and it stays partly filled
// on failure. Marking a block before it is queued keeps cycles from running forever.
bool blockset_walk_preds(FlowBlock *block, BlockSet &set) {
  // Iterative form of the recursive walk: every path back must meet the set.
  std::vector<FlowBlock *> work{block};
  while (!work.empty()) {
    FlowBlock *b = work.back();
    work.pop_back();
    bool any = false;
    b->predecessors.each([&](uint32_t p) {
      any = true;
      if (set.test(p))
        return;
      set.set(p);
      work.push_back(flow_block_number(p));
    });
    if (!any)
      return false;
  }
  return true;
}

// The heads-a-loop marks stay for the walks after the loop phases.
void loop_list_free() { state = LoopState{}; }

OptLoop *loop_list() { return state.head; }

// The set is gathered from the current procedure once and then reused, so statements changed later
// are not seen until the loop state is freed.
const std::unordered_set<const IlSymbol *> &loop_address_taken() {
  if (!state.address_taken_known) {
    for (IlBlock *b = opt_state.current_proc; b != nullptr; b = b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next) {
        il_prefetch_ahead(s);
        note_address_taken(s);
      }
    state.address_taken_known = true;
  }
  return state.address_taken;
}

bool pass_loop_build(IlBlock *first) {
  timer_phase_begin(&phase_timer, PHASE_LOOP_BUILD);
  // Numbers start from zero again, so blocks, records and the address-taken set of an earlier
  // build must go first.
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
    // Marks outlive loop_list_free, so old ones are cleared here before the accepted loops are
    // marked again.
    set_loop_head_flag(fb, false);
  }
  // Edges need a second walk: a forward jump can only be resolved once every label has its block.
  for (FlowBlock *fb = state.first; fb != nullptr; fb = fb->next) {
    for (IlNode *s = fb->block->first; s != nullptr; s = s->next) {
      // Opcode 80 gives up on the whole procedure: the state is dropped, so loop_list returns null
      // afterwards.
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
        // Equality counts, so a block that jumps to itself is a loop with the same head and tail.
        // Targets of opcode 118 add edges but start no loop.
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
  uint32_t place = 0;
  for (LoopRecord *r = state.head; r != nullptr;) {
    // Taken before validate can lead to unlink, which clears r->next.
    LoopRecord *next = loop_record(r->next);
    if (!validate(r)) {
      unlink(r);
      r = next;
      continue;
    }
    // Only accepted loops are numbered, and a loop around another gets the higher place.
    // loop_enclosing and loop_preheader depend on this.
    r->place = place++;
    LoopRecord *prev = r->previous;
    // Levels grow outwards. Bodies {1,2}, {4,5} and {0 to 6} in list order get levels 1, 1 and 2.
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

// Links the new block into both the IL chain and the flow chain but adds no edges; the caller has
// to connect it.
FlowBlock *flow_block_insert_before(FlowBlock *block) {
  IlBlock *b = block->block;
  IlBlock *nb = il_new_block();
  IlNode *label = il_new_label_stmt(sym_new_block_label());
  label->pass_stamp = opt_pass_number;
  // Has to come before new_flow_block, which registers the label it finds at the front of the
  // block.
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

// Reuses the block in front of the header when it is the sole way in from outside, otherwise makes
// a new one. The answer is stored, so later calls return the same block.
IlBlock *loop_preheader(LoopRecord *loop) {
  if (loop->preheader != nullptr)
    return loop->preheader->block;
  FlowBlock *header = loop->head;
  FlowBlock *p = header->previous;
  bool usable = p != nullptr;
  if (usable) {
    // Walks back from the header, stopping at the header and at `p`. Once `p` and the body are
    // taken out, whatever is left reaches the loop without passing `p`. With header 3, body 3 to 5
    // and `p` 2, nothing is left.
    BlockSet scratch;
    scratch.set(header->index);
    scratch.set(p->index);
    usable = blockset_walk_preds(header, scratch);
    scratch.clear(p->index);
    scratch.each([&](uint32_t i) {
      if (loop->body.test(i))
        scratch.clear(i);
    });
    usable = usable && scratch.empty();
  }
  if (usable) {
    IlNode *last = last_real(p->block);
    if (last != nullptr && (il_attr_table[last->opcode].attributes & IL_NO_FALLTHROUGH))
      usable = false;
    // A conditional jump from `p` straight to the header would skip code placed at the end of `p`.
    // The walk stops at the first statement because its prev leads round to the last.
    for (IlNode *s = last; usable && s != nullptr; s = s == p->block->first ? nullptr : s->prev)
      if ((s->opcode == 8 || s->opcode == 9) && s->symbol == header->block->first->symbol)
        usable = false;
  }
  if (usable) {
    set_preheader(loop, p);
    return p->block;
  }
  FlowBlock *nb = flow_block_insert_before(header);
  IlSymbol *old_label = header->block->first->symbol;
  IlSymbol *new_label = nb->block->first->symbol;
  // Entries from outside are sent to the new block, while jumps from the body keep the old label
  // so that the loop does not rerun its preheader. A block that falls through needs no new
  // statement, as the new block now follows it.
  header->predecessors.each([&](uint32_t i) {
    if (i == header->index || loop->body.test(i))
      return;
    FlowBlock *from = flow_block_number(i);
    for (IlNode *s = from->block->first; s != nullptr; s = s->next)
      redirect(s, old_label, new_label);
    header->predecessors.clear(i);
    nb->predecessors.set(i);
    from->successors.clear(header->index);
    from->successors.set(nb->index);
  });
  add_edge(nb, header);
  if (loop_listed(loop)) {
    std::vector<LoopRecord *> holders = noted_at(state.holders, header->index);
    // The loop's own body does not take the preheader, but loops further out that hold the header
    // must.
    for (LoopRecord *r : holders)
      if (loop_listed(r) && r->place > loop->place && r->body.test(header->index))
        loop_body_add(r, nb->index);
  }
  set_preheader(loop, nb);
  return nb->block;
}

// The first record has no previous one, hence the comparison with the head.
bool loop_listed(const LoopRecord *loop) { return loop->previous != nullptr || state.head == loop; }

void loop_body_add(LoopRecord *loop, uint32_t index) {
  loop->body.set(index);
  note_at(state.holders, index, loop);
}

LoopRecord *loop_enclosing(const LoopRecord *loop) {
  // A body holding all of `loop`'s holds its header.
  if (!loop_listed(loop))
    return nullptr;
  LoopRecord *found = nullptr;
  // Of the loops that hold the whole body, the one with the lowest place after this loop is the
  // nearest.
  for (LoopRecord *r : noted_at(state.holders, loop->head->index))
    if (loop_listed(r) && r->place > loop->place && (found == nullptr || r->place < found->place) &&
        r->head != nullptr && r->body.test(loop->head->index) &&
        blockset_is_subset(loop->body, r->body))
      found = r;
  return found;
}

bool loop_inner_holds(const LoopRecord *loop, const FlowBlock *block) {
  for (const LoopRecord *r : noted_at(state.holders, block->index))
    if (r != loop && loop_listed(r) && r->body.test(block->index) &&
        blockset_is_subset(r->body, loop->body))
      return true;
  return false;
}

std::vector<LoopRecord *> loops_ending_in(const FlowBlock *block) {
  std::vector<LoopRecord *> loops;
  for (LoopRecord *r : noted_at(state.tails, block->index))
    if (r->tail == block && loop_listed(r))
      loops.push_back(r);
  // Sorting by place puts inner loops before the ones around them.
  std::sort(loops.begin(), loops.end(),
            [](const LoopRecord *a, const LoopRecord *b) { return a->place < b->place; });
  return loops;
}

// Swaps the block in bodies, tails and preheaders of the listed loops other than `except`. Heads,
// edges and the flow chain are not changed here. The rows are copied because set_tail and the
// other setters add to the same tables.
void loops_replace_block(const LoopRecord *except, const FlowBlock *gone, FlowBlock *by) {
  auto listed_other = [&](const LoopRecord *r) { return r != except && loop_listed(r); };
  std::vector<LoopRecord *> holders = noted_at(state.holders, gone->index);
  for (LoopRecord *r : holders)
    if (listed_other(r) && r->body.test(gone->index)) {
      r->body.clear(gone->index);
      loop_body_add(r, by->index);
    }
  std::vector<LoopRecord *> tails = noted_at(state.tails, gone->index);
  for (LoopRecord *r : tails)
    if (listed_other(r) && r->tail == gone)
      set_tail(r, by);
  std::vector<LoopRecord *> preheaders = noted_at(state.preheaders, gone->index);
  for (LoopRecord *r : preheaders)
    if (listed_other(r) && r->preheader == gone)
      set_preheader(r, by);
}

// The record itself stays allocated until the state is freed. Table rows and by_head may still
// name it, and loop_listed tells readers to skip it.
void loop_discard(LoopRecord *loop) {
  unlink(loop);
  loop->body = BlockSet{};
  loop->exit_jumps.clear();
  loop->exit_targets.clear();
}

// The number still leads to this object through flow_block_number, now with a null block. Edges in
// other blocks' sets are not cleared.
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

// Scans from the head up to the back edge, which is not itself an exit, and stores the result. A
// loop without a back edge gives null and is not marked as scanned.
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
  // With a conditional back edge and side exits, the end is the first later statement in that
  // block with a label operand or opcode 118, or null if there is none.
  if (end->opcode != 10 && (loop->flags & LOOP_HAS_SIDE_EXITS)) {
    end = nullptr;
    for (IlNode *s = loop->back_edge->next; s != nullptr && end == nullptr; s = s->next)
      if ((il_attr_table[s->opcode].attributes & IL_LABEL_OPERAND) || s->opcode == 118)
        end = s;
  }
  loop->end_statement = end;
  return end;
}

// Needed after the loop's jumps change, since both exit functions otherwise return their stored
// answers. Clearing the lists keeps a new scan from counting exits twice.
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
  // Set before the check, so a refusal is remembered too and later calls return false without
  // trying again.
  loop->flags |= LOOP_EXITS_PREPARED;
  // All or nothing: a loop whose exits cannot all be separated is left as it is.
  if (!exits_can_separate(loop))
    return false;
  for (LoopExit &e : loop->exit_targets) {
    if (only_loop_reaches(loop, e.block))
      continue;
    // The split moves the edges and the redirect below moves the jumps; both are needed for graph
    // and code to agree.
    FlowBlock *made = split_for_loop(loop, e.block);
    for (IlNode *s : e.jumps)
      redirect(s, e.label, made->block->first->symbol);
    e.block = made;
  }
  // Read after the splits, because one of them may have put a new block right behind the tail.
  // That block is reached from the loop alone and then serves as the exit block.
  FlowBlock *after = loop->tail->next;
  if (after != nullptr && falls_through(loop->tail))
    loop->exit_block = only_loop_reaches(loop, after) ? after : split_for_loop(loop, after);
  loop->exits_separate = true;
  return true;
}

// Callers reach these passes through the opt_phases pointers, so this has to run before the
// pointers are used.
void loop_build_install() {
  opt_phases.loop_build = pass_loop_build;
  opt_phases.loop_list = loop_list;
  opt_phases.loop_list_free = loop_list_free;
}

void loops_install() {
  loop_build_install();
  opt_phases.invariant = pass_invariant;
}
