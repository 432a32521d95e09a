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

// EPDC_PART_OPEN (17): module (0 every module) and the source file name.
Bytes part_open_request(uint32_t module, const std::string &name);
// EPDC_PFGET (8): COUNT lines from FIRST of view VIEW (1 source, 2
// disassembly, 3 mixed) with file or view index INDEX.
Bytes pfget_request(uint16_t part, uint16_t view, uint32_t index, uint32_t first, uint32_t count);
// EPDC_SEARCH (24): TEXT in COUNT lines from FIRST, from COLUMN on; EXACT 0
// ignores letter case.
struct Search {
  uint16_t part = 0;
  uint16_t view = 1;
  uint32_t index = 1;
  uint32_t first = 1;
  uint32_t count = 0;
  uint32_t column = 1;
  uint32_t exact = 1;
  std::string text;
};
Bytes search_request(const Search &request);
// EPDC_GETENTRYS (10): the entries of PART (0 every part), by NAME when not
// empty, or the one entry ENTRY when not 0.
Bytes getentrys_request(uint16_t part, const std::string &name = "", uint32_t entry = 0);
// EPDC_CONTEXT_CONVERT (50): a view location and the view wanted.
Bytes context_convert_request(uint16_t part, uint16_t view, uint32_t index, uint32_t line,
                              uint16_t target);
// EPDC_CXTENTRYS (211): the entries of LINE in view KIND (file or view NUMBER).
Bytes cxtentrys_request(uint16_t part, uint16_t kind, uint32_t number, uint32_t line);
// EPDC_VALIDITY (28): source file NUMBER of PART.
Bytes validity_request(uint16_t part, uint32_t number);
// EPDC_FE_SEARCH_INFO (227).
Bytes fe_search_info_request(uint16_t part, uint16_t kind, uint32_t number);
// EPDC_VALIDITY_FE (226): the front end's description of source file NUMBER.
struct Validity_FE {
  uint16_t part = 0;
  uint16_t kind = 1;
  uint32_t number = 1;
  uint32_t width = 0;
  uint32_t first = 1;
  uint32_t count = 0;
  std::string path;
  std::string name;
  uint8_t flags = 0;
};
Bytes validity_fe_request(const Validity_FE &request);
// EPDC_BKPT_SET (1), form 1: a new breakpoint of TYPE with texts 1 to 4
// (function or address, module, part, file; empty ones absent) and a view
// location; hits every EVERY-th time from FROM to TO (0 no end). A
// CONDITION goes in the inner block, made at the breakpoint's own location.
struct Breakpoint_Set {
  uint16_t type = 0;
  uint16_t attributes = 0;
  uint32_t thread = 0;
  uint32_t entry = 0;
  uint16_t part = 0;
  uint16_t view = 1;
  uint32_t file = 1;
  uint32_t line = 0;
  std::string texts[4];
  uint32_t every = 1;
  uint32_t to = 0;
  uint32_t from = 1;
  std::string condition;
};
Bytes breakpoint_set_request(const Breakpoint_Set &request);

// Empty when the reply's header is sound: length word = bytes, message offset
// inside.
std::string check_reply(const Bytes &reply);
// Empty when a change packet is sound: length word = bytes, item offsets
// inside.
std::string check_change_packet(const Bytes &packet);

// A request whose body is the given u32 words.
Bytes words_request(uint32_t code, const std::vector<uint32_t> &words);
// EPDC_BKPT_SET2 (35): a new breakpoint of TYPE (5 load, 6 storage change)
// for LOCATION (an address expression or a module name), LENGTH bytes
// watched, bound to THREAD (0 every thread); an empty view location, no
// second text; hits every time from the first.
struct Breakpoint_Set2 {
  uint16_t type = 6;
  uint16_t attributes = 0;
  std::string location;
  uint32_t length = 0;
  uint32_t thread = 0;
};
Bytes breakpoint_set2_request(const Breakpoint_Set2 &request);
// EPDC_REGISTERS_SETVALUE (57): the value text for register row ROW.
Bytes register_setvalue_request(uint32_t thread, uint32_t row, const std::string &value);
// EPDC_STORAGE_OPEN2 (18) of lines FIRST..LAST, 16 hexadecimal bytes a line,
// at the address expression ADDRESS.
Bytes storage_open2_request(int32_t first, int32_t last, const std::string &address);
// EPDC_STORAGE_UPDATE (23) of storage monitor ID: VALUE written into the unit
// column from unit 0 of line 0, the monitor being at ADDRESS.
Bytes storage_update_request(uint16_t id, const std::string &address, const std::string &value);

} // namespace epdc_client
