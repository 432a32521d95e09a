// Hands the command line to the sort library and exits with its result.
#include "vlqnsort.h"

int main(int argc, char **argv) {
  return Velquin_Command(argc, argv, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}
