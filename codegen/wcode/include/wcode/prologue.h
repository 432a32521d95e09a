// Unit prologue output entry points used by the W-code reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class PrologueServices {
public:
  virtual ~PrologueServices() = default;
  virtual void emit_unit_prologue_object() = 0;
  virtual void emit_unit_prologue_listing() = 0;
  virtual void emit_debug_prologue() = 0;
};

PrologueServices &prologue_services();
void set_prologue_services(PrologueServices *services);

// Texts of the W-code directives that the listing head writes: the unit's
// title (appended piece by piece) and its default libraries.
void prologue_append_title(std::string_view text);
void prologue_add_library(std::string_view name);
const std::string &prologue_title();
const std::vector<std::string> &prologue_libraries();
void prologue_reset_texts();
