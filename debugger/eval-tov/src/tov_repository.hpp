// The process-wide binding to the interface repository and the type-code
// library, set up the first time a mapper is made.
#pragma once

#include "tov.h"
#include "tovtc.h"

#include <string>
#include <vector>

namespace tov {

// Binds once: unavailable for good when the repository path list is none.
void set_up_repository();
// A new evaluator may bring the path list an earlier one lacked: binding is tried again.
void retry_repository();
bool repository_available();
TovEnvironment *environment();
// The interface entry of the full name, or null; released with release_object.
void *lookup_interface(const std::string &name);
// The interface's TypeDef entries, each released with release_object.
std::vector<void *> typedef_entries(void *interface_entry);
TypeCode typedef_type(void *typedef_entry);
TypeCode instance_data(void *interface_entry);
void release_object(void *object);
// The repository object goes (a mapper's names went); the next look-up makes it again.
void release_repository();

} // namespace tov
