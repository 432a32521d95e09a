/*
 * Wraps an entry in the engine's own request and passes ownership to the caller.
 */
#include "model/breakpoints/entry_breakpoint_request.hpp"
#include "model/program/engine_model_factories.hpp"

std::unique_ptr<Engine_Breakpoint_Request> make_entry_request(EPDC_Entry *entry) {
  return std::make_unique<Entry_Breakpoint_Request>(entry);
}
