// CSE and the Walk again over the blocks a loop phase changed, so that the
// phases after it (and the enclosing loops) see the code simplified.
#include "il/il.h"
#include "opt/driver.h"
#include "opt/lists.h"
#include "opt/loops.h"
#include "opt/walk.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The blocks CSE or the Walk went over since closing jumps were last checked.
std::vector<IlBlock *> g_seen;

void clear_available_stores() {
  for (LinkCell **list : {&walk_state.avail_stores, &walk_state.kept_stores}) {
    dlist_free(*list);
    *list = nullptr;
    walk_state.store_index.cleared(list);
  }
}

void cse_and_walk(IlBlock *b) {
  ++opt_pass_number;
  loop_cse_block(b);
  loop_walk_range(b, b->next);
}

// From the last statement back: a closing jump is at or near the end.
bool holds(const IlBlock *b, const IlNode *stmt) {
  if (b->first == nullptr)
    return false;
  for (const IlNode *s = b->first->prev; s != nullptr; s = s->prev) {
    if (s == stmt)
      return true;
    if (s == b->first)
      break;
  }
  return false;
}

bool decided(const LoopRecord *r) {
  return r->back_edge != nullptr &&
         (r->tail == nullptr || r->tail->block == nullptr || !holds(r->tail->block, r->back_edge));
}

// A loop whose closing jump the Walk took out (its test was decided) is left
// alone by the phases still to come. The phases go down the loop list and
// read only their own loop's closing jump: the loops before `current` are
// done with. Only a loop ending in a block gone over again can have lost it.
void drop_decided_loops(LoopRecord *current) {
  bool listed = loop_listed(current);
  if (listed && decided(current))
    current->back_edge = nullptr;
  std::sort(g_seen.begin(), g_seen.end());
  g_seen.erase(std::unique(g_seen.begin(), g_seen.end()), g_seen.end());
  for (IlBlock *b : g_seen)
    if (FlowBlock *fb = flow_block_of(b))
      for (LoopRecord *r : loops_ending_in(fb))
        if ((!listed || r->place >= current->place) && decided(r))
          r->back_edge = nullptr;
  g_seen.clear();
}

} // namespace

void loop_cse_block(IlBlock *block) {
  if (opt_phases.cse_block != nullptr) {
    g_seen.push_back(block);
    opt_phases.cse_block(block);
  }
}

void loop_walk_range(IlBlock *first, IlBlock *end) {
  for (IlBlock *b = first; b != nullptr && b != end; b = b->next)
    g_seen.push_back(b);
  clear_available_stores();
  walk_block_range(first, end);
  bool again = false;
  for (IlBlock *b = first; b != nullptr && b != end; b = b->next)
    again = again || (b->flags & BLK_RERUN);
  if (again) {
    for (IlBlock *b = first; b != nullptr && b != end; b = b->next)
      b->flags &= static_cast<uint16_t>(~BLK_RERUN);
    clear_available_stores();
    walk_block_range(first, end);
  }
  clear_available_stores();
}

void loop_mark_changed(IlBlock *block) {
  block->flags |=
      static_cast<uint16_t>(static_cast<uint16_t>(BLK_RECSE) | static_cast<uint16_t>(BLK_RERUN));
}

std::vector<IlBlock *> loop_exit_blocks(LoopRecord *loop) {
  std::vector<IlBlock *> blocks;
  auto add = [&](const FlowBlock *f) {
    if (f != nullptr && f->block != nullptr && !loop->body.test(f->index) &&
        std::find(blocks.begin(), blocks.end(), f->block) == blocks.end())
      blocks.push_back(f->block);
  };
  if (loop->exit_block != nullptr && loop->exit_block == loop->tail->next)
    add(loop->exit_block);
  for (const LoopExit &e : loop->exit_targets)
    add(e.block);
  return blocks;
}

void loop_revisit(LoopRecord *loop, bool preheader, const std::vector<IlBlock *> &exits) {
  bool walked_outside = false;
  if (preheader && loop->preheader != nullptr && loop->preheader->block != nullptr) {
    cse_and_walk(loop->preheader->block);
    walked_outside = true;
  }
  for (IlBlock *b : exits) {
    cse_and_walk(b);
    walked_outside = true;
  }
  ++opt_pass_number;
  bool walked = false;
  for (FlowBlock *fb = loop->head; fb != nullptr; fb = fb->next) {
    IlBlock *b = fb->block;
    if (b != nullptr) {
      bool cse = b->flags & BLK_RECSE, walk = b->flags & BLK_RERUN;
      b->flags &= static_cast<uint16_t>(
          ~(static_cast<uint16_t>(BLK_RECSE) | static_cast<uint16_t>(BLK_RERUN)));
      if (cse)
        loop_cse_block(b);
      if (walk) {
        loop_walk_range(b, b->next);
        walked = true;
      }
    }
    if (fb == loop->tail)
      break;
  }
  // Exit targets left without statements are no longer exits.
  std::erase_if(loop->exit_targets, [](const LoopExit &e) {
    return e.block == nullptr || e.block->block == nullptr || e.block->block->first == nullptr;
  });
  if (walked || walked_outside)
    drop_decided_loops(loop);
  if (!walked)
    return;
  // The Walk may have taken out a jump the cached exits name.
  loop_forget_exits(loop);
}
