#include "model/monitors/epdc_monitor_table.hpp"

#include "eval/evaluated_expression.hpp"

std::unique_ptr<Evaluated_Expression>
EPDC_Monitor_Table::resolve_location(uint32_t &, EPDC_Location &, uint32_t, const IString &,
                                     uint32_t &, IString &, Expression_Place *) {
  return nullptr;
}
