// The messages of a heap-check report block, from the run time's catalog.
#include "nt/nt_heap_check_call.hpp"

#include <win32/library.h>
#include <win32/message.h>

#include <array>
#include <string>

namespace {

constexpr uint32_t message_size = 260;
constexpr DWORD from_module_with_array =
    FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY;

// Place and size in bytes of a text inside a record. The four fields adjoin: 8 to 71, 72 to 331,
// 332 to 347 and 348 to 363.
struct Insert_Field {
  uint32_t offset;
  uint32_t size;
};
// The four inserts of a record, in their order.
constexpr std::array<Insert_Field, 4> insert_fields{{{8, 64}, {72, 260}, {332, 16}, {348, 16}}};

// The field's text up to its first zero byte, never past the field.
std::string field_text(const uint8_t *record, const Insert_Field &field) {
  const uint8_t *start = record + field.offset;
  uint32_t length = 0;
  while (length < field.size && start[length] != 0)
    ++length;
  return std::string(reinterpret_cast<const char *>(start), length);
}

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

} // namespace

// An empty block leaves the text as it was; one too short to hold records clears it. Otherwise the
// messages are joined, each followed by a blank.
void format_heap_report(const CUL_Buffer &block, IString &text) {
  if (block.length() == 0 || block.bytes() == nullptr)
    return;
  text = IString("");
  const uint8_t *bytes = block.bytes();
  if (block.length() < heap_report::records_offset)
    return;
  // Put together from bytes, lowest first, so alignment does not matter: 2, 0, 0, 0 gives 2. A
  // count with the top bit set becomes negative and the loop does not run.
  const int32_t count = int32_t(uint32_t(bytes[heap_report::count_offset]) |
                                uint32_t(bytes[heap_report::count_offset + 1]) << 8 |
                                uint32_t(bytes[heap_report::count_offset + 2]) << 16 |
                                uint32_t(bytes[heap_report::count_offset + 3]) << 24);
  // Needed for its message table only; loaded this way, its start-up code does not run.
  HMODULE catalog = LoadLibraryExA("zkpwrtm.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES);
  // The block holds six records at most; a count past them is not followed.
  for (int32_t i = 0; i < count && uint32_t(i) < heap_report::max_records; ++i) {
    const uint32_t offset = heap_report::records_offset + uint32_t(i) * heap_report::record_size;
    // A record cut off by the end of the block is not read.
    if (offset + heap_report::record_size > block.length())
      break;
    const uint8_t *record = bytes + offset;
    const uint32_t number = uint32_t(record[0]) | uint32_t(record[1]) << 8 |
                            uint32_t(record[2]) << 16 | uint32_t(record[3]) << 24;
    std::array<std::string, 4> inserts;
    std::array<DWORD_PTR, 4> arguments{};
    for (size_t k = 0; k < inserts.size(); ++k) {
      inserts[k] = field_text(record, insert_fields[k]);
      // Points into the string kept in inserts, which must stay unchanged until FormatMessageA has
      // run.
      arguments[k] = reinterpret_cast<DWORD_PTR>(inserts[k].c_str());
    }
    char message[message_size] = {};
    const DWORD length =
        FormatMessageA(from_module_with_array, catalog, number + heap_report::message_base, 1,
                       message, message_size, reinterpret_cast<va_list *>(arguments.data()));
    // A number without a message, or a text that does not fit, skips this record but not the next.
    if (length == 0)
      continue;
    std::string_view line(message, length);
    // Catalog messages usually end in a line break, which would split the joined text.
    while (!line.empty() && is_line_end(line.front()))
      line.remove_prefix(1);
    while (!line.empty() && is_line_end(line.back()))
      line.remove_suffix(1);
    text += IString(line);
    text += " ";
  }
}
