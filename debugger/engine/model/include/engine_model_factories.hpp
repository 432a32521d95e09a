// Constructors of model objects whose classes other parts of the engine
// complete; the model and its tables make them only through these.
#pragma once

#include <cstdint>
#include <memory>

class EPDC_Model;
class EPDC_Module;
class EPDC_Part;
class EPDC_Part_Table;
class Unsigned_Bits;
class EPDC_Monitor_Table;
class EPDC_Program;
class EPDC_Storage;
class EPDC_Thread;
class Program_Thread;

// Null while there is no monitor table.
std::unique_ptr<EPDC_Monitor_Table> make_monitor_table(EPDC_Model *model);
// Null while storage monitors cannot be made.
std::unique_ptr<EPDC_Storage> make_epdc_storage(EPDC_Model *model, uint32_t identifier);
// Null while threads cannot be modelled.
std::unique_ptr<EPDC_Thread> make_epdc_thread(EPDC_Program *program, EPDC_Model *model,
                                              Program_Thread *controller, uint32_t identifier);
// A part for code without debug information at the address, from the unit
// of PATTERN; null while such parts cannot be made.
std::unique_ptr<EPDC_Part> make_no_debug_part(EPDC_Part *pattern, EPDC_Module *module,
                                              uint32_t identifier, EPDC_Part_Table *table,
                                              const Unsigned_Bits &address);
