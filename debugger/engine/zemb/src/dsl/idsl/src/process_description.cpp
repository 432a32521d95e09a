/*
 * Holds the five descriptive texts of a process and gives them out by index.
 */
#include "idsl/process_description.hpp"

Process_Description::Process_Description(Debuggee_OS *owner, const IString &first,
                                         const IString &second, const IString &third,
                                         const IString &fourth, const IString &fifth)
    : owner_(owner), texts_{first, second, third, fourth, fifth} {}

Process_Description::~Process_Description() = default;

const IString &Process_Description::text(uint32_t index) const {
  // Static, so the reference returned for an index past the end stays valid.
  static const IString empty;
  return index < text_count ? texts_[index] : empty;
}
