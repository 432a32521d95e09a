#include "performance_data.hpp"

#include "nt/nt_process_lister.hpp"

#include <memory>
#include <optional>
#include <string>

namespace {

// Field offsets of the 32-bit records, all fields little-endian.
namespace data_block {
constexpr uint64_t header_length = 24;
constexpr uint64_t object_count = 28;
} // namespace data_block

namespace object_type {
constexpr uint64_t size = 64;
constexpr uint64_t total_length = 0;
constexpr uint64_t definition_length = 4;
constexpr uint64_t header_length = 8;
constexpr uint64_t title_index = 12;
constexpr uint64_t counter_count = 32;
constexpr uint64_t instance_count = 40;
} // namespace object_type

namespace counter_definition {
constexpr uint64_t size = 40;
constexpr uint64_t length = 0;
constexpr uint64_t title_index = 4;
constexpr uint64_t offset = 36;
} // namespace counter_definition

namespace instance {
constexpr uint64_t size = 24;
constexpr uint64_t length = 0;
constexpr uint64_t parent_title_index = 4;
constexpr uint64_t parent_instance = 8;
constexpr uint64_t name_offset = 16;
} // namespace instance

// Room for the name with its NUL, as the narrow text of one instance.
constexpr size_t kNameBytes = 260;

// A record that runs past the end of the block.
struct Broken {};

class Block {
public:
  explicit Block(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint32_t u32(uint64_t offset) const {
    check(offset, 4);
    const uint8_t *p = bytes_.data() + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  uint16_t u16(uint64_t offset) const {
    check(offset, 2);
    return static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
  }
  // A record of SIZE bytes at OFFSET must lie inside the block.
  void check(uint64_t offset, uint64_t size) const {
    if (offset > bytes_.size() || size > bytes_.size() - offset)
      throw Broken{};
  }

private:
  std::span<const uint8_t> bytes_;
};

void append_utf8(std::string &out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The UTF-16 name at OFFSET as UTF-8, cut to what its buffer holds (never
// inside a character); a name without its NUL inside the block is broken.
std::string instance_name(const Block &block, uint64_t offset) {
  std::string name;
  bool cut = false;
  for (uint64_t at = offset;; at += 2) {
    uint32_t code = block.u16(at);
    if (code == 0)
      break;
    if (code >= 0xD800 && code < 0xDC00) {
      const uint16_t low = block.u16(at + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      } else {
        code = 0xFFFD;
      }
    } else if (code >= 0xDC00 && code < 0xE000) {
      code = 0xFFFD;
    }
    if (cut)
      continue;
    std::string character;
    append_utf8(character, code);
    if (name.size() + character.size() > kNameBytes - 1)
      cut = true;
    else
      name += character;
  }
  return name;
}

// The object type with TITLE, or none; the search steps through as many
// object types as the block says it holds.
std::optional<uint64_t> find_object(const Block &block, uint32_t title) {
  uint64_t at = block.u32(data_block::header_length);
  const uint32_t count = block.u32(data_block::object_count);
  for (uint32_t i = 0; i < count; ++i) {
    block.check(at, object_type::size);
    if (block.u32(at + object_type::title_index) == title)
      return at;
    at += block.u32(at + object_type::total_length);
  }
  return std::nullopt;
}

// The offset of counter TITLE in the object's counter blocks, or none.
std::optional<uint32_t> find_counter(const Block &block, uint64_t object, uint32_t title) {
  uint64_t at = object + block.u32(object + object_type::header_length);
  const uint32_t count = block.u32(object + object_type::counter_count);
  for (uint32_t i = 0; i < count; ++i) {
    block.check(at, counter_definition::size);
    if (block.u32(at + counter_definition::title_index) == title)
      return block.u32(at + counter_definition::offset);
    at += block.u32(at + counter_definition::length);
  }
  return std::nullopt;
}

uint32_t instance_count(const Block &block, uint64_t object) {
  const auto count = static_cast<int32_t>(block.u32(object + object_type::instance_count));
  return count > 0 ? static_cast<uint32_t>(count) : 0; // -1: an object without instances
}

uint64_t first_instance(const Block &block, uint64_t object) {
  return object + block.u32(object + object_type::definition_length);
}

uint64_t counter_block_of(const Block &block, uint64_t instance_at) {
  block.check(instance_at, instance::size);
  const uint64_t counters = instance_at + block.u32(instance_at + instance::length);
  block.check(counters, 4);
  return counters;
}

uint64_t next_instance(const Block &block, uint64_t instance_at) {
  const uint64_t counters = counter_block_of(block, instance_at);
  return counters + block.u32(counters);
}

uint32_t counter_value(const Block &block, uint64_t instance_at, uint32_t offset) {
  return block.u32(counter_block_of(block, instance_at) + offset);
}

// The process id of the parent instance the instance names, else 0.
uint32_t parent_id(const Block &block, uint64_t instance_at, uint32_t offset) {
  const uint32_t title = block.u32(instance_at + instance::parent_title_index);
  if (title == 0)
    return 0;
  const uint32_t number = block.u32(instance_at + instance::parent_instance);
  const auto parent_object = find_object(block, title);
  if (!parent_object || number >= instance_count(block, *parent_object))
    return 0;
  uint64_t at = first_instance(block, *parent_object);
  for (uint32_t i = 0; i < number; ++i)
    at = next_instance(block, at);
  return counter_value(block, at, offset);
}

} // namespace

void list_performance_data_processes(std::span<const uint8_t> bytes, uint32_t process_index,
                                     uint32_t id_process_index,
                                     CUL_Pointer_List<Process_Entry> &out) {
  const Block block(bytes);
  try {
    const auto object = find_object(block, process_index);
    if (!object)
      return;
    const auto offset = find_counter(block, *object, id_process_index);
    if (!offset)
      return;
    uint64_t at = first_instance(block, *object);
    const uint32_t count = instance_count(block, *object);
    for (uint32_t i = 0; i < count; ++i) {
      block.check(at, instance::size);
      IString name(instance_name(block, at + block.u32(at + instance::name_offset)));
      const uint32_t pid = counter_value(block, at, *offset);
      const uint32_t parent = parent_id(block, at, *offset);
      auto entry = std::make_unique<Process_Entry>(pid, parent, name);
      out.append(entry.get());
      entry.release();
      at = next_instance(block, at);
    }
  } catch (const Broken &) {
    // the entries gathered so far stand
  }
}
