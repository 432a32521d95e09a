// The expression monitors of a model, as the model and its tables use them.
#pragma once

#include "codec/epdc_return_codes.hpp"
#include "model/locations/epdc_location.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class EPDC_Module;
class EPDC_Monitor;
class EPDC_Storage;
class EPDC_Thread;
class Evaluated_Expression;
class Local_Symbol_Source;
class Value_Tree_Node;

// Where a storage monitor's address expression was resolved: the place,
// rewritten by the resolution, and the function entry it was narrowed to.
struct Expression_Place {
  EPDC_Location location;
  uint32_t entry = 0;
};

// What an evaluate-expression request asks for.
struct Monitor_Request {
  // 0x40: the place is named by module, part and file; 0x80: enabled.
  uint8_t flags = 0;
  uint16_t kind = 0;
  EPDC_Location location;
  uint32_t thread = 0;
  IString expression;
  IString module_name;
  IString part_name;
  IString file_name;
  // The function entry the place is narrowed to, or 0.
  uint32_t entry = 0;
};

class EPDC_Monitor_Table {
public:
  virtual ~EPDC_Monitor_Table() = default;
  virtual void set_collecting(bool on) = 0;
  // Re-records every monitor; sets the collecting flag.
  virtual void start_collecting() = 0;
  virtual void module_loaded(EPDC_Module *module) = 0;
  virtual void module_gone(EPDC_Module *module) = 0;
  virtual void thread_ended(EPDC_Thread *thread) = 0;
  // Monitors and storage views after a reported stop.
  virtual void refresh() = 0;
  // The threads with open views, refreshed after a stop.
  virtual void add_thread(EPDC_Thread *) {}
  virtual void remove_thread(EPDC_Thread *) {}

  // A table that keeps no expression monitors refuses them (EPDC_RC_REFUSED) and finds
  // none.
  // The evaluate-expression request: 0, or a return code with ERROR_TEXT.
  virtual uint32_t add_expression_monitor(const Monitor_Request &, IString &) {
    return EPDC_RC_REFUSED;
  }
  // Expression monitors first, then the local monitors of the threads.
  virtual EPDC_Monitor *find_monitor(uint32_t) { return nullptr; }
  // EPDC_RC_OK, the monitor's deletion recorded; EPDC_RC_REFUSED when there is none.
  virtual uint32_t remove_monitor(uint32_t) { return EPDC_RC_REFUSED; }
  // Records the change of a live monitor while collecting.
  virtual void note_change(EPDC_Monitor *) {}
  // The node takes the value; on 0 every monitor and thread view refreshes.
  virtual uint32_t set_value(Value_Tree_Node *, const IString &, IString &) {
    return EPDC_RC_REFUSED;
  }

  // Expression contexts. A place of view kind 0 is the thread's position.
  // TEXT is an expression in context, or a plain decimal number: RESULT is
  // then the number and no context is made. EPDC_RC_OK or a return code
  // (EPDC_RC_FAILED default).
  virtual uint32_t make_context(IString &result, const IString &, EPDC_Location &,
                                std::unique_ptr<Evaluated_Expression> &, EPDC_Thread *, IString &,
                                Expression_Place *) {
    result = IString();
    return EPDC_RC_FAILED;
  }
  // The expression context of TEXT at the place, which may be rewritten;
  // ENTRY narrows it to a function. A table without expressions makes none.
  virtual std::unique_ptr<Evaluated_Expression>
  resolve_location(uint32_t &return_code, EPDC_Location &location, uint32_t thread_identifier,
                   const IString &text, uint32_t &entry, IString &error_text,
                   Expression_Place *place);
  // The address TEXT denotes as "0x" and eight hexadecimal digits (or the
  // digits typed); EPDC_RC_OK or a return code (EPDC_RC_NOT_EVALUATED default).
  virtual uint32_t evaluate_address(IString &address, const IString &, EPDC_Location &,
                                    std::unique_ptr<Evaluated_Expression> &, EPDC_Thread *,
                                    IString &, Expression_Place *) {
    address = IString();
    return EPDC_RC_NOT_EVALUATED;
  }
  // "0x" and eight hexadecimal digits of the context's address; EPDC_RC_OK or a
  // return code (EPDC_RC_NOT_EVALUATED default).
  virtual uint32_t address_text(IString &text, Evaluated_Expression &, EPDC_Thread *) {
    text = IString();
    return EPDC_RC_NOT_EVALUATED;
  }
  // The storage monitors refreshed after each stop.
  virtual void add_storage(EPDC_Storage *) {}
  virtual void remove_storage(EPDC_Storage *) {}
  // The local symbols of the threads' local-variable views; a table without
  // expressions has none.
  virtual Local_Symbol_Source *local_symbols() { return nullptr; }
  // The identifier the next monitor gets, and taking COUNT of them.
  virtual uint32_t next_monitor_identifier() { return 0; }
  virtual void skip_identifiers(uint32_t) {}
};
