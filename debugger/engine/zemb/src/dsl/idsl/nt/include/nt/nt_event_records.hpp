// The Win32 records the debug-event items hand on: a loaded image and an
// exception.
#pragma once

#include "idsl/exception_info.hpp"
#include "idsl/module_load_record.hpp"

#include <istring.hpp>
#include <win32/debug.h>

#include <cstdint>

// Wraps a Win32 load or exception record behind the engine's general types, so code taking those
// needs no Win32 structures; the exception side answers code and chance straight from its record.
class NT_Module_Load_Record : public Module_Load_Record {
public:
  NT_Module_Load_Record(const LOAD_DLL_DEBUG_INFO &details, const IString &name)
      : details_(details), name_(name) {}

  const LOAD_DLL_DEBUG_INFO &details() const { return details_; }
  const IString &name() const { return name_; }

private:
  // Held by reference, not copied: the caller's structure must outlive this record, while the name
  // is its own copy.
  const LOAD_DLL_DEBUG_INFO &details_;
  IString name_;
};

class NT_Exception_Info : public Exception_Info {
public:
  explicit NT_Exception_Info(const EXCEPTION_DEBUG_INFO &record) : record_(record) {}

  uint32_t exception_code() const override { return record_.ExceptionRecord.ExceptionCode; }
  // 1 at the last chance.
  uint32_t exception_chance() const override { return record_.dwFirstChance == 0 ? 1 : 0; }
  const EXCEPTION_DEBUG_INFO &record() const { return record_; }

private:
  // A full copy, so it stays valid after the caller's record is gone.
  EXCEPTION_DEBUG_INFO record_;
};
