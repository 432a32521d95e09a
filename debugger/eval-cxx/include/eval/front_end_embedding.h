// What the evaluator's requests need of the embedded front end's start and stop.
#pragma once

#include <cstdint>

namespace orx::cx {

// Starts the embedded front end; answers its start result (1).
uint16_t feStart();
// Ends the front end's compilation (the evaluator is terminated).
void feEndCompilation();

} // namespace orx::cx
