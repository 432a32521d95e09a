// The local symbols of the functions of parts over compilation units: the
// data symbols of the function scope that holds an address, and monitors of
// the expressions the evaluator manager makes for them.
#pragma once

#include "model/threads/local_symbol_source.hpp"

class EPDC_Model;

class Unit_Local_Symbols : public Local_Symbol_Source {
public:
  explicit Unit_Local_Symbols(EPDC_Model *model) : model_(model) {}

  // The data symbols of the function and of the blocks within it, in tree
  // order; false when the address lies in no function of the part's unit or
  // its forms lie in several. The code of an inlined call is a function of
  // its own: its parameters and locals are all it sees.
  bool function_symbols(EPDC_Part *part, const Unsigned_Bits &address,
                        std::vector<const void *> &symbols) override;
  bool frame_symbols(EPDC_Part *part, const Unsigned_Bits &address, uint32_t level,
                     std::vector<const void *> &symbols) override;
  // One monitor per symbol, placed at its function's entry.
  void make_monitors(const void *symbol, EPDC_Part *part, EPDC_Thread *thread, uint32_t first,
                     std::vector<std::unique_ptr<EPDC_Monitor>> &monitors) override;

private:
  EPDC_Model *model_;
};
