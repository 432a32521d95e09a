// Returns by linkage, parameter bytes and nesting level, after the epilogue
// has been written, as the listing shows them.
#include "cgtest/support.h"

#include "il/il.h"
#include "machine/register_assign.h"
#include "objout/listing.h"
#include "select/insn.h"
#include "select/prologue.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds one procedure by hand and appends its real instructions to lines. The entry, the return
// and the closing translation must run in this order, and the prologue and epilogue are built once
// they are done. The lists are cleared first so that nothing of the previous case gets into the
// listing.
void procedure_lines(uint8_t linkage, uint32_t parm_bytes, uint8_t level,
                     std::vector<std::string> &lines) {
  cgtest::reset_all();
  mi_list_free();
  ra_reset_procedure();
  SymDeclaration d;
  d.name = "p";
  d.name_length = 1;
  d.storage_class = 10;
  d.data_type = 14;
  IlSymbol *proc = sym_declare(d);
  // A failure leaves this helper alone, not the test; lines then stays empty and the caller's
  // comparison fails as well.
  ASSERT_NE(proc->proc(), nullptr);
  proc->level = level;
  proc->proc()->linkage = linkage;
  proc->proc()->parm_area_size = parm_bytes;
  IlNode entry{};
  entry.symbol = proc;
  IlNode ret{};
  il_translate_table[40](&entry);
  il_translate_table[31](&ret);
  il_translate_table[35](&entry);
  cg_build_prologue_epilogue(proc);
  for (MachInsn *m = list_head; m != nullptr; m = m->next)
    if (!insn_is_pseudo(m->op))
      lines.push_back(lst_instruction_text(m));
  mi_list_free();
}

TEST(Returns, PopCountsByLinkageAndLevel) {
  const std::vector<std::string> frame = {"push\tebp", "mov\tebp,esp"};
  auto with_frame = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = frame;
    all.push_back("pop\tebp");
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  // At level 2 the 16 bytes include a 4-byte static link that the return does not pop, hence 0ch.
  // The count of a return has 16 bits, so 70000 (011170h) does not fit: the return address is
  // copied up by that many bytes, esp follows it, and a plain return ends the procedure. A far
  // return address has two words, so both are copied before esp moves.
  const struct {
    const char *name;
    uint8_t linkage;
    uint32_t parm_bytes;
    uint8_t level;
    std::vector<std::string> tail;
  } cases[] = {
      {"__stdcall, 12 bytes", 15, 12, 1, {"ret\t0ch"}},
      {"__stdcall at level 2, 12 bytes and the static link", 15, 16, 2, {"ret\t0ch"}},
      {"__stdcall without parameters", 15, 0, 1, {"ret\t"}},
      {"__cdecl leaves its parameters", 16, 12, 1, {"ret\t"}},
      {"__stdcall, 70000 bytes",
       15,
       70000,
       1,
       {"mov\tecx,[esp]", "mov\t[esp+011170h],ecx", "add\tesp,011170h", "ret\t"}},
      {"Pascal48 returns far", 14, 8, 1, {"retf\t08h"}},
      {"Pascal48, 70000 bytes: the selector moves too",
       14,
       70000,
       1,
       {"mov\tecx,[esp]", "mov\t[esp+011170h],ecx", "mov\tecx,[esp+04h]", "mov\t[esp+011174h],ecx",
        "add\tesp,011170h", "retf\t"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> lines;
    procedure_lines(c.linkage, c.parm_bytes, c.level, lines);
    EXPECT_EQ(lines, with_frame(c.tail)) << c.name;
  }
}

} // namespace
