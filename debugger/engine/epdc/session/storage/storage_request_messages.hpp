// The engine's message text of a number, for the storage requests' replies.
#pragma once

#include <istring.hpp>

#include <cstdint>

class EPDC_Model;

IString storage_message_text(EPDC_Model *model, uint32_t number);
