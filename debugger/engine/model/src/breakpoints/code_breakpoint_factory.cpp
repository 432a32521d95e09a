/*
 * Builds a code breakpoint and hands it to the caller only when its result is 0; otherwise the
 * object is destroyed here and null comes back. The model is taken from the table, so the table
 * must not be null.
 */
#include "model/program/engine_model_factories.hpp"

#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/breakpoints/epdc_code_breakpoint.hpp"
#include "model/breakpoints/step_filters.hpp"

std::unique_ptr<EPDC_Breakpoint>
make_code_breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request, uint32_t identifier,
                     EPDC_Breakpoint_Table *table, std::unique_ptr<Step_Filter> filter) {
  auto made = std::make_unique<EPDC_Code_Breakpoint>(std::move(request), identifier, table,
                                                     table->model(), std::move(filter));
  // A breakpoint that could not be made is not taken into the table.
  if (made->result() != 0)
    return nullptr;
  return made;
}
