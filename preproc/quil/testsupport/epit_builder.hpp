// Builds EPIT instruction streams for the translator tests: instructions first, their texts
// after them in the same buffer (addresses are offsets from its start).
#pragma once

#include "quil_epit.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quil::test {

class EpitBuilder {
public:
  // A text stored in the buffer, for the fields of an instruction.
  EPIT_TEXT text(std::string_view s);
  EPIT_OPERAND operand(std::string_view a, std::string_view b = {}, std::string_view c = {});

  EpitBuilder &plain(uint8_t opcode);
  EpitBuilder &named(uint8_t opcode, std::string_view name);
  EpitBuilder &comment(std::string_view s) { return named(EPIT_INSTR_COMMENT, s); }
  EpitBuilder &relational(const EPIT_OPERAND &left, uint8_t relation, const EPIT_OPERAND &right,
                          uint8_t connector = 0);
  EpitBuilder &dcl(uint8_t level, std::string_view name, uint8_t type, uint8_t flags = 0);
  EpitBuilder &label(std::string_view name, int16_t subscript);
  // entries < 0: an instruction of size 16 (no entries) that claims count elements.
  EpitBuilder &labelArray(std::string_view name, int16_t count,
                          const std::vector<std::string> &entries, bool sized16 = false);
  EpitBuilder &go(std::string_view name, std::string_view subscript = {});
  EpitBuilder &call(const std::vector<std::string> &name, uint8_t flags,
                    const std::vector<EPIT_ARGUMENT> &arguments);
  EpitBuilder &assign(const EPIT_OPERAND &target, const EPIT_OPERAND &source);
  EpitBuilder &msgid(int16_t code, int16_t severity, const std::vector<std::string> &inserts);
  EpitBuilder &msgtxt(int16_t severity, std::string_view s);
  // Raw bytes as one instruction (its size word as written).
  EpitBuilder &raw(const std::vector<uint8_t> &bytes);
  // Sets the size word of the last instruction.
  EpitBuilder &storedSize(int16_t size);

  // The buffer: instructions, then the texts; size() is the instructions' total.
  std::vector<uint8_t> bytes() const;
  int32_t size() const { return static_cast<int32_t>(instructions_.size()); }

private:
  template <class T>
  EpitBuilder &append(const T &instruction, const void *extra = nullptr, size_t extra_bytes = 0);
  std::vector<uint8_t> instructions_;
  std::vector<std::pair<size_t, std::string>> pending_; // text offset fields to patch
  std::string texts_;
  size_t last_ = 0;
};

} // namespace quil::test
