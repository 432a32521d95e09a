// ORXDDLE1 exports the transport entry points of the engine archive.
#include "transport/engine_transport.h"
