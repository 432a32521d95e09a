// ORXDDLE1 exports the transport entry points of the engine archive.
#include "engine_transport.h"
