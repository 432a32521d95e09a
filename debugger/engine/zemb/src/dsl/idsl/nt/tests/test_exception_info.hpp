// An exception of a given code and chance, as the registry reads it.
#pragma once

#include "idsl/exception_info.hpp"

#include <cstdint>

class Test_Exception_Info : public Exception_Info {
public:
  Test_Exception_Info(uint32_t code, uint32_t chance) : code_(code), chance_(chance) {}
  uint32_t exception_code() const override { return code_; }
  uint32_t exception_chance() const override { return chance_; }

private:
  uint32_t code_;
  uint32_t chance_;
};
