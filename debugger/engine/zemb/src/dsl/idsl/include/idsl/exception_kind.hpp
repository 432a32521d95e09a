// One kind of debuggee exception: an exception code at its first or its last
// chance, with its name, its default action and the actions a user may choose.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>

#include <cstdint>

class Exception_Kind_Interface {
public:
  Exception_Kind_Interface() = default;
  Exception_Kind_Interface(const Exception_Kind_Interface &) = delete;
  Exception_Kind_Interface &operator=(const Exception_Kind_Interface &) = delete;

  // Action bits: 1 report, 2 pass the exception on, 4 stop.
  virtual uint8_t default_action() const = 0;
  virtual uint32_t code() const = 0;
  virtual const IString &name() const = 0;
  // Identity.
  virtual bool operator==(const Exception_Kind_Interface &other) const = 0;
  virtual bool operator!=(const Exception_Kind_Interface &other) const = 0;
  virtual const CUL_Byte_List &allowed_actions() const = 0;
  virtual ~Exception_Kind_Interface() = default;
};

class Exception_Kind : public Exception_Kind_Interface {
public:
  // Chance 0 first, 1 last. The name and the list are copied.
  Exception_Kind(const IString &name, uint32_t code, uint32_t chance, uint8_t default_action,
                 const CUL_Byte_List &allowed_actions);

  uint8_t default_action() const override { return default_action_; }
  uint32_t code() const override { return code_; }
  const IString &name() const override { return name_; }
  bool operator==(const Exception_Kind_Interface &other) const override { return this == &other; }
  bool operator!=(const Exception_Kind_Interface &other) const override {
    return !(*this == other);
  }
  const CUL_Byte_List &allowed_actions() const override { return allowed_actions_; }

  uint32_t chance() const { return chance_; }
  // The Linux signal the program received for this kind, as Linux names it
  // ("SIGSEGV (Segmentation fault)"); empty when no signal stands for it, or
  // the kind is named after its signal already.
  IString host_signal_text() const;

private:
  uint8_t default_action_;
  uint32_t code_;
  IString name_;
  uint32_t chance_;
  CUL_Byte_List allowed_actions_;
};
