/*
 * Registers signal cleanup for pending outputs before the conversion can open one.
 */
#include "outfile.hpp"
#include "program.h"

#include <iostream>

int main(int argc, char **argv) {
  orx::remove_pending_outputs_on_signals();
  return zrccnv::runProgram(argc, argv, std::cin, std::cout, std::cerr);
}
