// Field encodings of the HLL debug format, which change with the unit's level.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Texts and small blocks a reader allocates; they live as long as the pool.
class HLL_String_Pool {
public:
  // A zero-filled block.
  void *block(uint32_t size);
  // A copy of the bytes with a zero byte after them.
  char *copy(const uint8_t *bytes, uint32_t length);
  size_t count() const { return blocks_.size(); }

private:
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};

// A numeric field as the records store it.
struct HLL_Number {
  uint32_t value = 0;
  uint32_t non_negative = 1;
};

// A position inside one record of a subsection; positions past the record's
// end mark an overrun.
struct HLL_Cursor {
  const uint8_t *bytes = nullptr; // the subsection
  uint32_t position = 0;
  uint32_t end = 0; // one past the record
  bool overrun() const { return position > end; }
};

enum class HLL_Index_Form { plain, fid, symbol };

// Field readers answer 0 on success and 1 on failure. A field at the record's
// end is absent: the cursor stays and the result is empty. A field that runs
// past the end or has a wrong identifier byte puts the cursor one past the end.
class HLL_Fields {
public:
  HLL_Fields(uint16_t level, HLL_String_Pool &pool) : level_(level), pool_(pool) {}

  uint16_t level() const { return level_; }
  int u8(HLL_Cursor &cursor, uint8_t &value);
  int u16(HLL_Cursor &cursor, uint16_t &value);
  int u32(HLL_Cursor &cursor, uint32_t &value);
  // Steps over bytes that must be present.
  int skip(HLL_Cursor &cursor, uint32_t count);
  int number(HLL_Cursor &cursor, HLL_Number &value);
  int type_index(HLL_Cursor &cursor, HLL_Index_Form form, uint32_t &index);
  // Form 0 to 6 as the records name it; null without a name.
  int name(HLL_Cursor &cursor, uint8_t form, const char *&text);
  // A symbol record's length prefix at a position of a subsection of the
  // given size; the cursor ends after the prefix. 1 when it does not fit.
  int symbol_length(const uint8_t *bytes, uint32_t size, uint32_t &position, uint32_t &length);
  // A type record's header; the same contract.
  int type_header(const uint8_t *bytes, uint32_t size, uint32_t &position, uint32_t &length);

private:
  enum class Length { u8, u16, var15, var31, var_be };
  static int read_length(const uint8_t *bytes, uint64_t end, uint32_t &position, Length kind,
                         uint32_t &value);
  int fixed(HLL_Cursor &cursor, uint32_t size, uint32_t &value);
  static void fail(HLL_Cursor &cursor) { cursor.position = cursor.end + 1; }

  uint16_t level_;
  HLL_String_Pool &pool_;
};
