// What a thread's local-variable view asks of the symbol layer: the local
// symbols of the function at an address, and the monitors of a symbol's
// items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class EPDC_Monitor;
class EPDC_Part;
class EPDC_Thread;
class Unsigned_Bits;

class Local_Symbol_Source {
public:
  virtual ~Local_Symbol_Source() = default;
  // The local symbols of the one function of PART that holds ADDRESS, in
  // their record order; false when no function or several hold it.
  virtual bool function_symbols(EPDC_Part *part, const Unsigned_Bits &address,
                                std::vector<const void *> &symbols) = 0;
  // The same for the frame LEVEL inlined calls out from the innermost code
  // at ADDRESS (0 that code's own); only level 0 unless told otherwise.
  virtual bool frame_symbols(EPDC_Part *part, const Unsigned_Bits &address, uint32_t level,
                             std::vector<const void *> &symbols) {
    return level == 0 && function_symbols(part, address, symbols);
  }
  // One monitor of the thread for each item of the symbol that the part's
  // evaluator builds a value tree for, numbered from FIRST on.
  virtual void make_monitors(const void *symbol, EPDC_Part *part, EPDC_Thread *thread,
                             uint32_t first,
                             std::vector<std::unique_ptr<EPDC_Monitor>> &monitors) = 0;
};
