// The register, stack-view, subtree, representation and type commands'
// makers, given to a dispatcher of a test.
#pragma once

#include "epdc_constants.hpp"
#include "epdc_dispatcher.hpp"
#include "epdc_get_types_command.hpp"
#include "epdc_monsreptype_command.hpp"
#include "epdc_registers_command.hpp"
#include "epdc_registers_details_command.hpp"
#include "epdc_registers_setvalue_command.hpp"
#include "epdc_set_types_command.hpp"
#include "epdc_stack_buildview_command.hpp"
#include "epdc_stack_details_command.hpp"
#include "epdc_stack_setenablement_command.hpp"
#include "epdc_subtree_command.hpp"

// Registers with the given dispatcher which maker builds the command for each register, stack,
// subtree, representation and type request code. It only fills in the dispatcher's table, so a
// test calls it before dispatching any of these requests. The dispatcher is used unchecked and
// must not be null. EPDC_STACK_OPEN gets no maker here.
inline void give_view_request_makers(EPDC_Dispatcher *dispatcher) {
  // The constants in the braces must share one type, or the list can't be deduced; all five codes
  // then lead to the same maker.
  for (uint32_t code : {EPDC_REGISTERS_OPEN, EPDC_REGISTERS_CLOSE, EPDC_REGISTERS_OPEN2,
                        EPDC_REGISTERS_SETENABLEMENT, EPDC_REGISTERS_CLOSE2})
    dispatcher->set_maker(code, make_registers_command);
  dispatcher->set_maker(EPDC_REGISTERS_DETAILS_GET, make_registers_details_command);
  dispatcher->set_maker(EPDC_REGISTERS_SETVALUE, make_registers_setvalue_command);
  dispatcher->set_maker(EPDC_STACK_SETENABLEMENT, make_stack_setenablement_command);
  dispatcher->set_maker(EPDC_STACK_BUILDVIEW, make_stack_buildview_command);
  dispatcher->set_maker(EPDC_STACK_DETAILS_GET, make_stack_details_command);
  dispatcher->set_maker(EPDC_GETSUBTREE, make_subtree_command);
  dispatcher->set_maker(EPDC_DELSUBTREE, make_subtree_command);
  dispatcher->set_maker(EPDC_MONSREPTYPE, make_monsreptype_command);
  dispatcher->set_maker(EPDC_GET_TYPES, make_get_types_command);
  dispatcher->set_maker(EPDC_SET_TYPES, make_set_types_command);
}
