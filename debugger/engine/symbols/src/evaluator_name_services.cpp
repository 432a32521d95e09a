#include "eval/evaluator_name_services.hpp"

#include "eval/evaluator_proxy.hpp"

uint16_t Evaluator_Name_Services::query_name(uint32_t selector, const IString &name, IString &first,
                                             IString &second) {
  if (name.isEmpty())
    return 0;
  return proxy_->name_query(selector, name.data(), first, second);
}

uint16_t Evaluator_Name_Services::query_name_parts(uint32_t selector1, uint32_t selector2,
                                                   const IString &name, IString &first,
                                                   IString &second, IString &third) {
  return proxy_->name_parts_query(selector1, selector2, name.data(), first, second, third);
}
