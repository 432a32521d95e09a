// The W-code input files and the reading of records in 32 KB blocks.
#pragma once

#include <cstdint>
#include <string>

struct WcodeInputFile {
  uint8_t *memory = nullptr; // a block read instead of the file, or null
  uint32_t mem_end = 0;
  uint32_t mem_pos = 0;
  bool reopen = false; // open the file again when the memory runs out
  bool memory_owned = false;
  int handle = -1;
  int last_error = 0;
  std::string name;      // as given
  std::string path;      // as opened
  uint64_t position = 0; // bytes consumed from the start of the file
};

// The path an input is opened at: TMP's directory joined with "/" unless
// the name is absolute. Issues message 33 for a malformed TMP.
std::string wcode_input_path(const std::string &name);
// The directory text of TMP (quoted, or up to the first ";"), without a
// trailing separator; false when the value lacks its closing quote.
bool wcode_tmp_directory(const char *value, std::string &dir);

WcodeInputFile *wcode_open(const std::string &name);
void wcode_close(WcodeInputFile *input);
// Reads up to `count` bytes; fewer only at the end of the file.
int64_t wcode_read(void *dest, uint32_t count, WcodeInputFile *input);
// `count` bytes of the input, in the memory buffer or a fresh pool block;
// null when the input has fewer.
const uint8_t *wcode_load_block(WcodeInputFile *input, uint32_t count);

enum { WC_IN_WH = 0, WC_IN_WI = 1, WC_IN_W = 2, WC_IN_WS = 3 };

struct WcodeReader {
  int phase = 0; // 0 .wh, 1 .wi, 2 .w, 3 after .w
  uint8_t buffer[32768];
  uint32_t left = 0;
  uint32_t pos = 0;
  bool short_read = false;
  uint64_t buffer_offset = 0; // file offset of buffer[0]
  const uint8_t *ws_base = nullptr;
  uint32_t ws_size = 0;
  bool ws_loaded = false;
  // The record being handled.
  int record_input = 0;
  uint64_t record_offset = 0;
};

extern WcodeReader wcode_reader;
extern WcodeInputFile *wcode_inputs[4];

// Opens the four inputs (Initialization).
void wcode_open_inputs(const std::string names[4]);
void wcode_close_inputs();

// The next whole record, or null after the end of ".w". The record stays
// valid until wcode_advance.
const uint8_t *wcode_next_record();
void wcode_advance();
// Skips the rest of the current block (operator 43 in ".wh" and ".wi").
void wcode_skip_block();

// The unrecoverable message 17 for the record being handled.
[[noreturn]] void wcode_bad_record();
// A ".ws" text; message 17 when it is not inside the loaded data.
const char *wcode_ws_text(uint32_t offset, uint32_t length);
// Loads the ".ws" data of `size` bytes (pseudo-operation 14).
void wcode_load_ws(uint32_t size);

void wcode_reader_reset();
