// Constructors of model objects whose classes other parts of the engine
// complete; the model and its tables make them only through these.
#pragma once

#include <cstdint>
#include <memory>

class EPDC_Breakpoint;
class EPDC_Breakpoint_Table;
class EPDC_Entry;
class EPDC_Model;
class Engine_Breakpoint_Request;
class Module;
class Module_Debug_Model;
class Step_Filter;
class EPDC_Module;
class EPDC_Part;
class EPDC_Part_Table;
class Unsigned_Bits;
class EPDC_Monitor_Table;
class EPDC_Program;
class EPDC_Storage;
class EPDC_Thread;
class Program_Process;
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
// The request of an engine-made breakpoint on the entry; null while none
// can be made.
std::unique_ptr<Engine_Breakpoint_Request> make_entry_request(EPDC_Entry *entry);
// A code breakpoint from the request, which it takes with the stop filter.
std::unique_ptr<EPDC_Breakpoint>
make_code_breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request, uint32_t identifier,
                     EPDC_Breakpoint_Table *table, std::unique_ptr<Step_Filter> filter);
// A module with its parts numbered from the table's last part identifier;
// null while modules cannot be made.
std::unique_ptr<EPDC_Module> make_epdc_module(uint32_t identifier, Module_Debug_Model *image,
                                              Program_Process *process, Module *load_word,
                                              EPDC_Part_Table *table);
