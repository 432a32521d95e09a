// A PL/I block frame with one ON-unit of the catch-all form, for code outside
// PL/I that calls into orxws20 (an evaluator entry, a preprocessor binding):
// any condition raised while its body runs ends the body at the frame's resume
// point instead of taking the condition's standard action.
#pragma once

#include "pli_types.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

class PliGuardedFrame {
public:
  // Called inside the ON-unit, while the condition is still being handled (the
  // condition built-ins answer for it), just before control leaves the unit.
  using Notice = void (*)(void *context);

  explicit PliGuardedFrame(std::string_view name, Notice notice = nullptr,
                           void *notice_context = nullptr);
  ~PliGuardedFrame();
  PliGuardedFrame(const PliGuardedFrame &) = delete;
  PliGuardedFrame &operator=(const PliGuardedFrame &) = delete;

  // 0 when body returns; 1 when a condition ended it. Either way the thread's
  // condition records and the handler nesting are as they were when the frame
  // was made.
  intptr_t run(void (*body)(void *), void *context);

  template <class Fn> intptr_t run(Fn &&fn) {
    using F = std::remove_reference_t<Fn>;
    return run([](void *c) { (*static_cast<F *>(c))(); },
               const_cast<void *>(static_cast<const void *>(&fn)));
  }

  PLI_FRAME_RECORD *record() { return &record_; }

  // A null ON-unit for CODE (ON CODE;): the raise of that condition returns
  // and the body goes on, as PL/I's normal return from its unit does.
  void passOver(uint8_t code);

private:
  static void catchAll(const PLI_ONUNIT_ENTRY *unit, void *frame_address);
  static void nullUnit(const PLI_ONUNIT_ENTRY *unit, void *frame_address);

  KBR_REGISTRATION registration_{};
  PLI_BLOCK_INFO block_{};
  PLI_FRAME_RECORD record_{};
  // The catch-all, a null unit, the end of the table.
  PLI_ONUNIT_ENTRY units_[3]{};
  uint8_t name_[2 + 64]{};
  Notice notice_;
  void *notice_context_;
  PLI_CONDITION_RECORD *entry_record_;
  int32_t entry_depth_;
};
