// Storage and frame layout entry points used by building and Translate.
#pragma once

#include <cstdint>
#include <vector>

struct IlSymbol;

class FrameServices {
public:
  virtual ~FrameServices() = default;
  // Prepares the procedure's storage before code generation.
  virtual void prepare_storage(IlSymbol *procedure) = 0;
  // Finishes the procedure's symbols and storage after emission.
  virtual void finish_storage(IlSymbol *procedure) = 0;
  // A new temporary of the procedure.
  virtual IlSymbol *sym_new_temporary(IlSymbol *procedure, uint8_t data_type, int32_t size) = 0;
  virtual int32_t frame_size_estimate(IlSymbol *procedure) = 0;
  // Gives a parameter of the procedure its place (parameter statements, in
  // order); false while parameters have no place, and the unit is refused.
  virtual bool sym_layout_parameter(IlSymbol *, IlSymbol *) { return false; }
};

// Gives an automatic item its frame offset below the frame base.
void sym_assign_frame_offset(IlSymbol *procedure, IlSymbol *item);

// At optimisation level 3 with frame sharing on, automatic items wait in
// five groups by alignment (1 to 16 bytes) until frame_layout_deferred lays
// them out, the most used first, small items filling the alignment gaps;
// items of use weight 0 get no place. The use weights come from the
// optimizer; sharing is on from the start of the run.
extern bool frame_sharing;
void frame_layout_deferred(IlSymbol *procedure);
// The frame size the deferred layout would give, without gap filling and
// dropping nothing.
int32_t frame_deferred_estimate(IlSymbol *procedure);
// Places an automatic item of the procedure at once, whatever the level: an
// item the deferred layout dropped for want of uses that code refers to
// after all.
void frame_place_now(IlSymbol *procedure, IlSymbol *item);
// Moves the deferred items of the procedure down by `bytes`.
void frame_shift_deferred_items(IlSymbol *procedure, int32_t bytes);
// Forgets every procedure's groups (per unit).
void frame_reset_groups();

// A laid-out frame item that may live in a register, with its rank in the
// choice (from 1).
struct RegisterItem {
  IlSymbol *item;
  int rank;
};
// Chooses up to `count` such items of the procedure, the most used first
// (ties: 4-byte items, then 2-byte, then 1-byte ones): 4-byte integers, and
// items of 2 and 1 bytes, none taken out of memory by its attributes, none
// in `excluded`. `wide_count` counts the registers without a byte form: an
// item of 2 or 4 bytes uses one up unless its flag 0x200 says it needs no
// byte form; the choice goes on while either count lasts.
std::vector<RegisterItem> frame_pick_register_items(IlSymbol *procedure, int count, int wide_count,
                                                    const std::vector<IlSymbol *> &excluded);

// Ends the parameter layout of the current procedure.
void frame_parameters_done();

FrameServices &frame_services();
void set_frame_services(FrameServices *services);
