#include "program.h"

#include <iostream>

int main(int argc, char **argv) {
  return zrccnv::runProgram(argc, argv, std::cin, std::cout, std::cerr);
}
