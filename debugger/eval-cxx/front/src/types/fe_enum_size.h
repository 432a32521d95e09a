// The storage size of an enumeration.
#pragma once

#include "fe/fe_src_pos.h"
#include "fe/fe_type.h"

#include <cstdint>

namespace orx::fe {

// Chooses 1, 2 or 4 bytes for TYPE's value range and sets its signed or unsigned mark and its
// type letter. SIZE_OPTION 0 takes the smallest size that fits; a larger option is the size; a
// smaller one is reported (3386) at AT and the size that fits is kept.
uint32_t feEnumSize(FeEnumType &type, uint8_t sizeOption, const FeSrcPos &at);

} // namespace orx::fe
