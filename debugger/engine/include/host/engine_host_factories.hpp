// Constructors of objects whose classes belong to the debuggee-control and
// symbol layers; the engine core makes them only through these.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class CUL_OS_Services;
class Debuggee_OS;
class Engine_Host_Services;
class Evaluator_Manager;
class HSL_Machine;
class Language_Handler;
class HSL_Machine_Description;
class Image_Loader;
class Program_Model_Root;
class Request_Queue;

std::unique_ptr<Program_Model_Root>
make_program_model_root(Engine_Host_Services *host, Request_Queue *queue);
std::unique_ptr<Evaluator_Manager> make_evaluator_manager(CUL_OS_Services *os,
                                                          const IString &text,
                                                          void *owner,
                                                          int32_t client_type);
// The loader's image files name their symbols through the handlers.
std::unique_ptr<Image_Loader>
make_image_loader(const IString &search_path, CUL_OS_Services *os,
                  const CUL_Pointer_List<Language_Handler> *handlers = nullptr);
// The "i386" machine description, made once per process; null when there is
// none.
const HSL_Machine_Description *target_machine_description(CUL_OS_Services *os);
std::unique_ptr<HSL_Machine>
make_hsl_machine(const HSL_Machine_Description *description);
// The host owns the object and destroys it before the request queue goes.
std::unique_ptr<Debuggee_OS> make_debuggee_os(Request_Queue *queue,
                                              HSL_Machine *machine,
                                              Image_Loader *loader, bool flag);
