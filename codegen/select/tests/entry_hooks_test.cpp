// Calls before the frame is set up: the profiling hook (after the 16-bit
// stack mask of a procedure entered from 16-bit code) and the thunk prologue,
// with the doubleword it leaves: parameters and static links one doubleword
// further, and one more pop before the return.
#include "procedure_lines.h"

#include "objout/encode.h"
#include "opt/lists.h"
#include "select/builtins.h"
#include "select/linkage.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kThunkPrologue = 0x100;

std::vector<std::string> first_lines(const std::vector<std::string> &lines, size_t n) {
  return std::vector<std::string>(lines.begin(), lines.begin() + std::min(n, lines.size()));
}

// The call instruction of the procedure that names `routine`.
struct RoutineCall {
  int calls = 0;
  bool one_written_cell = false;
  const ListCell *alias = nullptr;
};

RoutineCall find_call(const char *routine) {
  RoutineCall found;
  for (MachInsn *m = list_head; m != nullptr; m = m->next) {
    if (m->op != I_CALL || m->mem == nullptr || m->mem->sym == nullptr ||
        std::string(m->mem->sym->name, m->mem->sym->name_length) != routine)
      continue;
    ++found.calls;
    const ListCell *a = m->mem->alias;
    found.alias = a;
    found.one_written_cell =
        a != nullptr && a->next == nullptr && a->value == m->mem->sym && a->flags == ALIAS_WRITTEN;
  }
  return found;
}

// A procedure of `linkage` with the thunk prologue: 4 bytes of parameters,
// 16 bytes of outgoing arguments and 8 of locals give the routine 8 and
// 4 + 80 + 16 + 8 = 108.
TEST(ThunkPrologue, PushesTheFrameSizesAndCallsTheRoutine) {
  const struct {
    uint8_t source_language;
    const char *routine;
  } cases[] = {{0, "__VUXThunkProlog"}, {3, "__ORXTHUNKPROLOG"}};
  for (const auto &c : cases) {
    std::vector<std::string> lines;
    procedure_lines(16, 4, 1, lines, [&] {
      backend_options.source_language = c.source_language;
      ProcExt *p = sel_current_proc->proc();
      proc_set_flags(p, kThunkPrologue);
      p->arg_bytes = 16;
      p->frame_size = 8;
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"push\t08h", "push\t06ch",
                                               std::string("call\t") + c.routine + " ; _System",
                                               "push\tebp", "mov\tebp,esp", "sub\tesp,08h",
                                               "leave\t", "pop\tecx", "ret\t"}))
        << c.routine;
  }
}

// The same procedure encoded: objdump reads back each instruction at the
// offset listed (the call of the routine, relocated, by its mnemonic).
TEST(ThunkPrologue, EncodesAsListed) {
  cgtest::reset_all();
  mi_list_free();
  ra_reset_procedure();
  IlSymbol *proc = declare_routine("p", 16);
  ProcExt *p = proc->proc();
  proc_set_flags(p, kThunkPrologue);
  p->parm_area_size = 4;
  p->arg_bytes = 16;
  p->frame_size = 8;
  auto [listed, offsets, bytes] = encode_procedure(proc);
  std::string dir = cgtest::temp_dir() + "/thunk_prologue_bytes";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/code.bin", std::ios::binary) << bytes;
  auto decoded = cgtest::objdump_raw_i386(dir + "/code.bin");
  ASSERT_EQ(decoded.size(), listed.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(decoded[i].first, offsets[i]) << listed[i];
    std::string text = listed[i];
    std::replace(text.begin(), text.end(), '\t', ' ');
    while (!text.empty() && text.back() == ' ')
      text.pop_back();
    std::string got = decoded[i].second;
    if (text.rfind("call", 0) == 0) {
      EXPECT_EQ(got.substr(0, got.find(' ')), "call") << listed[i];
      continue;
    }
    EXPECT_EQ(got, cgtest::objdump_numbers(text)) << listed[i];
  }
}

// The run-time calls carry an alias list of one cell naming the routine.
TEST(ThunkPrologue, RoutineCallsNameTheirRoutine) {
  std::vector<std::string> lines;
  procedure_lines(16, 0, 1, lines, [&] {
    backend_options.profiling_hooks = true;
    proc_set_flags(sel_current_proc->proc(), kThunkPrologue);
  });
  // procedure_lines frees the list: check the calls in a second run that
  // keeps it.
  cgtest::reset_all();
  mi_list_free();
  ra_reset_procedure();
  IlSymbol *proc = declare_routine("p", 16);
  proc_set_flags(proc->proc(), kThunkPrologue);
  backend_options.profiling_hooks = true;
  IlNode entry{};
  entry.symbol = proc;
  IlNode ret{};
  il_translate_table[40](&entry);
  il_translate_table[31](&ret);
  il_translate_table[35](&entry);
  ra_assign_block();
  cg_build_prologue_epilogue(proc);
  RoutineCall thunk = find_call("__VUXThunkProlog");
  RoutineCall hook = find_call("__ProfileHook32"); // target W, the default
  mi_list_free();
  EXPECT_EQ(thunk.calls, 1);
  EXPECT_TRUE(thunk.one_written_cell);
  EXPECT_EQ(hook.calls, 1);
  EXPECT_TRUE(hook.one_written_cell);
  // The hook comes first, then the thunk prologue, then the frame.
  EXPECT_EQ(
      first_lines(lines, 6),
      (std::vector<std::string>{"call\t__ProfileHook32 ; SaveAll", "push\t04h", "push\t050h",
                                "call\t__VUXThunkProlog ; _System", "push\tebp", "mov\tebp,esp"}));
  backend_options = BackendOptions{};
}

// A level-2 procedure with the thunk prologue reads a variable of its parent:
// the static link lies past the doubleword the prologue left, found through
// it, one doubleword nearer than the parameters' own offset.
TEST(ThunkPrologue, StaticLinkStepsOverTheLeftDoubleword) {
  std::vector<std::string> lines;
  procedure_lines(16, 4, 2, lines, [&] {
    IlSymbol *q = declare_routine("q", 16);
    q->level = 1;
    proc_set_flags(q->proc(), PROC_COMPILED);
    sel_current_proc->parent = q;
    proc_set_flags(sel_current_proc->proc(), kThunkPrologue);
    IlSymbol *v = declare_symbol("v", 1, 5);
    v->size = 4;
    v->parent = q;
    v->offset = -8;
    v->flags |= SYM_PLACED;
    IlSymbol *w = declare_symbol("w", 4, 5);
    IlNode load{};
    load.opcode = 30;
    load.symbol = v;
    load.size = 4;
    load.data_type = 5;
    load.use_count = 1;
    translate_store(w, &load, 5);
  });
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 7),
            (std::vector<std::string>{"push\tebp", "mov\tebp,esp", "mov\teax,[ebp+04h]",
                                      "mov\teax,[eax+08h]"}));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"pop\tebp", "pop\tecx", "ret\t"}));
}

// The entry hook by the procedure's linkage and the target; under
// `far_return` it follows the cut of esp to 16 bits and precedes the switch
// to the flat stack.
TEST(ProfileHook, ByLinkageAndTarget) {
  const struct {
    uint8_t linkage;
    uint8_t target;
    uint8_t entry_flags;
    std::vector<std::string> first;
  } cases[] = {
      {16, 3, 0, {"call\t_ProfileHook32 ; SaveAll", "push\tebp"}},
      {16, 2, 0, {"call\t__ProfileHook32 ; SaveAll", "push\tebp"}},
      {1, 3, 0x20, {"call\t_ProfileHookDROptlink32 ; SaveAll", "push\tebp"}},
      {1, 2, 0x20, {"call\t__ProfileHookDROptlink32 ; SaveAll", "push\tebp"}},
      {1, 3, 0x28, {"call\t_ProfileHook32 ; SaveAll", "push\tebp"}},
      {8, 3, 0, {"and\tesp,0ffffh", "call\t_ProfileHook16 ; SaveAll", "push\tebp", "push\tds"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> lines;
    procedure_lines(c.linkage, 0, 1, lines, [&] {
      backend_options.profiling_hooks = true;
      backend_options.target = c.target;
      sel_current_proc->attributes = c.entry_flags;
    });
    EXPECT_EQ(first_lines(lines, c.first.size()), c.first)
        << int(c.linkage) << " " << int(c.target) << " " << int(c.entry_flags);
  }
  backend_options = BackendOptions{};
}

// Secondary entry points take the thunk prologue of their owner.
TEST(ThunkPrologue, SecondaryEntryOfAnOwnerWithTheFlag) {
  cgtest::reset_all();
  IlSymbol *owner = declare_routine("o", 16);
  IlSymbol *entry = declare_routine("e", 16);
  entry->parent = owner;
  EXPECT_FALSE(cg_proc_has_thunk_prolog(entry));
  proc_set_flags(owner->proc(), kThunkPrologue);
  EXPECT_FALSE(cg_proc_has_thunk_prolog(entry)) << "not a secondary entry";
  entry->attributes |= 0x01;
  EXPECT_TRUE(cg_proc_has_thunk_prolog(entry));
  EXPECT_EQ(cg_parm_offset_base(owner), 12);
}

// The call of the 32-to-16 thunk carries a copy of the call's alias list.
TEST(RoutineAliases, ThunkCallTakesTheCallsList) {
  cgtest::reset_all();
  mi_list_free();
  ra_reset_procedure();
  IlSymbol *proc = declare_routine("p", 16);
  IlSymbol *g = declare_routine("g", 8);
  IlSymbol *v = declare_symbol("v", 4, 5);
  IlNode entry{};
  entry.symbol = proc;
  il_translate_table[40](&entry);
  ListCell *list = list_new_cell(v);
  list->flags = ALIAS_READ;
  IlNode call{};
  call.opcode = 39;
  call.symbol = g;
  call.size = 4;
  call.data_type = 5;
  call.attach = list;
  call.attach_kind = ATTACH_ALIAS_LIST;
  il_translate_table[39](&call);
  RoutineCall thunk = find_call("__VUX3216");
  ASSERT_EQ(thunk.calls, 1);
  ASSERT_NE(thunk.alias, nullptr);
  EXPECT_NE(thunk.alias, list) << "a copy: the node keeps its own";
  EXPECT_EQ(thunk.alias->value, v);
  EXPECT_EQ(thunk.alias->flags, ALIAS_READ);
  EXPECT_EQ(thunk.alias->next, nullptr);
  mi_list_free();
}

// The 64-bit product and division routines carry their own cell.
TEST(RoutineAliases, SixtyFourBitRoutines) {
  const struct {
    const char *builtin;
    const char *routine;
  } cases[] = {{"__LLMPY", "__multi64"}, {"__LLDIV", "__divi64"}, {"__LLMOD", "__modi64"}};
  for (const auto &c : cases) {
    cgtest::reset_all();
    mi_list_free();
    ra_reset_procedure();
    backend_options.target = 1;
    IlSymbol *proc = declare_routine("p", 16);
    IlNode entry{};
    entry.symbol = proc;
    il_translate_table[40](&entry);
    const char *names[4] = {"a", "b", "c", "d"};
    IlNode loads[4]{};
    IlNode *operands[4];
    for (int i = 0; i < 4; ++i) {
      loads[i].opcode = 30;
      loads[i].symbol = declare_symbol(names[i], 4, 5);
      loads[i].size = 4;
      loads[i].data_type = 5;
      loads[i].use_count = 1;
      operands[i] = &loads[i];
    }
    IlNode call{};
    call.opcode = 39;
    call.operands = operands;
    call.operand_count = 4;
    call.size = 4;
    call.data_type = 5;
    const BuiltinDesc &b =
        builtin_entry(builtin_lookup(c.builtin, static_cast<int16_t>(std::strlen(c.builtin))));
    ASSERT_NE(b.expand, nullptr) << c.builtin;
    b.expand(&call);
    RoutineCall r = find_call(c.routine);
    mi_list_free();
    EXPECT_EQ(r.calls, 1) << c.routine;
    EXPECT_TRUE(r.one_written_cell) << c.routine;
  }
  backend_options = BackendOptions{};
}

// The stack probes carry the routine's cell at optimisation level 3 only.
TEST(RoutineAliases, StackProbesAtLevelThree) {
  const struct {
    bool constant;
    const char *routine;
  } probes[] = {{true, "__stackprobe1"}, {false, "__stackprobe2"}};
  for (const auto &c : probes) {
    for (uint8_t level : {1, 3}) {
      cgtest::reset_all();
      mi_list_free();
      ra_reset_procedure();
      backend_options.opt_level = level;
      backend_options.stack_probes = true;
      IlSymbol *proc = declare_routine("p", 16);
      IlNode entry{};
      entry.symbol = proc;
      il_translate_table[40](&entry);
      IlNode size{};
      size.opcode = c.constant ? 27 : 30;
      size.value1 = 3000;
      size.symbol = c.constant ? nullptr : declare_symbol("n", 4, 6);
      size.data_type = 6;
      size.size = 4;
      size.use_count = 1;
      IlNode *operand[1] = {&size};
      IlNode alloca{};
      alloca.opcode = 98;
      alloca.operands = operand;
      alloca.operand_count = 1;
      alloca.size = 4;
      alloca.data_type = 6;
      alloca.use_count = 1;
      il_translate_table[98](&alloca);
      RoutineCall probe = find_call(c.routine);
      mi_list_free();
      EXPECT_EQ(probe.calls, 1) << c.routine;
      EXPECT_EQ(probe.one_written_cell, level == 3) << c.routine << " at level " << int(level);
    }
  }
  backend_options = BackendOptions{};
}

} // namespace
