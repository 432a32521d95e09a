// The loop model of the loop phases (block numbers, flow sets, loop records)
// and loop-invariant code motion.
#pragma once

#include "il/il.h"
#include "opt/driver.h"

#include <bit>
#include <cstdint>
#include <unordered_set>
#include <vector>

struct IlBlock;
struct IlNode;
struct IlSymbol;

// A set of block numbers: the words from the one holding the lowest number
// set so far, so that a loop's set late in a long procedure stays short.
struct BlockSet {
  uint32_t base = 0; // number of the first word held
  std::vector<uint32_t> words;

  bool test(uint32_t i) const {
    uint32_t w = i / 32;
    return w >= base && w - base < words.size() && (words[w - base] >> (i % 32)) & 1;
  }
  void set(uint32_t i) {
    uint32_t w = i / 32;
    if (words.empty())
      base = w;
    if (w < base) {
      words.insert(words.begin(), base - w, 0);
      base = w;
    }
    if (w - base >= words.size())
      words.resize(w - base + 1, 0);
    words[w - base] |= 1u << (i % 32);
  }
  void clear(uint32_t i) {
    uint32_t w = i / 32;
    if (w >= base && w - base < words.size())
      words[w - base] &= ~(1u << (i % 32));
  }
  bool empty() const;
  // Calls VISIT(number) for each member in ascending order; a visit may
  // clear the member it is given.
  template <typename Visit> void each(Visit visit) const {
    for (size_t w = 0; w < words.size(); ++w)
      for (uint32_t bits = words[w]; bits != 0; bits &= bits - 1)
        visit(static_cast<uint32_t>((base + w) * 32 + std::countr_zero(bits)));
  }
  // Whether TEST(number) holds for some member.
  template <typename Test> bool any(Test test) const {
    for (size_t w = 0; w < words.size(); ++w)
      for (uint32_t bits = words[w]; bits != 0; bits &= bits - 1)
        if (test(static_cast<uint32_t>((base + w) * 32 + std::countr_zero(bits))))
          return true;
    return false;
  }
  // The word holding numbers 32 * W up.
  uint32_t word(size_t w) const {
    return w >= base && w - base < words.size() ? words[w - base] : 0;
  }
};
// True when every bit of `a` is set in `b`.
bool blockset_is_subset(const BlockSet &a, const BlockSet &b);

struct FlowBlock {
  uint32_t index;
  FlowBlock *previous;
  FlowBlock *next;
  IlBlock *block;
  BlockSet predecessors;
  BlockSet successors;
};

enum : uint8_t { LOOP_HAS_SIDE_EXITS = 0x01, LOOP_EXITS_PREPARED = 0x02 };

// Block flag of the loop phases: run CSE over the block again. (The re-walk
// mark is the Walk's BLK_RERUN.)
enum : uint16_t { BLK_RECSE = 0x0400 };

// A label outside the loop that the loop's jumps or cases reach.
struct LoopExit {
  IlSymbol *label = nullptr;
  FlowBlock *block = nullptr; // the block code after this exit goes into
  int32_t uses = 0;
  std::vector<IlNode *> jumps; // jumps and multiway branches naming the label
  bool conditional = false;
};

// A loop: the run of blocks header..tail in list order. `OptLoop::next`
// links the list, inner loops first.
struct LoopRecord : OptLoop {
  FlowBlock *head;
  FlowBlock *tail;
  LoopRecord *previous;
  FlowBlock *preheader;
  IlNode *back_edge;
  BlockSet body;
  int32_t level;
  FlowBlock *exit_block = nullptr; // code after the closing branch runs here
  IlNode *end_statement = nullptr;
  bool exits_found = false;
  bool exits_separate = false;      // every exit reaches a block of its own
  std::vector<IlNode *> exit_jumps; // unconditional exit jumps and returns
  std::vector<LoopExit> exit_targets;
  // Filled by loop register assignment: how much the loop's code wants each
  // general register 1..6, and the registers its calls do not preserve.
  int32_t reg_needs[6] = {};
  uint32_t call_mask = 0;
  uint32_t place = 0; // its place on the loop list once built
};

inline LoopRecord *loop_record(OptLoop *loop) { return static_cast<LoopRecord *>(loop); }

// Numbers the blocks, builds the flow sets and the loop list; false (and
// nothing held) when the procedure holds an indirect jump.
bool pass_loop_build(IlBlock *first);
OptLoop *loop_list();
void loop_list_free();
// The variables whose address is taken somewhere in the current procedure,
// gathered once between a loop build and `loop_list_free`: the loop phases
// copy and move such nodes but never take a new variable's address.
const std::unordered_set<const IlSymbol *> &loop_address_taken();
// The flow record of a block, of a block number, or of the block a label begins.
FlowBlock *flow_block_of(const IlBlock *block);
FlowBlock *flow_block_number(uint32_t index);
FlowBlock *flow_block_of_label(const IlSymbol *label);
// Backward walk over predecessors: adds each one not in `set` and recurses;
// true when every path ends in the set, false at a block without predecessors.
bool blockset_walk_preds(FlowBlock *block, BlockSet &set);
// A new block before `block` holding only a new label, with empty flow sets.
FlowBlock *flow_block_insert_before(FlowBlock *block);
// The block that runs once before the loop, made when needed.
IlBlock *loop_preheader(LoopRecord *loop);
// Unlinks a loop record from the list (a loop that no longer exists).
void loop_discard(LoopRecord *loop);
// Whether the loop is still on the loop list.
bool loop_listed(const LoopRecord *loop);
// Adds a block number to the loop's body.
void loop_body_add(LoopRecord *loop, uint32_t index);
// The first listed loop after `loop` whose body holds all of `loop`'s.
LoopRecord *loop_enclosing(const LoopRecord *loop);
// Whether a listed loop other than `loop` whose body lies within `loop`'s
// holds the block.
bool loop_inner_holds(const LoopRecord *loop, const FlowBlock *block);
// The listed loops whose tail is the block, in list order.
std::vector<LoopRecord *> loops_ending_in(const FlowBlock *block);
// The listed loops other than `except` that hold `gone` in their body, end
// in it or run it before their header take `by` in its place.
void loops_replace_block(const LoopRecord *except, const FlowBlock *gone, FlowBlock *by);
// Forgets a block taken out of the procedure: its number, its label and its
// place in the list of flow records.
void flow_block_remove(FlowBlock *block);

// Whether block B lies in LOOP's body.
inline bool loop_contains(const LoopRecord *loop, const IlBlock *b) {
  FlowBlock *fb = flow_block_of(b);
  return fb != nullptr && loop->body.test(fb->index);
}

// Visits LOOP's statements in order, from its header block to the back-edge
// jump, as VISIT(statement, block); a visit may unlink its statement.
template <typename Visit> void loop_each_stmt(LoopRecord *loop, Visit visit) {
  for (IlBlock *b = loop->head->block; b != nullptr && loop_contains(loop, b); b = b->next)
    for (IlNode *s = b->first, *next = nullptr; s != nullptr; s = next) {
      next = s->next;
      visit(s, b);
      if (s == loop->back_edge)
        return;
    }
}

// Records the loop's exits; answers the statement that ends the loop's exit
// test (the back edge, or after a conditional back edge of a loop with other
// exits the next statement with a label operand), cached.
IlNode *loop_find_exits(LoopRecord *loop);
// Gives the exits blocks of their own (the exit block after the tail and a
// block for each exit target); false when an exit could not get one (a
// return, or a split that would change another path), so that no code may be
// placed at the exits.
bool loop_prepare_exits(LoopRecord *loop);

// CSE over one block, when the optimizer has it.
void loop_cse_block(IlBlock *block);
// The Walk over blocks first..end (end excluded) in the middle of the loop
// phases, without the stores an earlier walk left available: a statement
// walked again must not meet itself as an earlier store of its variable. A
// block the Walk asks to see again is walked once more.
void loop_walk_range(IlBlock *first, IlBlock *end);
// Marks a block of the loop whose statements a loop phase changed, for
// loop_revisit.
void loop_mark_changed(IlBlock *block);
// The blocks outside the loop where code after it goes: the exit block when
// it follows the tail, and each exit target's block.
std::vector<IlBlock *> loop_exit_blocks(LoopRecord *loop);
// After a loop phase: CSE and the Walk again over the preheader (when
// `preheader`), over the blocks `exits`, and over each block of the loop
// marked by loop_mark_changed (marks cleared). The loop's cached exits are
// forgotten when a block of the loop was walked, since the Walk may have
// removed one of its jumps; a loop whose closing jump the Walk removed is
// left with no back edge.
void loop_revisit(LoopRecord *loop, bool preheader, const std::vector<IlBlock *> &exits);

// Forgets the loop's cached exits (after its jumps changed); they are found
// again on demand. Blocks made for the exits stay and are met again.
void loop_forget_exits(LoopRecord *loop);

// Moves the invariant expressions of one loop into its preheader.
void pass_invariant(OptLoop *loop, int mode);

// Plugs Loop Build (and with `invariant` the invariant code motion) into the
// optimizer driver.
void loop_build_install();
void loops_install();
