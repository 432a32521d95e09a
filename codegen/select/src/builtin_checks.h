// The run-time check built-ins expanded in line.
#pragma once

#include <cstdint>

struct IlNode;

// The flag of a division or remainder node whose divisor a check guards:
// the division stays behind the check (a fence follows it).
constexpr uint32_t NODE_DIVISION_CHECKED = 0x00020000;

void *expand_chk_nil(IlNode *call);
void *expand_chk_div(IlNode *call);
