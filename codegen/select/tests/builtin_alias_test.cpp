// The memory access of a system or x87 built-in expanded in line carries
// the call's alias list at optimization level 3; a locked form carries none
// and stays ordered against every access.
#include "procedure_lines.h"

#include "opt/lists.h"
#include "select/builtins.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

IlSymbol *declare_item(const char *name, uint8_t data_type, int32_t size) {
  SymDeclaration d;
  d.name = name;
  d.name_length = static_cast<uint16_t>(std::strlen(name));
  d.storage_class = 4;
  d.data_type = data_type;
  d.size = size;
  d.alignment = 4;
  return sym_declare(d);
}

IlSymbol *declare_builtin(const char *name) {
  SymDeclaration d;
  d.name = name;
  d.name_length = static_cast<uint16_t>(std::strlen(name));
  d.storage_class = 66;
  d.data_type = 14;
  IlSymbol *s = sym_declare(d);
  // The test services know no built-ins: take the real table's index.
  s->proc()->builtin_index = builtin_lookup(name, static_cast<int16_t>(d.name_length));
  EXPECT_NE(s->proc()->builtin_index, 0u) << name;
  return s;
}

IlNode *constant(int32_t value) {
  IlNode *c = cgtest::il_node(27, 5, 4);
  c->value1 = value;
  return c;
}

IlSymbol *const kQ = reinterpret_cast<IlSymbol *>(1);
IlSymbol *const kR = reinterpret_cast<IlSymbol *>(2);

struct Found {
  int accesses = 0;           // instructions whose memory is q
  std::vector<IlSymbol *> at; // what their lists name
  std::vector<uint32_t> flags;
};

// `name` called with its pointer argument &q (and constants or the double d
// for the other operands), its node's list naming the callee as naming
// everything, q as written and r as read.
Found expand(const char *name, uint8_t level) {
  Found found;
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [&] {
    backend_options.opt_level = level;
    IlSymbol *callee = declare_builtin(name);
    IlSymbol *q = declare_item("q", 5, 8);
    IlSymbol *r = declare_item("r", 5, 4);
    IlSymbol *d = declare_item("d", 11, 8);
    ListCell *list = list_new_cell(callee);
    list->flags = ALIAS_NAMES_ALL;
    ListCell *written = list_new_cell(q);
    written->flags = ALIAS_WRITTEN;
    list_append(&list, written);
    ListCell *read = list_new_cell(r);
    read->flags = ALIAS_READ;
    list_append(&list, read);

    IlNode *address = cgtest::il_node(29, 4, 4, {}, q);
    IlNode *x = cgtest::il_node(30, 11, 8, {}, d);
    std::string n = name;
    const bool sincos = n.find("sincos") != std::string::npos;
    auto call_of = [&](std::initializer_list<IlNode *> operands) {
      return cgtest::il_node(39, sincos ? 11 : 5, sincos ? 8 : 4, operands, callee);
    };
    IlNode *call;
    if (n == "__inc4" || n == "__smp_inc4")
      call = call_of({address});
    else if (n == "__xadd4" || n == "__bts" || n == "__smp_bts")
      call = call_of({constant(1), address});
    else if (n == "__cmpxchg4" || n == "__smp_cmpxchg4")
      call = call_of({constant(1), constant(2), address});
    else if (n == "__cmpxchg8")
      call = call_of({constant(1), constant(2), constant(3), constant(4), address});
    else
      call = call_of({address, x});
    call->attach = list;
    call->attach_kind = ATTACH_ALIAS_LIST;
    il_translate_table[39](call);
    for (MachInsn *m = list_head; m != nullptr; m = m->next) {
      if (m->mem == nullptr || m->mem->sym != q)
        continue;
      ++found.accesses;
      for (ListCell *cell = m->mem->alias; cell != nullptr; cell = cell->next) {
        found.at.push_back(static_cast<IlSymbol *>(cell->value));
        found.flags.push_back(cell->flags);
      }
    }
    // Marks instead of the symbols, which are gone once the procedure ends.
    std::vector<IlSymbol *> named;
    for (IlSymbol *s : found.at)
      named.push_back(s == q ? kQ : s == r ? kR : nullptr);
    found.at = named;
    // The call stays the test's after its translation: given back, its list
    // left to the instructions that took it.
    call->attach = nullptr;
    call->attach_kind = ATTACH_NONE;
    il_release_node(call, false);
  });
  return found;
}

TEST(BuiltinAlias, PlainFormsCarryTheCallsListLockedFormsNone) {
  struct Case {
    const char *name;
    std::vector<IlSymbol *> at; // at level 3
    std::vector<uint32_t> flags;
  } cases[] = {
      // A read and write of the word keeps both entries; the callee is dropped.
      {"__inc4", {kQ, kR}, {ALIAS_WRITTEN, ALIAS_READ}},
      {"__xadd4", {kQ, kR}, {ALIAS_WRITTEN, ALIAS_READ}},
      {"__cmpxchg4", {kQ, kR}, {ALIAS_WRITTEN, ALIAS_READ}},
      {"__cmpxchg8", {kQ, kR}, {ALIAS_WRITTEN, ALIAS_READ}},
      {"__bts", {kQ, kR}, {ALIAS_WRITTEN, ALIAS_READ}},
      // The store of one of the two results keeps the written entries only.
      {"__fsincos", {kQ}, {ALIAS_WRITTEN}},
      {"__fcossin", {kQ}, {ALIAS_WRITTEN}},
      {"__smp_inc4", {}, {}},
      {"__smp_cmpxchg4", {}, {}},
      {"__smp_bts", {}, {}},
  };
  for (const Case &c : cases) {
    Found at3 = expand(c.name, 3);
    EXPECT_EQ(at3.accesses, 1) << c.name;
    EXPECT_EQ(at3.at, c.at) << c.name;
    EXPECT_EQ(at3.flags, c.flags) << c.name;
    Found at1 = expand(c.name, 1);
    EXPECT_TRUE(at1.at.empty()) << c.name << " at level 1";
  }
}

} // namespace
