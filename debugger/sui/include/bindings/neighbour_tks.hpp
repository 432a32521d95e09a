// The stack binding (and the registers and process bindings) the window settings ask for their
// defaults.
#pragma once

#include "bindings/process_tk.hpp"
#include "bindings/reg_tk.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct tk_location;
class SessionServices;

// It asks the session services it is made with.
class StackTK {
public:
  explicit StackTK(SessionServices &services) : services_(services) {}

  // The identifiers of the engine's stack columns, fetching the stack
  // details first when the toolkit does not hold them.
  std::vector<uint32_t> columns();
  struct Column {
    uint32_t id = 0;
    std::string title;
  };
  // The same columns with the titles the engine gives them.
  std::vector<Column> describedColumns();
  // Fetches the stack details into the toolkit.
  void detailsGet();

  // Each request beeps and sends nothing while another is pending; a failure
  // to queue it or a non-zero reply is a fatal toolkit failure.
  // Opens THREADID's stack at the engine (the reply makes the window).
  void openStack(uint32_t threadId);
  // Closes THREADID's stack at the engine (the reply removes the window).
  void closeStack(uint32_t threadId);
  // The source position of stack entry ENTRY into WHERE; false when the
  // request was refused or the engine has no view of the entry (283).
  bool buildView(uint32_t threadId, uint32_t entry, tk_location &where);
  // WHERE in the entry's source view, when its part has one (the engine
  // gives a stack entry's place in the disassembly).
  void convertToSource(tk_location &where);
  // A breakpoint at the return point of stack entry ENTRY.
  void setBreakpointAtReturn(uint32_t threadId, uint32_t entry);
  // A storage view on stack entry ENTRY.
  void openEntryStorage(uint32_t threadId, uint32_t entry);

private:
  SessionServices &services_;
};

class SessionServices;

// The program views' two session-wide breakpoint settings (1 on).
struct ProgramViewBreakpointOptions {
  int autoEntryBreakpoints = 0;
  int deferredBreakpoints = 0;
};
ProgramViewBreakpointOptions programViewBreakpointOptions(const SessionServices &services);
