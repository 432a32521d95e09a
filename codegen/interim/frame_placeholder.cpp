// Placeholder frame layout: temporaries are plain automatics, nothing is laid out.
#include "symbols/frame.h"

#include "symbols/symbol.h"

namespace {

// Answers frame requests while no other services are set; its only real work is creating
// temporaries and tying them to their procedure.
class PlaceholderFrame final : public FrameServices {
public:
  void prepare_storage(IlSymbol *) override {}
  void finish_storage(IlSymbol *) override {}
  IlSymbol *sym_new_temporary(IlSymbol *procedure, uint8_t data_type, int32_t size) override {
    IlSymbol *t = sym_create(nullptr, 0, data_type, size, 1);
    t->parent = procedure;
    t->segment = 4;
    t->flags &= ~SYM_PLACED;
    // The new temporary becomes the head of the locals, so the newest comes first. With a null
    // owner, or one whose kind is not EXT_PROC, this linking is skipped.
    if (procedure != nullptr && procedure->ext_kind == EXT_PROC) {
      t->next_local = procedure->proc()->locals;
      procedure->proc()->locals = t;
    }
    return t;
  }
  int32_t frame_size_estimate(IlSymbol *) override { return 0; }
};

PlaceholderFrame g_placeholder;
FrameServices *g_current = nullptr;

} // namespace

FrameServices &frame_services() { return g_current ? *g_current : g_placeholder; }
void set_frame_services(FrameServices *services) { g_current = services; }
