// Nested procedures: the static link a call passes, by the callee's level
// against the caller's, and frames of enclosing procedures loaded once per
// block.
#include "procedure_lines.h"

#include "select/translate.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

IlSymbol *nested(const char *name, uint8_t level, IlSymbol *parent) {
  IlSymbol *s = declare_routine(name, 16);
  s->level = level;
  s->parent = parent;
  proc_set_flags(s->proc(), PROC_COMPILED);
  return s;
}

// The lines between the frame set-up and the return of a call from a
// level-3 procedure nested in q (level 2) in r (level 1); the clean-up is a
// marker, not a line.
std::vector<std::string> call_from_level3(const char *callee_name, int callee_level,
                                          int parent_level) {
  std::vector<std::string> lines;
  procedure_lines(16, 4, 3, lines, [&] {
    IlSymbol *r = nested("r", 1, nullptr);
    IlSymbol *q = nested("q", 2, r);
    IlSymbol *p = sel_current_proc;
    p->parent = q;
    IlSymbol *parents[] = {nullptr, r, q, p};
    IlSymbol *callee =
        nested(callee_name, static_cast<uint8_t>(callee_level), parents[parent_level]);
    translate_call(callee, nullptr, 0);
  });
  if (lines.size() < 4)
    return lines;
  return std::vector<std::string>(lines.begin() + 2, lines.end() - 2);
}

TEST(StaticLinks, ByTheCalleesLevel) {
  const struct {
    const char *what;
    const char *callee;
    int level;
    int parent;
    std::vector<std::string> lines;
  } cases[] = {
      {"a level-1 procedure takes none", "g", 1, 0, {"call\tg ; __cdecl"}},
      {"the caller's child takes its frame base", "c", 4, 3, {"push\tebp", "call\tc ; __cdecl"}},
      {"a sibling takes the caller's own static link",
       "s",
       3,
       2,
       {"mov\teax,[ebp+08h]", "push\teax", "call\ts ; __cdecl"}},
      {"a level-2 procedure takes the link one further out",
       "u",
       2,
       1,
       {"mov\teax,[ebp+08h]", "mov\teax,[eax+08h]", "push\teax", "call\tu ; __cdecl"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(call_from_level3(c.callee, c.level, c.parent), c.lines) << c.what;
}

// Two loads of a variable of the enclosing procedure in one block: one load
// of its frame base; another block loads it again.
TEST(StaticLinks, OneLoadOfAnOuterFramePerBlock) {
  std::vector<std::string> lines;
  int loads = 0;
  procedure_lines(16, 4, 2, lines, [&] {
    IlSymbol *q = nested("q", 1, nullptr);
    sel_current_proc->parent = q;
    IlSymbol *v = declare_symbol("v", 1, 5);
    v->size = 4;
    v->parent = q;
    v->offset = -8;
    v->flags |= SYM_PLACED;
    IlSymbol *w = declare_symbol("w", 4, 5);
    for (int block = 0; block < 2; ++block) {
      for (int k = 0; k < 2; ++k) {
        IlNode load{};
        load.opcode = 30;
        load.symbol = v;
        load.size = 4;
        load.data_type = 5;
        load.use_count = 1;
        translate_store(w, &load, 5);
      }
      sel_reset_frame_caches(); // as after each block
    }
    // The frame base loads: the only moves that name no symbol.
    for (MachInsn *m = list_head; m != nullptr; m = m->next)
      loads += m->op == I_MOV && m->mem != nullptr && m->mem->sym == nullptr && m->dest == 0;
  });
  EXPECT_EQ(loads, 2);
}

} // namespace
