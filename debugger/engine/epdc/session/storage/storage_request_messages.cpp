#include "storage_request_messages.hpp"

#include "host/cul_os_services.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/model_session.hpp"

IString storage_message_text(EPDC_Model *model, uint32_t number) {
  IString text;
  if (CUL_OS_Services *os = model->session()->os_services())
    os->message_text(text, number);
  return text;
}
