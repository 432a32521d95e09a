// The view entries of a seven-word position record on the wire.
#pragma once

#include "model/locations/location_record.hpp"

#include <cstdint>

class EPDC_Stream;

// Views 1 .. N of the record: part, view, file (1 for view 2) and line.
void put_record_views(EPDC_Stream &stream, const Location_Record &record, uint32_t n);
