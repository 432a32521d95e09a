// The operation bases of the program model's module and unit objects.
#pragma once

#include "cul_list.hpp"
#include "module_unit_table.hpp"
#include "unit_scope.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Compile_Unit;
class Debug_Module;
class Debuggee_Program;
class Executable_Image;
class Image_File;
class Module;
class Module_Debug_Model;
class Program_Model;
class Section;
class Source_Position;
class Symbol_Address;
class Unit_Debug_Model;

// One image of a program: its units, functions and source locations.
class Module_Model_Base {
public:
  // Takes the image file; the unit table keeps it.
  Module_Model_Base(std::unique_ptr<Image_File> file, Executable_Image *image, Program_Model *model,
                    Debuggee_Program *program);
  Module_Model_Base(const Module_Model_Base &) = delete;
  Module_Model_Base &operator=(const Module_Model_Base &) = delete;
  virtual ~Module_Model_Base() = default;

  virtual CUL_Pointer_List<Debug_Module> &units() = 0;
  virtual const std::vector<std::unique_ptr<Unit_Debug_Model>> &all_units() = 0;
  virtual uint32_t owns_machine(const Unit_Scope &machine) = 0;
  virtual Unit_Debug_Model *unit_with_file(const IString &name) = 0;
  virtual Unit_Debug_Model *unit_at(const Module_Address &address) = 0;
  virtual Unit_Debug_Model *unit_of_machine(const Unit_Scope &machine) = 0;
  virtual Unit_Debug_Model *unit_for(Debug_Module *unit) = 0;
  virtual Symbol_Address *symbol_at(const Module_Address &address) = 0;
  virtual uint32_t symbol_offset(const IString &unit_name, const IString &symbol_name) = 0;
  virtual std::unique_ptr<Module_Address> entry_address(uint32_t past_prologue) = 0;
  virtual Section *data_section() = 0;
  virtual void addresses_of(Address_List &out, const Source_Position &position) = 0;
  virtual void addresses_named(Address_List &out, const IString &name) = 0;
  virtual void code_ranges_of(Range_List &out, const Source_Position &position) = 0;
  virtual void location_code_ranges(Range_List &out, const Program_Location &location) = 0;
  virtual void locations_at(Location_List &out, const Module_Address &address) = 0;
  virtual void locations_of(Location_List &out, const Source_Position &position) = 0;
  virtual uint32_t matches(Module *process_module) = 0;

  Image_File *image_file() const { return unit_table_.file(); }
  Module_Unit_Table &unit_table() { return unit_table_; }
  Debuggee_Program *program() const { return program_; }
  Program_Model *model() const { return model_; }

private:
  Module_Unit_Table unit_table_;
  Debuggee_Program *program_;
  Program_Model *model_;
};

// One unit of a program module, with the unit's machine part.
class Unit_Model_Base {
public:
  Unit_Model_Base(Module_Debug_Model *module, Debug_Module *unit, Compile_Unit *compile_unit)
      : module_(module), compile_unit_(compile_unit), unit_(unit) {}
  Unit_Model_Base(const Unit_Model_Base &) = delete;
  Unit_Model_Base &operator=(const Unit_Model_Base &) = delete;
  virtual ~Unit_Model_Base() = default;

  virtual void addresses_of(Address_List &out, const Source_Position &position) = 0;
  virtual const std::vector<Source_File_Node *> &source_files() = 0;
  virtual void symbols_named(std::vector<Symbol_Address *> &out, const IString &name) = 0;
  virtual Symbol_Address *symbol_at(const Module_Address &address) = 0;
  virtual const std::vector<std::unique_ptr<Symbol_Address>> &symbols() = 0;
  virtual void code_ranges_of(Range_List &out, const Source_Position &position) = 0;
  virtual void location_code_ranges(Range_List &out, const Program_Location &location) = 0;
  virtual void locations_at(Location_List &out, const Module_Address &address) = 0;
  virtual void locations_of(Location_List &out, const Source_Position &position) = 0;
  virtual Unit_Scope *machine() = 0;
  virtual uint32_t is_machine(const void *object) const = 0;

  Module_Debug_Model *module() const { return module_; }
  Compile_Unit *compile_unit() const { return compile_unit_; }
  Debug_Module *unit() const { return unit_; }

private:
  Module_Debug_Model *module_;
  Compile_Unit *compile_unit_;
  Debug_Module *unit_;
};
