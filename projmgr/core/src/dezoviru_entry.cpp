// IPHDezoViru: the DezoViru program's entry.
#include "iphmmake.hpp"

#include <iphtrace.hpp>

int32_t IPHDezoViru(const char *projectName, IPHMMakeOptions options) {
  IPHTrace trace("IPHDezoViru(char*,IPHMMakeOptions)", 2, "");
  try {
    // The window front end is not there yet: a run that would show it runs
    // in batch, asking its questions in message boxes.
    IPHMMake frontEnd(projectName != nullptr ? projectName : "", options);
    return frontEnd.run();
  } catch (...) {
    return dezoviruShowException();
  }
}
