// Unit prologue output entry points used by the W-code reader.
#pragma once

class PrologueServices {
public:
  virtual ~PrologueServices() = default;
  virtual void emit_unit_prologue_object() = 0;
  virtual void emit_unit_prologue_listing() = 0;
  virtual void emit_debug_prologue() = 0;
};

PrologueServices &prologue_services();
void set_prologue_services(PrologueServices *services);
