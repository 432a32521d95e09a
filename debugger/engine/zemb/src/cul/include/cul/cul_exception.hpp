// The engine's one exception class.
#pragma once

#include <cstdint>
#include <string>

// Thrown by value, caught by reference. Carries the throwing source file and
// line and a 16-bit code that callers test.
class CUL_Exception {
public:
  CUL_Exception(const char *file, uint32_t line, uint16_t code);

  uint16_t code() const { return code_; }
  const std::string &file() const { return file_; }
  uint32_t line() const { return line_; }

private:
  std::string file_;
  uint32_t line_;
  uint16_t code_;
};

// Codes the engine throws.
enum : uint16_t {
  CUL_INDEX_OUT_OF_RANGE = 6,
  CUL_ENTRY_NOT_FOUND = 8,
  CUL_ADDRESS_KIND_MISMATCH = 14,
  CUL_OPERATION_FAILED = 999,
};

#define CUL_THROW(code) throw CUL_Exception(__FILE__, __LINE__, (code))
