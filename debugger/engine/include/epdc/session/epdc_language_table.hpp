// Language codes of the engine and of the EPDC protocol.
#pragma once

#include <cstdint>

// Codes outside the table map to 0.
uint32_t epdc_language_from_engine(uint32_t engine_code);
uint32_t engine_language_from_epdc(uint32_t epdc_code);
