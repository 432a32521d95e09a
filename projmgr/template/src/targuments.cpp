// TArguments: a program's argument list.
#include "targuments.hpp"

// Keeps a program's argument count and vector beside its name, which becomes the empty string when
// there is no first argument; the flag and toggle handlers here have empty bodies.
TArguments::TArguments(int argc, char **argv)
    : fName(argc > 0 && argv && argv[0] ? argv[0] : ""), fArgc(argc), fArgv(argv) {}
TArguments::TArguments(const TArguments &other) = default;
TArguments &TArguments::operator=(const TArguments &other) = default;
TArguments::~TArguments() = default;

IString TArguments::getName() const { return fName; }
void TArguments::processFlag(int) {}
void TArguments::processFlag(int, const IString &) {}
void TArguments::processToggle(int, int) {}
void TArguments::processToggle(int, int, const IString &) {}
