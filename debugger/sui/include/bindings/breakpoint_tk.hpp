// BreakpointTK: the breakpoint objects' binding to the toolkit. A record
// becomes the toolkit's location block and is set as a new breakpoint or
// replaces an existing one; the answer is the engine's, mapped. The
// requests go through the session services it is made with.
#pragma once

#include "bindings/breakpoint_record.hpp"

#include <orxdftk1.h>

#include <cstdint>

class SessionServices;

class BreakpointTK {
public:
  explicit BreakpointTK(SessionServices &services) : services_(services) {}

  static constexpr uint16_t setToken = 41, replaceToken = 35;

  // The number of breakpoints the last stop was at.
  uint32_t stoppedBreakpointCount() const;

  // Answers of a set or replace.
  enum Result : uint8_t { done = 0, refused = 1, refused255 = 2, refused273 = 3 };
  static uint8_t resultOf(uint16_t rc);

  // Copies the fields every kind has into BLOCK (type, the frequency counts,
  // both flag bytes, the condition when there is one) and THREAD; every other
  // field of BLOCK is left as it is. BLOCK points at RECORD's condition.
  void fillDefinition(const BreakpointRecord &record, bkpt_attributes &block,
                      uint32_t &thread) const;
  // Beeps and answers done without a request while one is outstanding.
  uint8_t setBreakpoint(uint32_t thread, const bkpt_attributes &block, const tk_location &extension,
                        int showMessage) const;
  // Always shows the reply's message.
  uint8_t replaceBreakpoint(uint32_t id, uint32_t thread, const bkpt_attributes &block,
                            const tk_location &extension) const;

  // Sets RECORD as a new breakpoint (EXISTINGID 0) or in place of breakpoint
  // EXISTINGID.
  uint8_t submitBreakpoint(const AddressBreakpointRecord &record, uint32_t existingId,
                           int showMessage) const;
  // The location's names go with the numbers of this session (when they
  // resolve): the module, part and file names, and for an entry its name.
  uint8_t submitBreakpoint(const LineBreakpointRecord &record, uint32_t existingId,
                           int showMessage) const;
  uint8_t submitBreakpoint(const EntryBreakpointRecord &record, uint32_t existingId,
                           int showMessage) const;
  // The one name goes as the block's first text.
  uint8_t submitBreakpoint(const LoadBreakpointRecord &record, uint32_t existingId,
                           int showMessage) const;
  // The five texts and the location word of the watched storage go as the
  // engine described them; its two 16-bit values and two words are the kind
  // extension.
  uint8_t submitBreakpoint(const WatchBreakpointRecord &record, uint32_t existingId,
                           int showMessage) const;

private:
  uint8_t setOrReplace(uint32_t existingId, uint32_t thread, const bkpt_attributes &block,
                       const tk_location &extension, int showMessage) const;

  SessionServices &services_;
};
