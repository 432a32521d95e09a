// Root of the engine's run-control and program-model classes.
#pragma once

#include <cstdint>

class CUL_Object {
public:
  CUL_Object() = default;
  CUL_Object(const CUL_Object &) = default;
  CUL_Object &operator=(const CUL_Object &) = default;
  virtual ~CUL_Object();

  // 0 unless a subclass says otherwise.
  virtual uint32_t is_finished() const;
  // 1 unless a subclass says otherwise.
  virtual uint32_t holds();
};
