// Builds W-code units (the four files) for tests and for wcasm.
#pragma once

#include "wcode/profile.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wcb {

using Bytes = std::vector<uint8_t>;

enum Stream { WH = 0, WI = 1, W = 2 };

struct UnitFiles {
  Bytes wh, wi, w, ws;
};

// One record under construction; fields are set by their profile names.
class Record {
public:
  Record(uint8_t op, uint8_t form);
  Record &set(std::string_view field, int64_t value);
  // Tail bytes (alias numbers, initial values, anything after the fields).
  Record &tail(const Bytes &bytes);
  Record &tail_words(const std::vector<uint32_t> &words);
  // Forces the record's length word (malformed records).
  Record &length(int32_t value);
  Bytes bytes() const;
  uint8_t op() const { return op_; }
  uint8_t form() const { return form_; }

private:
  uint8_t op_;
  uint8_t form_;
  const wcp::FormDesc *desc_;
  Bytes fixed_;
  Bytes tail_;
  bool forced_length_ = false;
  int32_t length_ = 0;
};

struct UnitOptions {
  uint32_t bits = 0x00040000; // no scheduling
  uint8_t class_byte = 0;
  uint8_t processor = 1;
  uint8_t level = 0;
  uint8_t fp_model = 1;
  uint8_t language = 4;
  uint8_t output_flags = 0;
  uint16_t word0 = 4096;
  uint16_t inline_limit = 0;
  uint16_t message_level = 3;
  uint32_t exception_info = 0; // the unit's exception-information value
  std::string code_prefix;     // code-segment prefix ("" : none)
  std::string data_prefix;     // data-segment prefix ("" : none)
};

class UnitBuilder {
public:
  // Automatic layout: the .ws load and table-size pseudo-operations lead
  // ".wh", blocks of ".wh" and ".wi" end with operator 43, ".w" ends with it.
  bool auto_layout = true;
  // Pads the last ".wh" block to 32768 bytes.
  bool pad_last_wh_block = false;

  uint32_t ws(std::string_view bytes);
  uint32_t symbol(const std::string &name);
  uint32_t label(const std::string &name);
  uint32_t type(const std::string &name);
  void use_symbol_number(uint32_t n);
  void use_type_number(uint32_t n);
  void use_label_number(uint32_t n);

  void add(Stream stream, const Record &record);
  void raw(Stream stream, const Bytes &bytes);
  void ws_raw(const Bytes &bytes);

  // Helpers for the common records.
  void options(const UnitOptions &o);
  void declare(const std::string &name, uint8_t storage_class, uint8_t data_type, int32_t size,
               const std::string &owner = "", uint32_t attributes = 0, Stream stream = WH);
  void member(const std::string &name, const std::string &base, int32_t offset, uint8_t data_type,
              int32_t size, Stream stream = WH);
  void entry_record(const std::string &name, uint8_t linkage, uint16_t parms = 0);
  // Directives of the listing head and the object: a piece of the title
  // text, a default library, and the unit's own code and data segments
  // (indices from 1; with automatic layout their counts lead ".wh").
  void title(std::string_view text);
  void library(std::string_view name);
  void code_segment(uint32_t index, std::string_view name);
  void data_segment(uint32_t index, std::string_view name, std::string_view class_name,
                    uint32_t alignment);
  // Operator records in ".w".
  void op(uint8_t opcode, uint8_t form, std::initializer_list<std::pair<const char *, int64_t>> f);

  UnitFiles finish() const;
  // Writes base.wh, base.wi, base.w and base.ws.
  bool write(const std::string &base) const;

private:
  struct Item {
    bool raw;
    Bytes bytes;
  };
  std::vector<Item> streams_[3];
  Bytes ws_;
  std::map<std::string, uint32_t> symbols_, labels_, types_;
  uint32_t max_symbol_ = 0, max_type_ = 0, max_label_ = 0;
  uint32_t procedures_ = 0;
  uint32_t code_segments_ = 0, data_segments_ = 0;
  void directive(uint16_t sub, const Bytes &block);
};

// Writes four files.
bool write_files(const std::string &base, const UnitFiles &files);
bool read_files(const std::string &base, UnitFiles &files);

} // namespace wcb
