// Least bodies of the part and process code the modules rely on, until the
// debuggee model is built: no part or process exists yet.
#include "debuggee_module.hpp"

DebuggeePart *makeDebuggeePart(DebuggeeModule &, uint16_t) { return nullptr; }
void destroyDebuggeePart(DebuggeePart *) {}
void addModuleToProcess(DebuggeeProcess &, DebuggeeModule &) {}
void removeModuleEntryFromProcess(DebuggeeProcess &, uint32_t) {}
std::string moduleDesignation(uint32_t) { return std::string(); }
