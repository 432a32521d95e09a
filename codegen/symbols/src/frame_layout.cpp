// Storage and frame layout: frame offsets of automatic items and temporaries.
#include "symbols/frame.h"

#include "driver/options.h"

#include "select/linkage.h"
#include "select/select.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

int32_t align_up(int32_t v, int32_t a) { return a > 1 ? (v + a - 1) / a * a : v; }

int32_t item_alignment(const IlSymbol *s) {
  if (s->alignment != 0)
    return s->alignment;
  return s->size >= 4 ? 4 : s->size == 2 ? 2 : 1;
}

int32_t storage_bytes(const IlSymbol *s) { return s->storage_bytes(); }

// Bytes a parameter of the data type takes in the argument area.
int32_t slot_size(uint8_t data_type, int32_t bytes) {
  switch (data_type) {
  case 1:
  case 2:
  case 4:
  case 21:
  case 22:
  case 24:
    return 4;
  case 3:
    return 8;
  case 5:
  case 6:
    return bytes == 8 ? 8 : 4;
  case 11:
    return bytes;
  default:
    // Aggregates and the rest: whole doublewords, at least one.
    return bytes <= 4 ? 4 : align_up(bytes, 4);
  }
}

bool general_register_type(uint8_t t) { return t == 2 || t == 4 || t == 5 || t == 6 || t == 22; }

// A register of the list at `position` that gives its parameter a home
// temporary. A register whose argument keeps a home slot in the argument
// area (`gp_home`, `fp_home`) leaves its parameter there: the entry stores
// the register into that slot.
bool usable_register(const uint8_t *regs, const uint8_t *home_slot, int room, int position) {
  return position < room && regs[position] != 0 && home_slot[position] == 0;
}

// Where the parameters of the procedure being laid out have got to.
struct ParameterState {
  IlSymbol *procedure = nullptr;
  IlSymbol *previous = nullptr;
  int32_t last_slot = 0;
  int general_used = 0;
  int floating_used = 0;
  int32_t last_offset = 0;
};
ParameterState g_params;

class FrameLayout final : public FrameServices {
public:
  void prepare_storage(IlSymbol *procedure) override {
    ProcExt *p = procedure != nullptr ? procedure->proc() : nullptr;
    if (p == nullptr)
      return;
    for (IlSymbol *s = p->autos; s != nullptr;
         s = s->automatic() ? s->automatic()->next_auto : nullptr)
      if (!(s->flags & SYM_FRAME_DONE))
        sym_assign_frame_offset(procedure, s);
    // The optimizer has counted the uses: the waiting items get their places.
    if (backend_options.opt_level == 3 && frame_sharing)
      frame_layout_deferred(procedure);
  }
  void finish_storage(IlSymbol *) override {}
  IlSymbol *sym_new_temporary(IlSymbol *procedure, uint8_t data_type, int32_t size) override {
    IlSymbol *t = sym_create(nullptr, 0, data_type, size, 1);
    t->parent = procedure;
    t->segment = -1;
    t->flags &= ~SYM_PLACED;
    if (procedure != nullptr && procedure->ext_kind == EXT_PROC) {
      t->next_local = procedure->proc()->locals;
      procedure->proc()->locals = t;
      sym_assign_frame_offset(procedure, t);
    }
    return t;
  }
  int32_t frame_size_estimate(IlSymbol *procedure) override {
    ProcExt *p = procedure != nullptr ? procedure->proc() : nullptr;
    int32_t deferred = frame_deferred_estimate(procedure);
    return deferred != 0 ? deferred : p != nullptr ? p->frame_size : 0;
  }

  bool sym_layout_parameter(IlSymbol *procedure, IlSymbol *p) override {
    ProcExt *pe = procedure != nullptr ? procedure->proc() : nullptr;
    ParamExt *px = p->param();
    if (p->storage_class == 9)
      return true;
    if (pe == nullptr || px == nullptr)
      return false;
    int32_t bytes = storage_bytes(p);
    if (p->alignment == 0)
      p->alignment = static_cast<uint8_t>(bytes == 1 || bytes == 2 ? bytes : 4);
    int32_t slot = slot_size(p->data_type, bytes);
    int32_t first_offset = cg_parm_offset_base(procedure);
    bool first = g_params.procedure != procedure || g_params.previous == nullptr;
    if (first)
      g_params = ParameterState{procedure};
    if (!(p->flags & SYM_PLACED)) {
      bool in_register = place_in_register(procedure, p, slot);
      if (first) {
        pe->parm_area_size = procedure->level > 1 ? 4 : 0;
        g_params.last_offset = first_offset;
        if (!in_register)
          p->offset = first_offset;
      } else if (!in_register) {
        p->offset = g_params.last_offset + g_params.last_slot;
      }
      if (first)
        pe->first_param = p;
      else if (ParamExt *prev = g_params.previous->param())
        prev->next_param = p;
      px->next_param = nullptr;
      p->flags |= SYM_PLACED;
    } else if (first) {
      pe->parm_area_size = static_cast<uint32_t>(p->offset - first_offset);
    }
    if (px->home == nullptr || p->offset != 0)
      g_params.last_offset = p->offset;
    if (slot != 0)
      g_params.last_slot = slot;
    g_params.previous = p;
    pe->parm_area_size += static_cast<uint32_t>(slot);
    return true;
  }

private:
  // Gives `p` a home temporary when the linkage passes it in registers;
  // `slot` becomes what it still takes in memory.
  bool place_in_register(IlSymbol *procedure, IlSymbol *p, int32_t &slot) {
    const LinkageDesc *l = select_services().linkage(procedure->proc()->linkage);
    if (!(l->parm_flags & 0x20))
      return false;
    uint8_t linkage = procedure->proc()->linkage;
    const LinkageInfo &row = linkage_table[linkage < LINKAGE_COUNT ? linkage : 0];
    auto general_free = [&](int position) {
      return usable_register(l->int_regs, row.gp_home, 6, position);
    };
    bool general = general_register_type(p->data_type) && general_free(g_params.general_used);
    bool floating =
        p->data_type == 11 && usable_register(l->fp_regs, row.fp_home, 8, g_params.floating_used);
    if (!general && !floating)
      return false;
    IlSymbol *home = sym_new_temporary(procedure, p->data_type, slot);
    home->name = p->name;
    home->name_length = p->name_length;
    p->param()->home = home;
    if (procedure->flags & 0x00004000) {
      p->storage_attributes |= 0x10000000;
      home->storage_attributes |= 0x10000000;
    }
    if (floating) {
      ++g_params.floating_used;
      slot = 0;
    } else if (slot == 8) {
      // A 64-bit value takes two registers, or one and its high half in memory.
      if (general_free(g_params.general_used + 1)) {
        g_params.general_used += 2;
        slot = 0;
      } else {
        // The high half lives in the next memory slot.
        ++g_params.general_used;
        slot = 4;
        p->offset = g_params.procedure == procedure && g_params.previous != nullptr
                        ? g_params.last_offset + g_params.last_slot
                        : cg_parm_offset_base(procedure);
      }
    } else {
      ++g_params.general_used;
      slot = 0;
    }
    return true;
  }
};

FrameLayout g_layout;
FrameServices *g_current = nullptr;

// The deferred items of one procedure, newest first in each group.
struct FrameGroups {
  std::array<IlSymbol *, 5> heads{};
  bool done = false; // laid out: later items are placed at once
};
std::map<const IlSymbol *, FrameGroups> g_groups;

int group_of(int32_t alignment) {
  int g = 0;
  while (g < 4 && (1 << g) < alignment)
    ++g;
  return g;
}

IlSymbol *next_in_group(const IlSymbol *s) { return s->automatic()->next_in_group; }

constexpr uint32_t kKeepBits[] = {0x10000000, 0x02000000, 0x08000000};

// Drops the items of weight 0 and orders the rest, the heaviest first (or
// the smallest first under unit option 0x08000000); equal ones oldest first.
void sort_group(IlSymbol *&head) {
  std::vector<IlSymbol *> old;
  for (IlSymbol *s = head; s != nullptr; s = next_in_group(s))
    old.push_back(s);
  std::vector<IlSymbol *> kept;
  for (IlSymbol *s : old) {
    int32_t bits = 0;
    for (uint32_t b : kKeepBits)
      bits += (s->storage_attributes & b) != 0;
    if (s->automatic()->use_weight + bits == 0)
      continue;
    s->automatic()->use_weight += bits;
    auto at = kept.begin();
    if (backend_options.unit_opt_08000000) {
      while (at != kept.end() && (*at)->size < s->size)
        ++at;
    } else {
      while (at != kept.end() && (*at)->automatic()->use_weight > s->automatic()->use_weight)
        ++at;
    }
    kept.insert(at, s);
  }
  head = nullptr;
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    (*it)->automatic()->next_in_group = head;
    head = *it;
  }
}

// Places waiting items of the groups that fit into the gap of n bytes that
// starts at depth s, the largest alignment that fits first.
void fill_gap(FrameGroups &fg, int32_t s, int32_t n) {
  int g = n >= 8 ? 3 : n >= 4 ? 2 : n >= 2 ? 1 : 0;
  for (; g >= 0 && n > 0; --g) {
    int32_t a = 1 << g;
    for (IlSymbol *it = fg.heads[g]; it != nullptr && a <= n; it = next_in_group(it)) {
      int32_t size = it->automatic()->deferred_size;
      if ((it->flags & SYM_PLACED) || size > n)
        continue;
      int32_t e = s + size;
      int32_t pad = e % a == 0 ? 0 : a - e % a;
      it->offset = -(e + pad);
      it->flags |= SYM_PLACED;
      if (pad != 0)
        fill_gap(fg, s, pad);
      n -= size + pad;
      s = e + pad;
    }
  }
}

} // namespace

bool frame_sharing = false;

void frame_reset_groups() { g_groups.clear(); }

void frame_layout_deferred(IlSymbol *procedure) {
  ProcExt *p = procedure != nullptr ? procedure->proc() : nullptr;
  auto found = g_groups.find(procedure);
  if (p == nullptr || found == g_groups.end()) {
    if (p != nullptr)
      g_groups[procedure].done = true;
    return;
  }
  FrameGroups &fg = found->second;
  int32_t t = p->frame_size;
  for (IlSymbol *&head : fg.heads)
    sort_group(head);
  for (int g = 4; g >= 0; --g) {
    int32_t a = 1 << g;
    for (IlSymbol *it = fg.heads[g]; it != nullptr; it = next_in_group(it)) {
      if (it->flags & SYM_PLACED)
        continue;
      int32_t e = t + it->automatic()->deferred_size;
      int32_t pad = e % a == 0 ? 0 : a - e % a;
      it->offset = -(e + pad);
      it->flags |= SYM_PLACED;
      if (pad != 0)
        fill_gap(fg, t, pad);
      t = e + pad;
    }
  }
  p->frame_size = t;
  fg.done = true;
}

void frame_place_now(IlSymbol *procedure, IlSymbol *item) {
  ProcExt *p = procedure != nullptr ? procedure->proc() : nullptr;
  if (p == nullptr || (item->flags & SYM_PLACED))
    return;
  int32_t size = item->size > 0 ? storage_bytes(item) : 4;
  p->frame_size = align_up(p->frame_size + size, item_alignment(item));
  item->offset = -p->frame_size;
  item->flags |= SYM_FRAME_DONE | SYM_PLACED;
}

int32_t frame_deferred_estimate(IlSymbol *procedure) {
  ProcExt *p = procedure != nullptr ? procedure->proc() : nullptr;
  auto found = g_groups.find(procedure);
  if (p == nullptr || found == g_groups.end() || found->second.done)
    return 0;
  int32_t t = p->frame_size;
  for (int g = 4; g >= 0; --g)
    for (IlSymbol *it = found->second.heads[g]; it != nullptr; it = next_in_group(it))
      if (!(it->flags & SYM_PLACED))
        t = align_up(t + it->automatic()->deferred_size, 1 << g);
  return t;
}

std::vector<RegisterItem> frame_pick_register_items(IlSymbol *procedure, int count, int wide_count,
                                                    const std::vector<IlSymbol *> &excluded) {
  std::vector<RegisterItem> chosen;
  auto found = g_groups.find(procedure);
  if (found == g_groups.end())
    return chosen;
  constexpr uint32_t kInMemory = 0x1a000060;
  auto eligible = [](const IlSymbol *s, int group) {
    if (!(s->flags & SYM_PLACED) || (s->storage_attributes & kInMemory))
      return false;
    return group != 2 ||
           (s->automatic()->deferred_size == 4 && s->data_type != 11 && s->data_type != 13);
  };
  // Cursors over groups 2, 1 and 0 (4-, 2- and 1-byte alignment).
  constexpr int kGroups[3] = {2, 1, 0};
  IlSymbol *cursor[3];
  for (int k = 0; k < 3; ++k)
    cursor[k] = found->second.heads[kGroups[k]];
  while (count > 0 || wide_count > 0) {
    int best = -1;
    for (int k = 0; k < 3; ++k) {
      while (cursor[k] != nullptr && !eligible(cursor[k], kGroups[k]))
        cursor[k] = next_in_group(cursor[k]);
      if (cursor[k] != nullptr &&
          (best < 0 || cursor[k]->automatic()->use_weight > cursor[best]->automatic()->use_weight))
        best = k;
    }
    if (best < 0)
      break;
    IlSymbol *item = cursor[best];
    if (std::find(excluded.begin(), excluded.end(), item) == excluded.end()) {
      chosen.push_back({item, static_cast<int>(chosen.size()) + 1});
      --count;
      if (kGroups[best] != 0 && !(item->flags & 0x00000200))
        --wide_count;
    }
    cursor[best] = next_in_group(item);
  }
  return chosen;
}

void frame_shift_deferred_items(IlSymbol *procedure, int32_t bytes) {
  ProcExt *p = procedure != nullptr ? procedure->proc() : nullptr;
  auto found = g_groups.find(procedure);
  if (bytes == 0 || p == nullptr || found == g_groups.end())
    return;
  p->frame_size += bytes;
  for (IlSymbol *head : found->second.heads)
    for (IlSymbol *it = head; it != nullptr; it = next_in_group(it))
      it->offset -= bytes;
}

void sym_assign_frame_offset(IlSymbol *procedure, IlSymbol *item) {
  ProcExt *p = procedure != nullptr ? procedure->proc() : nullptr;
  if (p == nullptr || (item->flags & SYM_FRAME_DONE))
    return;
  if (backend_options.opt_level == 3 && frame_sharing && item->automatic() != nullptr &&
      !g_groups[procedure].done) {
    // Laid out with the procedure's other items once their uses are counted.
    int32_t bytes = item->size > 0 ? storage_bytes(item) : 4;
    AutoExt *a = item->automatic();
    a->deferred_size = bytes;
    FrameGroups &fg = g_groups[procedure];
    int g = group_of(item_alignment(item));
    a->next_in_group = fg.heads[g];
    fg.heads[g] = item;
    item->flags &= ~SYM_PLACED;
    item->flags |= SYM_FRAME_DONE;
    return;
  }
  int32_t size = item->size > 0 ? storage_bytes(item) : 4;
  p->frame_size = align_up(p->frame_size + size, item_alignment(item));
  item->offset = -p->frame_size;
  item->flags |= SYM_FRAME_DONE | SYM_PLACED;
}

void frame_parameters_done() { g_params = ParameterState{}; }

FrameServices &frame_services() { return g_current ? *g_current : g_layout; }
void set_frame_services(FrameServices *services) { g_current = services; }
