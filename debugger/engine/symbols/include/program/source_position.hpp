// A source file named by its text and a line in it.
#pragma once

#include <istring.hpp>

#include <cstdint>

class Source_Position {
public:
  virtual ~Source_Position() = default;
  virtual IString &copy_file_name(IString &result) const = 0;
  virtual uint32_t line() const = 0;
};
