// The name conversions of one evaluator, in the engine's strings; the names
// stay as given when the evaluator has no converter.
#pragma once

#include "readers/language_handler.hpp"

class Evaluator_Proxy;

class Evaluator_Name_Services : public Language_Handler {
public:
  Evaluator_Name_Services(Evaluator_Proxy *proxy, uint8_t language)
      : proxy_(proxy), language_(language) {}

  // An empty name answers 0 and leaves the outputs as they are.
  uint16_t query_name(uint32_t selector, const IString &name, IString &first,
                      IString &second) override;
  uint16_t query_name_parts(uint32_t selector1, uint32_t selector2, const IString &name,
                            IString &first, IString &second, IString &third) override;
  uint8_t language() const override { return language_; }
  uint32_t flag() const override { return flag_; }
  uint32_t set_flag(uint32_t value) override { return flag_ = value; }

  Evaluator_Proxy *proxy() const { return proxy_; }

private:
  Evaluator_Proxy *proxy_;
  uint8_t language_;
  uint32_t flag_ = 0;
};
