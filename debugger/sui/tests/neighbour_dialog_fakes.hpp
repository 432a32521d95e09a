// The dialogs not built yet that the breakpoint windows bring, stand-ins:
// each registers, runs modally (the modal script answers) and logs what its
// opener handed it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MadeDialog {
  unsigned long id = 0;
  // The objects it was given, in order.
  std::vector<const void *> objects;
  // Its other arguments, as text.
  std::vector<std::string> values;
  // The manager it registered with.
  const void *manager = nullptr;
};

extern std::vector<MadeDialog> madeDialogs;
