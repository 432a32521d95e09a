// Storage and frame layout: frame offsets of automatic items and temporaries.
#include "symbols/frame.h"

#include "symbols/symbol.h"

namespace {

int32_t align_up(int32_t v, int32_t a) { return a > 1 ? (v + a - 1) / a * a : v; }

int32_t item_alignment(const IlSymbol *s) {
  if (s->alignment != 0)
    return s->alignment;
  return s->size >= 4 ? 4 : s->size == 2 ? 2 : 1;
}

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
    return p != nullptr ? p->frame_size : 0;
  }
};

FrameLayout g_layout;
FrameServices *g_current = nullptr;

} // namespace

void sym_assign_frame_offset(IlSymbol *procedure, IlSymbol *item) {
  ProcExt *p = procedure != nullptr ? procedure->proc() : nullptr;
  if (p == nullptr || (item->flags & SYM_FRAME_DONE))
    return;
  int32_t size = item->size > 0 ? item->size : 4;
  p->frame_size = align_up(p->frame_size + size, item_alignment(item));
  item->offset = -p->frame_size;
  item->flags |= SYM_FRAME_DONE | SYM_PLACED;
}

FrameServices &frame_services() { return g_current ? *g_current : g_layout; }
void set_frame_services(FrameServices *services) { g_current = services; }
