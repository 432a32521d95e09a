// Services that later parts of the library install.
#include "pli_services.h"

extern "C" {
PLI_LATER_SERVICES pliLaterServices = {nullptr, nullptr};
}
