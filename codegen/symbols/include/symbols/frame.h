// Storage and frame layout entry points used by building and Translate.
#pragma once

#include <cstdint>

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

// Ends the parameter layout of the current procedure.
void frame_parameters_done();

FrameServices &frame_services();
void set_frame_services(FrameServices *services);
