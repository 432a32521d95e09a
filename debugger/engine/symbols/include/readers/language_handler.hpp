// The display-name service of one language, as the readers see it.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>

#include <cstdint>

class Language_Handler {
public:
  Language_Handler() = default;
  Language_Handler(const Language_Handler &) = delete;
  Language_Handler &operator=(const Language_Handler &) = delete;
  virtual ~Language_Handler();

  // Two display forms of a raw name; the outputs are untouched for an empty name.
  virtual uint16_t query_name(uint32_t selector, const IString &name, IString &first,
                              IString &second) = 0;
  virtual uint16_t query_name_parts(uint32_t selector1, uint32_t selector2, const IString &name,
                                    IString &first, IString &second, IString &third) = 0;
  virtual uint8_t language() const = 0;
  // Non-zero for the handler that serves languages without one of their own.
  virtual uint32_t flag() const = 0;
  virtual uint32_t set_flag(uint32_t value) = 0;
};

using Language_Handler_List = CUL_Pointer_List<Language_Handler>;
