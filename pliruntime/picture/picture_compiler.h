// Shared by the picture compiler's pre-pass and its numeric grammar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pli::picture {

inline constexpr int kSubcode = 197;

// Raises ERROR for picture compiler detail `detail`.
void raise(int detail);

// Compiles the expanded, folded ASCII picture P with its currency string into
// desc. Returns false when a detail that ends the parse was raised (desc is
// then untouched).
bool compileNumeric(std::string_view p, std::string_view currency, int max_precision,
                    uint8_t *desc);

} // namespace pli::picture
