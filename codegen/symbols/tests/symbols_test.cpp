// Symbols, the symbol table and object names.
#include "cgtest/support.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "symbols/frame.h"
#include "symbols/names.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Symbols : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
  }
  void TearDown() override { cgtest::reset_all(); }

  IlSymbol *declare(uint32_t number, const std::string &name, uint8_t cls, uint8_t dt,
                    int32_t size = 4, uint32_t owner = 0, bool member = false, int32_t offset = 0) {
    names.push_back(name);
    SymDeclaration d;
    d.number = number;
    d.name = names.back().c_str();
    d.name_length = static_cast<uint16_t>(name.size());
    d.storage_class = cls;
    d.data_type = dt;
    d.size = size;
    d.owner = owner;
    d.member = member;
    d.offset = offset;
    return sym_declare(d);
  }

  static std::string name_of(const IlSymbol *s) {
    return s->name ? std::string(s->name, s->name_length) : std::string("<none>");
  }

  cgtest::RecordingServices fake;
  std::list<std::string> names;
};

TEST_F(Symbols, TableGrowsToOneAndAHalfTimesTheIndex) {
  sym_alloc_tables(1, 1999);
  EXPECT_EQ(symbol_table_capacity, 1999u);
  declare(3000, "x", 4, 5);
  EXPECT_EQ(symbol_table_capacity, 4500u);
  EXPECT_EQ(symbol_highest, 3000u);
  ASSERT_NE(sym_of_number(3000), nullptr);
  EXPECT_EQ(sym_of_number(2999), nullptr);
  uint32_t cap = 0;
  void *t = table_grow(nullptr, 8, &cap, 10);
  EXPECT_EQ(cap, 500u);
  std::free(t);
}

TEST_F(Symbols, NamesInOneBucketAreToldApart) {
  IlSymbol *axb = sym_create("AXB", 3, 5, 4, 4);
  IlSymbol *ayb = sym_create("AYB", 3, 5, 4, 4);
  EXPECT_NE(axb, ayb);
  EXPECT_EQ(sym_lookup("AXB", 3, nullptr, false), axb);
  EXPECT_EQ(sym_lookup("AYB", 3, nullptr, false), ayb);
  EXPECT_EQ(sym_lookup("AZB", 3, nullptr, false), nullptr);
  // A name already there comes back unchanged, whatever else differs.
  EXPECT_EQ(sym_create("AXB", 3, 11, 8, 6), axb);
  EXPECT_EQ(axb->data_type, 5);
  // Unnamed, without a listing: no name and not in the table.
  IlSymbol *anon = sym_create(nullptr, 0, 12, 8, 1);
  EXPECT_EQ(anon->name, nullptr);
  EXPECT_EQ(anon->data_type, 11);
}

TEST_F(Symbols, MembersOfEqualOffsetKeepTheirOrder) {
  declare(1, "base", 4, 13, 16);
  IlSymbol *m1 = declare(2, "m1", 0, 5, 4, 1, true, 4);
  IlSymbol *m2 = declare(3, "m2", 0, 5, 4, 1, true, 4);
  IlSymbol *m0 = declare(4, "m0", 0, 5, 4, 1, true, 0);
  IlSymbol *m3 = declare(5, "m3", 0, 5, 4, 1, true, 8);
  IlSymbol *base = sym_of_number(1);
  std::vector<IlSymbol *> order;
  for (IlSymbol *m = base->next_member; m != nullptr; m = m->next_member)
    order.push_back(m);
  EXPECT_EQ(order, (std::vector<IlSymbol *>{m0, m1, m2, m3}));
  EXPECT_EQ(m1->parent, base);
  EXPECT_EQ(m1->storage_class, 4); // a member takes its base's class
  EXPECT_TRUE(m1->flags & SYM_MEMBER);
}

TEST_F(Symbols, LabelsOfAClass14ProcedureHaveNoSegment) {
  declare(1, "p14", 14, 14, 0);
  declare(2, "p10", 10, 14, 0);
  IlSymbol *l1 = declare(3, "l1", 92, 15, 0, 1);
  IlSymbol *l2 = declare(4, "l2", 8, 15, 0, 2);
  EXPECT_TRUE(l1->flags & SYM_LABEL_NO_SEGMENT);
  EXPECT_FALSE(l2->flags & SYM_LABEL_NO_SEGMENT);
  EXPECT_EQ(l2->segment, 1);
  EXPECT_EQ(l1->ext_kind, EXT_LABEL);
  EXPECT_TRUE(l1->label()->label_flags & 0x2);
}

TEST_F(Symbols, Target3Names) {
  backend_options.target = 3;
  IlSymbol *x = declare(1, "$x", 4, 5);
  IlSymbol *y = declare(2, ".y", 4, 5);
  IlSymbol *z = declare(3, "@1fX", 4, 5);
  EXPECT_EQ(name_of(x), "_Ax");
  EXPECT_EQ(name_of(y), "y");
  EXPECT_EQ(name_of(z), "_A1fX");
  IlSymbol *p = declare(4, "proc", 10, 14, 0);
  sym_set_procedure_attributes(4, 7, 0, 0, 0, 1, 2);
  EXPECT_EQ(p->proc()->linkage, 31);
  EXPECT_EQ(p->proc()->parm_count, 2);
  EXPECT_EQ(name_of(p), "proc"); // linkage 31 adds nothing
}

TEST_F(Symbols, PrefixWithinTheLengthLimit) {
  backend_options.directive7_value = 8;
  IlSymbol *p = declare(1, "LONGNAME1", 10, 14, 0);
  sym_set_procedure_attributes(1, 7, 0, 0, 0, 1, 0);
  EXPECT_EQ(name_of(p), "_LONGNAM");
  backend_options.directive7_value = 0;
  IlSymbol *q = declare(2, std::string(250, 'q'), 10, 14, 0);
  sym_set_procedure_attributes(2, 7, 0, 0, 0, 1, 0);
  EXPECT_EQ(q->name_length, 251);
  backend_options.directive7_value = 300;
  IlSymbol *s = declare(3, std::string(300, 's'), 10, 14, 0);
  ::testing::internal::CaptureStdout();
  sym_set_procedure_attributes(3, 7, 0, 0, 0, 1, 0);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("4032"), std::string::npos) << out;
  EXPECT_EQ(s->name_length, 299);
  EXPECT_EQ(msg_final_severity(), 8u);
}

TEST_F(Symbols, OverlongLinkage7NameIsMessage32) {
  declare(1, std::string(255, 'n'), 10, 14, 0);
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        sym_set_procedure_attributes(1, 7, 0, 0, 0, 1, 0);
      },
      ::testing::ExitedWithCode(16), "4032: The name n+ is too long for linkage linkage7");
}

TEST_F(Symbols, ParameterBytesDecoration) {
  IlSymbol *f = declare(1, "F", 10, 14, 0);
  sym_set_procedure_attributes(1, 3, 0, 0, 0, 1, 0);
  sym_decorate_parm_bytes(1, 12);
  EXPECT_EQ(name_of(f), "_F@12");
  backend_options.directive7_value = 10;
  declare(2, "G", 10, 14, 0);
  sym_set_procedure_attributes(2, 3, 0, 0, 0, 1, 0);
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        sym_decorate_parm_bytes(2, 12);
      },
      ::testing::ExitedWithCode(16), "4032: [^\n]*__NTstdcall");
}

TEST_F(Symbols, UnnamedLocalStaticOnlyWithAListing) {
  IlSymbol *plain = declare(31, "", 7, 5);
  EXPECT_EQ(plain->name, nullptr);
  backend_options.listing_wanted = true;
  IlSymbol *listed = declare(31, "", 7, 5);
  EXPECT_EQ(name_of(listed), "@_UNNAMED1f");
  IlSymbol *named = declare(32, "abc", 7, 5);
  EXPECT_EQ(name_of(named), "@20abc");
}

TEST_F(Symbols, ProcedureLocalsAreReleasedAtItsEnd) {
  IlSymbol *p = declare(1, "p", 10, 14, 0);
  cur_proc = p;
  sym_alloc_tables(7, 10);
  IlSymbol *l = sym_define_label(3, 0);
  EXPECT_EQ(wcode_label_table[3], l);
  EXPECT_EQ(l->segment, p->segment);
  IlSymbol *parm = sym_new_parameter(p, 5, 4);
  EXPECT_EQ(p->proc()->locals, parm);
  EXPECT_EQ(parm->next_local, l);
  sym_release_procedure_locals();
  EXPECT_EQ(wcode_label_table[3], nullptr);
  EXPECT_EQ(cur_proc, nullptr);
  EXPECT_EQ(p->proc()->locals, nullptr);
  EXPECT_EQ(l->ext_kind, EXT_NONE);
}

// Frame layout below the frame base: each item after the frame so far,
// aligned to its size; the frame grows by what it took.
TEST_F(Symbols, FrameOffsetsFollowTheFrameSoFar) {
  IlSymbol *p = declare(1, "p", 10, 14, 0);
  set_frame_services(nullptr); // the real layout, not the recording fake
  const struct {
    int32_t frame_before;
    std::vector<int32_t> sizes;
    std::vector<int32_t> offsets;
    int32_t frame_after;
  } cases[] = {
      {5, {1, 4}, {-6, -12}, 12},
      {0, {4, 1, 2, 8}, {-4, -5, -8, -16}, 16},
      {3, {2, 2, 1}, {-6, -8, -9}, 9},
  };
  for (const auto &c : cases) {
    p->proc()->frame_size = c.frame_before;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      IlSymbol *item = frame_services().sym_new_temporary(p, 5, c.sizes[i]);
      EXPECT_EQ(item->offset, c.offsets[i]) << "item " << i << " after " << c.frame_before;
    }
    EXPECT_EQ(p->proc()->frame_size, c.frame_after);
  }
}

// At level 3 items wait until the layout: aligned from the largest group
// down, the gaps filled by smaller items, items never used left out.
TEST_F(Symbols, DeferredItemsAreLaidOutTogether) {
  IlSymbol *p = declare(1, "p", 10, 14, 0);
  set_frame_services(nullptr);
  backend_options.opt_level = 3;
  frame_sharing = true;
  const struct {
    int32_t frame_before;
    std::vector<int32_t> offsets; // V, W, Y1, Y2, unused
    int32_t frame_after;
    int32_t estimate;
  } cases[] = {
      {3, {-16, -6, -4, -7, 0}, 16, 24},
      {0, {-8, -10, -11, -12, 0}, 12, 16},
  };
  const struct {
    int32_t size, alignment, weight;
  } items[] = {{8, 8, 5}, {2, 2, 3}, {1, 1, 2}, {1, 1, 2}, {4, 4, 0}};
  uint32_t number = 2;
  for (const auto &c : cases) {
    frame_reset_groups();
    p->proc()->frame_size = c.frame_before;
    std::vector<IlSymbol *> made;
    for (const auto &it : items) {
      IlSymbol *s = declare(number, "i" + std::to_string(number), 1, 5, it.size);
      ASSERT_NE(s->automatic(), nullptr);
      s->parent = p;
      s->alignment = static_cast<uint8_t>(it.alignment);
      s->automatic()->use_weight = it.weight;
      s->flags &= ~(SYM_PLACED | SYM_FRAME_DONE);
      sym_assign_frame_offset(p, s);
      EXPECT_FALSE(s->flags & SYM_PLACED);
      made.push_back(s);
      ++number;
    }
    EXPECT_EQ(frame_services().frame_size_estimate(p), c.estimate) << c.frame_before;
    frame_layout_deferred(p);
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i]->offset, c.offsets[i]) << "item " << i << " from " << c.frame_before;
      EXPECT_EQ((made[i]->flags & SYM_PLACED) != 0, c.offsets[i] != 0) << "item " << i;
    }
    EXPECT_EQ(p->proc()->frame_size, c.frame_after);
    // Items made after the layout are placed at once.
    IlSymbol *late = frame_services().sym_new_temporary(p, 5, 4);
    EXPECT_EQ(late->offset, -(c.frame_after + 4));
  }
  // An unused item kept by a storage attribute is placed; one shift moves
  // every deferred item and the frame.
  frame_reset_groups();
  p->proc()->frame_size = 0;
  IlSymbol *kept = declare(number, "kept", 1, 5, 4);
  kept->parent = p;
  kept->storage_attributes = 0x02000000;
  kept->flags &= ~(SYM_PLACED | SYM_FRAME_DONE);
  sym_assign_frame_offset(p, kept);
  frame_layout_deferred(p);
  EXPECT_EQ(kept->offset, -4);
  EXPECT_EQ(kept->automatic()->use_weight, 1);
  frame_shift_deferred_items(p, 8);
  EXPECT_EQ(kept->offset, -12);
  EXPECT_EQ(p->proc()->frame_size, 12);
  // Within a group the most used come first, equal ones oldest first; with
  // unit option 0x08000000 the smallest first.
  for (bool by_size : {false, true}) {
    frame_reset_groups();
    backend_options.unit_opt_08000000 = by_size;
    p->proc()->frame_size = 0;
    const int32_t weights[] = {1, 5, 3, 5};
    const int32_t sizes[] = {12, 8, 4, 16};
    std::vector<IlSymbol *> group;
    for (int i = 0; i < 4; ++i) {
      IlSymbol *s = declare(number++, "g" + std::to_string(i), 1, 5, sizes[i]);
      s->parent = p;
      s->alignment = 4;
      s->automatic()->use_weight = weights[i];
      s->flags &= ~(SYM_PLACED | SYM_FRAME_DONE);
      sym_assign_frame_offset(p, s);
      group.push_back(s);
    }
    frame_layout_deferred(p);
    const std::vector<int32_t> want =
        by_size ? std::vector<int32_t>{-24, -12, -4, -40} : std::vector<int32_t>{-40, -8, -28, -24};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(group[i]->offset, want[i]) << (by_size ? "by size " : "by weight ") << i;
  }
  backend_options.unit_opt_08000000 = false;
  frame_sharing = false;
  backend_options.opt_level = 1;
}

// Laid-out items a register may hold: 4-byte integers and 2- and 1-byte
// items, the most used first, 4-byte before 2-byte before 1-byte on equal
// use; the choice goes on while either count lasts.
TEST_F(Symbols, FrameItemsForRegisters) {
  IlSymbol *p = declare(1, "p", 10, 14, 0);
  set_frame_services(nullptr);
  backend_options.opt_level = 3;
  frame_sharing = true;
  frame_reset_groups();
  EXPECT_TRUE(frame_pick_register_items(p, 3, 3, {}).empty()); // no deferred items
  const struct {
    const char *name;
    uint8_t data_type;
    int32_t size, weight;
    uint32_t storage_attributes;
  } items[] = {
      {"a", 5, 4, 9, 0},      {"f4", 11, 4, 8, 0}, {"h", 5, 2, 7, 0},  {"c", 5, 1, 7, 0},
      {"vol", 5, 4, 6, 0x20}, {"b", 5, 4, 3, 0},   {"d8", 5, 8, 9, 0},
  };
  std::map<std::string, IlSymbol *> by_name;
  uint32_t number = 2;
  for (const auto &it : items) {
    IlSymbol *s = declare(number++, it.name, 1, it.data_type, it.size);
    s->parent = p;
    s->alignment = static_cast<uint8_t>(it.size);
    s->automatic()->use_weight = it.weight;
    s->storage_attributes = it.storage_attributes;
    s->flags &= ~(SYM_PLACED | SYM_FRAME_DONE);
    sym_assign_frame_offset(p, s);
    by_name[it.name] = s;
  }
  frame_layout_deferred(p);
  auto names = [&](const std::vector<RegisterItem> &chosen) {
    std::vector<std::string> out;
    for (const RegisterItem &r : chosen)
      for (const auto &[name, sym] : by_name)
        if (sym == r.item)
          out.push_back(name + "#" + std::to_string(r.rank));
    return out;
  };
  EXPECT_EQ(names(frame_pick_register_items(p, 3, 1, {})),
            (std::vector<std::string>{"a#1", "h#2", "c#3"}));
  // An excluded item is passed over; a 1-byte item uses no register without
  // a byte form, so the choice goes on while one is left.
  EXPECT_EQ(names(frame_pick_register_items(p, 1, 2, {by_name["a"]})),
            (std::vector<std::string>{"h#1", "c#2", "b#3"}));
  // Flag 0x200: the item needs no register without a byte form.
  by_name["h"]->flags |= 0x00000200;
  EXPECT_EQ(names(frame_pick_register_items(p, 0, 1, {})), (std::vector<std::string>{"a#1"}));
  EXPECT_EQ(names(frame_pick_register_items(p, 1, 1, {by_name["a"]})),
            (std::vector<std::string>{"h#1", "c#2", "b#3"}));
  frame_sharing = false;
  backend_options.opt_level = 1;
}

} // namespace

// Parameters above the return address: each after the previous one's slot,
// the slot by data type; register linkages give the first ones home
// temporaries instead.
class Parameters : public Symbols {
protected:
  void SetUp() override {
    Symbols::SetUp();
    set_frame_services(nullptr);
    set_select_services(nullptr); // the real linkage table
  }

  struct Parm {
    uint8_t data_type;
    int32_t size;
  };
  struct Placed {
    int32_t offset;
    bool in_register;
  };

  std::vector<Placed> lay_out(IlSymbol *p, const std::vector<Parm> &parms) {
    std::vector<Placed> out;
    for (const Parm &q : parms) {
      IlSymbol *s = sym_new_parameter(p, q.data_type, q.size);
      EXPECT_TRUE(frame_services().sym_layout_parameter(p, s));
      EXPECT_NE(s->flags & SYM_PLACED, 0u);
      out.push_back({s->offset, s->param()->home != nullptr});
      laid.push_back(s);
    }
    frame_parameters_done();
    return out;
  }

  IlSymbol *procedure(uint32_t number, uint8_t linkage, uint8_t level) {
    IlSymbol *p = declare(number, "p" + std::to_string(number), 10, 14, 0);
    p->proc()->linkage = linkage;
    p->level = level;
    return p;
  }

  std::vector<IlSymbol *> laid;
};

TEST_F(Parameters, MemoryParametersFollowTheirSlots) {
  const struct {
    uint8_t linkage;
    uint8_t level;
    uint32_t flag_word;
    std::vector<Parm> parms;
    std::vector<int32_t> offsets;
    uint32_t area;
  } cases[] = {
      // int, char, 8-byte int, 6-byte structure, 8-byte float, 5-digit decimal
      {16, 1, 0, {{5, 4}, {2, 1}, {5, 8}, {13, 6}, {11, 8}, {9, 5}}, {8, 12, 16, 24, 32, 40}, 36},
      {16, 1, 0, {{6, 2}, {3, 8}, {13, 13}, {4, 4}}, {8, 12, 20, 36}, 32},
      {15, 2, 0, {{5, 4}, {5, 4}}, {8, 12}, 12}, // room for the static link
      {14, 1, 0, {{5, 4}, {5, 4}}, {12, 16}, 8}, // far frame
      {16, 1, 0x100, {{5, 4}}, {12}, 4},         // thunk prologue
  };
  uint32_t number = 1;
  for (const auto &c : cases) {
    IlSymbol *p = procedure(number++, c.linkage, c.level);
    proc_set_flags(p->proc(), c.flag_word);
    laid.clear();
    std::vector<Placed> got = lay_out(p, c.parms);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].offset, c.offsets[i]) << "linkage " << int(c.linkage) << " parm " << i;
      EXPECT_FALSE(got[i].in_register);
    }
    EXPECT_EQ(p->proc()->parm_area_size, c.area) << "linkage " << int(c.linkage);
    // The parameters are chained from the procedure's first one, in order.
    IlSymbol *s = p->proc()->first_param;
    for (IlSymbol *want : laid) {
      EXPECT_EQ(s, want);
      s = s != nullptr ? s->param()->next_param : nullptr;
    }
    EXPECT_EQ(s, nullptr);
  }
}

TEST_F(Parameters, RegisterLinkagesGiveHomeTemporaries) {
  // JavaInternal: eax, edx and ecx carry the first integers, st0 to st3 the
  // first floating values, none with a slot in the argument area.
  IlSymbol *p = procedure(1, 26, 1);
  std::vector<Placed> got = lay_out(p, {{5, 4}, {4, 4}, {11, 8}, {5, 4}, {5, 4}});
  EXPECT_TRUE(got[0].in_register);
  EXPECT_TRUE(got[1].in_register);
  EXPECT_TRUE(got[2].in_register); // st0
  EXPECT_TRUE(got[3].in_register);
  EXPECT_FALSE(got[4].in_register);
  EXPECT_EQ(got[4].offset, 8);
  EXPECT_EQ(p->proc()->parm_area_size, 4u);
  for (int i = 0; i < 4; ++i) {
    IlSymbol *home = laid[i]->param()->home;
    EXPECT_EQ(home->storage_class, 1);
    EXPECT_LT(home->offset, 0);
    EXPECT_EQ(home->data_type, laid[i]->data_type);
  }
  // A 64-bit value with one register left: that register and the first
  // memory slot for its high half.
  laid.clear();
  IlSymbol *q = procedure(2, 26, 1);
  got = lay_out(q, {{5, 4}, {5, 4}, {5, 8}, {5, 4}});
  EXPECT_TRUE(got[2].in_register);
  EXPECT_EQ(got[2].offset, 8);
  EXPECT_FALSE(got[3].in_register);
  EXPECT_EQ(got[3].offset, 12);
  EXPECT_EQ(q->proc()->parm_area_size, 8u);
  // ... or the next free slot when a floating value past the x87 registers
  // took the first one.
  laid.clear();
  IlSymbol *r = procedure(3, 26, 1);
  got = lay_out(r, {{11, 8}, {11, 8}, {11, 8}, {11, 8}, {11, 8}, {5, 4}, {5, 4}, {5, 8}, {5, 4}});
  EXPECT_FALSE(got[4].in_register);
  EXPECT_EQ(got[4].offset, 8);
  EXPECT_TRUE(got[7].in_register);
  EXPECT_EQ(got[7].offset, 16);
  EXPECT_EQ(got[8].offset, 20);
  EXPECT_EQ(r->proc()->parm_area_size, 16u);
}

TEST_F(Parameters, RegistersWithHomeSlotsLeaveTheirParametersThere) {
  // _Optlink reserves a slot for each register argument (as _Far16_Fastcall
  // and Fortran do): the parameters keep those slots, where the entry stores
  // the registers, and later ones follow as the caller pushed them.
  for (uint8_t linkage : {1, 20}) {
    laid.clear();
    IlSymbol *p = procedure(linkage, linkage, 1);
    std::vector<Placed> got = lay_out(p, {{5, 4}, {4, 4}, {11, 8}, {5, 8}, {5, 4}});
    std::vector<int32_t> offsets;
    for (const Placed &g : got) {
      EXPECT_FALSE(g.in_register);
      offsets.push_back(g.offset);
    }
    EXPECT_EQ(offsets, (std::vector<int32_t>{8, 12, 16, 24, 32})) << int(linkage);
    EXPECT_EQ(p->proc()->parm_area_size, 28u);
  }
}

TEST_F(Parameters, PlacedFirstParameterSetsTheAreaAndOthersAreIgnored) {
  IlSymbol *p = procedure(1, 16, 1);
  IlSymbol *skipped = sym_new_parameter(p, 5, 4);
  skipped->storage_class = 9;
  EXPECT_TRUE(frame_services().sym_layout_parameter(p, skipped));
  EXPECT_EQ(skipped->flags & SYM_PLACED, 0u);
  IlSymbol *a = sym_new_parameter(p, 5, 4);
  a->offset = 16;
  a->flags |= SYM_PLACED;
  EXPECT_TRUE(frame_services().sym_layout_parameter(p, a));
  IlSymbol *b = sym_new_parameter(p, 5, 4);
  EXPECT_TRUE(frame_services().sym_layout_parameter(p, b));
  EXPECT_EQ(b->offset, 20);
  EXPECT_EQ(p->proc()->parm_area_size, 16u); // 8 below the first, then two slots
  frame_parameters_done();
}

namespace {

// Call information after a procedure is emitted, in the sound reading: bit
// 0x01 means "never returns" and only that; a leaf is told by its register
// bytes (bit 0x02), which keep what the code changes.
TEST_F(Symbols, CallInformationAfterEmission) {
  // Linkage 31's row in the fake: ebx, edi and esi preserved, no x87 kept.
  auto *row = const_cast<LinkageDesc *>(fake.linkage(31));
  const uint8_t preserved[6] = {0, 1, 0, 0, 1, 1};
  for (int i = 0; i < 6; ++i)
    row->entry[i] = preserved[i];
  row->word4 = 0;
  struct Case {
    const char *what;
    uint8_t level;
    uint32_t attributes;
    uint32_t flag_word;
    ProcRegisterUse use;
    uint8_t flag_byte;
    uint8_t regs[6]; // bytes 2..7
    uint8_t x87_kept;
    bool leaf;
  };
  const Case cases[] = {
      // A leaf changing eax and edx: ecx still survives its calls.
      {"leaf", 3, 0, 0, {false, 0x09, false}, 0x12, {0, 1, 1, 0, 1, 1}, 8, true},
      {"leaf with x87", 3, 0, 0, {false, 0x01, true}, 0x12, {0, 1, 1, 1, 1, 1}, 0, true},
      // Not a leaf and not inlinable: the linkage's bytes stay.
      {"caller", 3, 0, 0, {true, 0x3f, true}, 0x10, {0, 1, 0, 0, 1, 1}, 0, false},
      {"inlinable caller", 3, 0x02, 0, {true, 0x0d, true}, 0x12, {0, 1, 0, 0, 1, 1}, 0, false},
      {"never returns", 3, 0, 0x00200000, {true, 0x3f, true}, 0x11, {0, 1, 0, 0, 1, 1}, 0, false},
      {"aligned double call",
       3,
       0,
       0x00080000,
       {false, 0, false},
       0x02,
       {1, 1, 1, 1, 1, 1},
       8,
       true},
      {"below level 3", 2, 0, 0, {false, 0, false}, 0x00, {0, 1, 0, 0, 1, 1}, 0, false},
  };
  uint32_t number = 1;
  for (const Case &c : cases) {
    backend_options.opt_level = c.level;
    IlSymbol *p = declare(number++, c.what, 10, 14, 0);
    p->proc()->linkage = 31;
    sym_init_call_info(p);
    p->attributes |= c.attributes;
    proc_set_flags(p->proc(), c.flag_word);
    sym_update_call_info(p, c.use);
    const CallInfo &ci = *p->proc()->call_info;
    EXPECT_EQ(ci.bytes[0], c.flag_byte) << c.what;
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(ci.bytes[2 + i], c.regs[i]) << c.what << " register " << i + 1;
    EXPECT_EQ(ci.bytes[9], c.x87_kept) << c.what;
    EXPECT_EQ(p->proc()->leaf, c.leaf) << c.what;
    // The leaf mark never reaches the flag word, where 0x00200000 means
    // "never returns".
    EXPECT_EQ(proc_flag_word(p->proc()) & 0x00200000, c.flag_word & 0x00200000) << c.what;
  }
}

} // namespace
