/*
 * Makes a thread object that the caller owns; the program argument is not used.
 */
#include "model/program/engine_model_factories.hpp"

#include "model/threads/epdc_thread.hpp"

std::unique_ptr<EPDC_Thread> make_epdc_thread(EPDC_Program *, EPDC_Model *model,
                                              Program_Thread *controller, uint32_t identifier) {
  return std::make_unique<EPDC_Thread>(controller, identifier, model);
}
