// The engine's breakpoints, as the breakpoint table and the program use them.
#pragma once

#include "model/breakpoints/breakpoint_request.hpp"
#include "model/locations/location_record.hpp"
#include "model/program/script_step.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class CUL_OS_Services;
class EPDC_Breakpoint_Table;
class Evaluated_Expression;
class EPDC_Entry;
class EPDC_Module;
class EPDC_Part;
class Location;
class Program_Thread;

// What a breakpoint was made from.
class Engine_Breakpoint_Request : public Breakpoint_Request {
public:
  virtual ~Engine_Breakpoint_Request() = default;
  virtual const IString &module_name() = 0;
  virtual const IString &source_file_name() = 0;
  virtual uint32_t thread_word() = 0;
  // Made by the engine itself, not by a request of the front end.
  virtual bool engine_made() = 0;
  // The function entry it was made from, or none.
  virtual EPDC_Entry *entry() = 0;
};

// Where a breakpoint stands.
class Breakpoint_Location {
public:
  virtual ~Breakpoint_Location() = default;
  // The current address, or none.
  virtual const Location *address() = 0;
  // Tells every breakpoint of the location that it is gone.
  virtual void release() = 0;
  // The function entry the location names, or none.
  virtual const IString *entry_name() = 0;
  // The name of the source position the location names, or none.
  virtual const IString *position_name() = 0;
  // The request word a type-6 location was made with; 0 for other kinds.
  virtual uint32_t location_word() { return 0; }
  // Installs or removes the breakpoint in the debuggee; 0 done.
  virtual uint32_t install() { return 0; }
  virtual uint32_t remove() { return 0; }
  // The location has lost its addresses.
  virtual bool lost() { return false; }
};

class EPDC_Part_Table;

// The module file name the host makes of a request's module name; empty
// when it is not usable.
IString normalised_module_name(CUL_OS_Services *os, const IString &module);
// Whether a request's module name names the module: one of its two names, in upper case unless
// the session is case-sensitive (FOLD clear).
bool names_module(EPDC_Module &module, const IString &wanted, bool fold);
// The first module of the table that WANTED names, or none.
EPDC_Module *module_named(EPDC_Part_Table &parts, const IString &wanted, bool fold);

class EPDC_Breakpoint {
public:
  // State bits.
  enum : uint16_t { enabled = 0x0800, disabled = 0x1000, announced = 0x4000, deleted = 0x8000 };

  EPDC_Breakpoint(uint32_t identifier, EPDC_Breakpoint_Table *table)
      : identifier_(identifier), table_(table) {}
  EPDC_Breakpoint(const EPDC_Breakpoint &) = delete;
  EPDC_Breakpoint &operator=(const EPDC_Breakpoint &) = delete;
  // The change list keeps no note of it.
  virtual ~EPDC_Breakpoint();

  uint32_t identifier() const { return identifier_; }
  EPDC_Breakpoint_Table *table() const { return table_; }
  uint16_t state() const { return state_; }
  void set_state(uint16_t state) { state_ = state; }
  uint16_t attributes() const { return attributes_; }
  void set_attributes(uint16_t attributes) { attributes_ = attributes; }
  Follow_Up_Script &actions() { return actions_; }
  // Automatic: attribute 0x400 or made by the engine.
  bool automatic() {
    return (attributes_ & 0x400) != 0 || (request() != nullptr && request()->engine_made());
  }

  // Null while the breakpoint waits for its module or thread.
  virtual Breakpoint_Location *location() { return location_; }
  virtual EPDC_Part *part() { return part_; }
  virtual Engine_Breakpoint_Request *request() = 0;
  // Changed since it was last reported.
  virtual bool changed() { return changed_ != 0; }
  // The location is gone: state 0x8800, noted, taken out of the table and
  // destroyed. Nothing of the breakpoint may be used afterwards.
  virtual void location_removed();
  // The table's hit handling.
  virtual void hit();
  // Resolves part and entry; 0 when bound. The base binds nothing.
  virtual uint32_t bind() { return 1; }
  // Binds again and reports the breakpoint live and enabled or disabled.
  virtual void rebind();
  virtual uint32_t retry_deferred(EPDC_Module *module) = 0;
  virtual uint32_t retry_deferred_thread(Program_Thread *thread) = 0;
  // Only a disabled breakpoint is enabled (and the reverse); the state
  // changes even when the location fails, which the answer tells.
  virtual bool enable();
  virtual bool disable();
  // The location lost its addresses: the breakpoint waits again.
  virtual void location_changed(Breakpoint_Location *location);
  // The resolved function entry, or none.
  virtual EPDC_Entry *entry() { return entry_; }
  // The text of the breakpoint's address; TEXT unchanged when there is none.
  virtual IString &address_text(IString &text);
  // The change item was written.
  virtual void clear_changed() { changed_ = 0; }
  // The context of the request's condition at its place, for its evaluation
  // thread (0: the program's current one); null without a condition text,
  // or with the monitor table's return code and message.
  virtual std::unique_ptr<Evaluated_Expression> resolve_address(uint32_t &return_code,
                                                                IString &error_text);

  uint16_t type() const { return type_; }
  uint16_t deferral() const { return deferral_; }
  void set_deferral(uint16_t deferral) { deferral_ = deferral; }
  Location_Record &location_record() { return location_record_; }

protected:
  void set_type(uint16_t type) { type_ = type; }
  void set_location(Breakpoint_Location *location) { location_ = location; }
  void bind_to(EPDC_Part *part, EPDC_Entry *entry) {
    part_ = part;
    entry_ = entry;
  }
  void set_changed() { changed_ = 1; }

private:
  uint32_t identifier_;
  EPDC_Breakpoint_Table *table_;
  uint16_t state_ = 0x4800;
  uint16_t attributes_ = 0;
  uint16_t type_ = 0;
  uint16_t deferral_ = 0;
  uint32_t changed_ = 0;
  Breakpoint_Location *location_ = nullptr;
  EPDC_Part *part_ = nullptr;
  EPDC_Entry *entry_ = nullptr;
  Location_Record location_record_;
  Follow_Up_Script actions_;
};
