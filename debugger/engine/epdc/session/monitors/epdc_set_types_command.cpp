/*
 * Sets the default representation of one type in one language. The request names the type and
 * representation by index, and the type index applies to the list that types_for_language fills.
 * The file also provides the evaluator manager lookup that the command listing the types uses.
 */
#include "epdc/monitors/epdc_set_types_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "cul/cul_list.hpp"
#include "epdc/session/engine_session.hpp"
#include "epdc/session/epdc_language_table.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval/type_rep_entry.hpp"
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"

// Goes from the session through its services to the host; a null at either step gives a null
// manager, so callers must check.
Evaluator_Manager *session_evaluator_manager(Engine_Session *session) {
  CUL_OS_Services *os = session->os_services();
  Engine_Host_Services *host = os == nullptr ? nullptr : os->host_services();
  return host == nullptr ? nullptr : host->evaluator_manager(nullptr);
}

EPDC_Set_Types_Command::EPDC_Set_Types_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_SET_TYPES) {
  request.seek_body();
  const auto language = uint8_t(engine_language_from_epdc(request.get_u32() & 0xFF));
  const uint32_t type_index = request.get_u32();
  const uint32_t representation_index = request.get_u32();
  Evaluator_Manager *manager = session_evaluator_manager(session());
  CUL_Pointer_List<Type_Rep_Entry> list;
  if (manager != nullptr)
    manager->types_for_language(list, language);
  // Without a manager the list stays empty, so entry is null and the request fails here. That is
  // why the branch below can use manager without a check of its own.
  const Type_Rep_Entry *entry = type_index < list.count() ? list.at(type_index) : nullptr;
  if (entry == nullptr) {
    set_return_code(EPDC_RC_FAILED);
  } else if (representation_index < entry->representations().size()) {
    manager->set_default_representation(language, entry->type_code(),
                                        entry->representations()[representation_index]);
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Set_Types_Command::build_reply() {
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  return reply;
}

std::unique_ptr<EPDC_Command> make_set_types_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Set_Types_Command>(request, model);
}
