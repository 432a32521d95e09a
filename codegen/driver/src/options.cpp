// The global option record and the driver's file names.
#include "driver/options.h"

BackendOptions backend_options;
BackendFiles backend_files;
int32_t inline_budget = 0;
int32_t proc_budget = 0;
int32_t proc_budget_third = 0;
