// The known exception kinds of the debuggee services, each at a stable
// position; processes keep one action byte per position.
#pragma once

#include "cul/cul_list.hpp"

#include <cstdint>

class Debuggee_OS;
class Exception_Info;
class Exception_Kind;

class Exception_Registry {
public:
  // Takes ownership of the kinds of the list (and of those added later).
  Exception_Registry(Debuggee_OS *os, const CUL_Pointer_List<Exception_Kind> &kinds);
  Exception_Registry(const Exception_Registry &) = delete;
  Exception_Registry &operator=(const Exception_Registry &) = delete;
  ~Exception_Registry();

  void add_kind(Exception_Kind *kind);
  // Throws CUL_Exception 999 when the kind is not registered.
  uint32_t index_of(const Exception_Kind *kind) const;
  // Throws CUL_Exception 6 at or past the count.
  Exception_Kind *kind_at(uint32_t position) const;
  uint32_t is_allowed(const Exception_Kind *kind, uint8_t action) const;
  // The kind of the exception's code and chance; the services add one for an
  // unknown code.
  Exception_Kind *find_kind(const Exception_Info &info);
  const CUL_Byte_List &default_actions() const { return default_actions_; }
  uint32_t kind_count() const { return kind_count_; }
  uint32_t trace_switch() const { return trace_switch_; }
  // Non-zero: notifications write trace lines to standard error.
  void set_trace_switch(uint32_t value) { trace_switch_ = value; }

private:
  CUL_Pointer_List<Exception_Kind> kinds_;
  CUL_Byte_List default_actions_;
  uint32_t kind_count_;
  Debuggee_OS *os_;
  CUL_Pointer_List<Exception_Kind> positions_;
  uint32_t trace_switch_ = 0;
};
