// One step of a follow-up script that the program carries out at the
// debuggee's next stops.
#pragma once

#include <cstdint>
#include <vector>

class Location;

struct Script_Step {
  uint8_t code = 0;
  // Code 3 reads the step counter from this debuggee variable; not owned.
  Location *argument = nullptr;
};

using Follow_Up_Script = std::vector<Script_Step>;
