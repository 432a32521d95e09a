// A test-side EPDC client: big-endian writer and reader, request builders and
// packet checks, written apart from the engine's codec so the two cross-check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace epdc_client {

using Bytes = std::vector<uint8_t>;

class Writer {
public:
  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v >> 8));
    u8(static_cast<uint8_t>(v));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v >> 16));
    u16(static_cast<uint16_t>(v));
  }
  void text(const std::string &t) {
    u16(static_cast<uint16_t>(t.size()));
    bytes.insert(bytes.end(), t.begin(), t.end());
  }
  void patch_u32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  }
  Bytes bytes;
};

// Reads past the end fail the check that called them (they answer 0 / empty and
// set `overrun`).
class Reader {
public:
  explicit Reader(const Bytes &b) : bytes_(b) {}
  uint32_t u32(size_t at) const;
  uint16_t u16(size_t at) const;
  uint8_t u8(size_t at) const;
  // A u16 count and the bytes.
  std::string text(size_t at) const;
  size_t size() const { return bytes_.size(); }
  mutable bool overrun = false;

private:
  const Bytes &bytes_;
};

Bytes version_request(uint32_t level, uint32_t length_word = 12);
Bytes code_request(uint32_t code);

struct Initialize {
  uint8_t encoding = 0x80;
  uint16_t language = 0;
  uint8_t client_type = 3;
  std::optional<std::string> code_set;
  std::optional<std::string> locale;
  std::optional<std::string> help_base;
};
Bytes initialize_request(const Initialize &request);

// EPDC_PREPARE_PGM (30): the eight text offsets, two words, then the
// program name, parameters and program list (absent when empty).
Bytes prepare_request(const std::string &program, const std::string &parameters = "",
                      const std::string &program_list = "");
// EPDC_STEP (2): thread (0 the current one), action type, a view location
// (part, view, file, line) and the action word.
struct Step {
  uint32_t thread = 0;
  uint8_t type = 5;
  uint16_t part = 0;
  uint16_t view = 0;
  uint32_t file = 0;
  uint32_t line = 0;
  uint32_t word = 0;
};
Bytes step_request(const Step &request);
// A request whose body is one u32 (a thread or breakpoint identifier).
Bytes word_request(uint32_t code, uint32_t word);

// Empty when the reply's header is sound: length word = bytes, message offset
// inside.
std::string check_reply(const Bytes &reply);
// Empty when a change packet is sound: length word = bytes, item offsets
// inside.
std::string check_change_packet(const Bytes &packet);

} // namespace epdc_client
