// Reads a debuggee's i386 ELF or PE image field by field for its debug events.
#include "debug_qemu_image.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

namespace win32::debug {

namespace {

// Reads pieces of one file for the three readers below, which take a fixed-size header first and
// then follow the offsets it gives. An offset or size past the end of the file yields an empty
// piece, so the readers test for empty before they index.
class FileBytes {
public:
  explicit FileBytes(const std::string &path) : in_(path, std::ios::binary) {}
  bool good() const { return static_cast<bool>(in_); }

  // LENGTH bytes at OFFSET, or empty when the file is shorter.
  std::vector<uint8_t> at(uint64_t offset, size_t length) {
    std::vector<uint8_t> bytes(length);
    // A read that ran past the end leaves the stream failed, and seekg does not move a failed
    // stream: without the clear, one short read would make the later ones fail too.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(length));
    // A partial read counts as none, so a caller that gets bytes can index all LENGTH of them. A
    // LENGTH of 0 gives the same empty result as a failure.
    if (static_cast<size_t>(in_.gcount()) != length)
      bytes.clear();
    return bytes;
  }

private:
  std::ifstream in_;
};

// AT and the byte after it must lie inside B; nothing is checked here. The bytes 0x4C 0x01 give
// 0x14C.
uint16_t le16(const std::vector<uint8_t> &b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Each byte is made unsigned before its shift, as a top byte of 0x80 or more would reach the sign
// bit of an int.
uint32_t le32(const std::vector<uint8_t> &b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

constexpr uint16_t kElfExec = 2;
constexpr uint16_t kElfShared = 3;
constexpr uint16_t kElf386 = 3;
constexpr uint32_t kPtLoad = 1;
constexpr uint32_t kPtInterp = 3;
constexpr uint32_t kShtDynsym = 11;
constexpr uint16_t kPeMachine386 = 0x14C;
constexpr uint16_t kPe32Magic = 0x10B;

} // namespace

std::optional<ElfFacts> read_i386_elf(const std::string &path) {
  FileBytes file(path);
  if (!file.good())
    return std::nullopt;
  auto header = file.at(0, 52);
  if (header.empty() || header[0] != 0x7F || header[1] != 'E' || header[2] != 'L' ||
      header[3] != 'F' || header[4] != 1 /* 32-bit */ || header[5] != 1 /* little-endian */ ||
      (le16(header, 16) != kElfExec && le16(header, 16) != kElfShared) ||
      le16(header, 18) != kElf386)
    return std::nullopt;
  ElfFacts facts;
  facts.entry = le32(header, 24);
  facts.position_independent = le16(header, 16) == kElfShared;
  uint32_t table = le32(header, 28);
  uint16_t entry_size = le16(header, 42);
  uint16_t count = le16(header, 44);
  // The loop steps by the file's own entry size but reads 32 bytes of each entry, so a larger
  // entry is fine and a smaller one would overlap the next.
  if (entry_size < 32 || count == 0)
    return std::nullopt;
  bool found = false;
  for (uint16_t i = 0; i < count; ++i) {
    auto entry = file.at(uint64_t{table} + uint64_t{i} * entry_size, 32);
    if (entry.empty())
      return std::nullopt;
    // The size counts the closing NUL, so 1 would mean an empty name. A name that cannot be read
    // leaves the interpreter empty and the scan goes on.
    if (le32(entry, 0) == kPtInterp && le32(entry, 16) > 1 && le32(entry, 16) < 4096) {
      auto name = file.at(le32(entry, 4), le32(entry, 16));
      if (!name.empty())
        facts.interpreter.assign(name.begin(), std::find(name.begin(), name.end(), uint8_t{0}));
    }
    if (le32(entry, 0) != kPtLoad)
      continue;
    uint32_t address = le32(entry, 8);
    uint32_t size = le32(entry, 20);
    constexpr uint32_t kWritable = 2;
    // The sum is made in 64 bits, where a segment running past the 32-bit address space shows as
    // too large instead of wrapping to a small address.
    if ((le32(entry, 24) & kWritable) == 0 && size != 0 &&
        uint64_t{address} + size <= 0x100000000ull) {
      facts.unwritable.emplace_back(address, address + size);
      // What lies past the file's bytes (p_filesz) is zeros the loader made.
      const uint32_t in_file = std::min(le32(entry, 16), size);
      // With a p_filesz of 0x1200 and a p_memsz of 0x3000, the range above spans 0x3000 bytes and
      // this entry only 0x1200.
      if (in_file != 0)
        facts.unwritable_bytes.push_back({address, in_file, le32(entry, 4)});
    }
    // lowest_load starts at 0, which no address is below, so the first PT_LOAD is taken whatever
    // its address.
    if (!found || address < facts.lowest_load)
      facts.lowest_load = address;
    found = true;
  }
  if (!found)
    return std::nullopt;
  return facts;
}

std::optional<std::vector<uint32_t>> dynamic_symbols(const std::string &path,
                                                     const std::vector<std::string> &names) {
  FileBytes file(path);
  if (!file.good())
    return std::nullopt;
  auto header = file.at(0, 52);
  if (header.empty() || header[0] != 0x7F || header[1] != 'E' || header[4] != 1 || header[5] != 1 ||
      le16(header, 18) != kElf386)
    return std::nullopt;
  const uint32_t table = le32(header, 32);
  const uint16_t entry_size = le16(header, 46);
  const uint16_t count = le16(header, 48);
  if (entry_size < 40 || count == 0)
    return std::nullopt;
  // The table is read whole because a symbol section names its string table by index, and that
  // section may stand before or after it.
  auto sections = file.at(table, size_t{count} * entry_size);
  if (sections.empty())
    return std::nullopt;
  std::vector<uint32_t> values(names.size(), 0);
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = size_t{i} * entry_size;
    if (le32(sections, at + 4) != kShtDynsym)
      continue;
    const uint32_t link = le32(sections, at + 24);
    if (link >= count)
      return std::nullopt;
    const size_t strings_at = size_t{link} * entry_size;
    const uint32_t symbols_size = le32(sections, at + 20);
    const uint32_t strings_size = le32(sections, strings_at + 20);
    // Both sizes come from the file, and at() allocates the full length before it reads, hence the
    // bound of 64 MiB.
    if (symbols_size > (64u << 20) || strings_size > (64u << 20))
      return std::nullopt;
    auto symbols = file.at(le32(sections, at + 16), symbols_size);
    auto strings = file.at(le32(sections, strings_at + 16), strings_size);
    if (symbols.empty() || strings.empty())
      return std::nullopt;
    for (size_t s = 0; s + 16 <= symbols.size(); s += 16) {
      const uint32_t name = le32(symbols, s);
      const uint16_t section = le16(symbols, s + 14);
      // Section 0 marks a symbol this object refers to but does not define; skipping it leaves its
      // value 0.
      if (name >= strings.size() || section == 0)
        continue;
      const auto *text = reinterpret_cast<const char *>(strings.data()) + name;
      const size_t length =
          std::find(strings.begin() + name, strings.end(), uint8_t{0}) - (strings.begin() + name);
      const std::string_view symbol(text, length);
      for (size_t n = 0; n < names.size(); ++n)
        if (values[n] == 0 && symbol == names[n])
          values[n] = le32(symbols, s + 4);
    }
  }
  return values;
}

std::optional<PeFacts> read_i386_pe(const std::string &path) {
  FileBytes file(path);
  if (!file.good())
    return std::nullopt;
  auto dos = file.at(0, 64);
  if (dos.empty() || dos[0] != 'M' || dos[1] != 'Z')
    return std::nullopt;
  uint32_t pe = le32(dos, 0x3C);
  // The signature and COFF header take 24 bytes; 32 more of the optional header just reach the end
  // of the image base, at 24 + 28 + 4 = 56.
  auto headers = file.at(pe, 24 + 32);
  if (headers.empty() || headers[0] != 'P' || headers[1] != 'E' || headers[2] || headers[3] ||
      le16(headers, 4) != kPeMachine386 || le16(headers, 24) != kPe32Magic)
    return std::nullopt;
  PeFacts facts;
  facts.symbol_table = le32(headers, 12);
  facts.symbol_count = le32(headers, 16);
  facts.entry_rva = le32(headers, 24 + 16);
  facts.image_base = le32(headers, 24 + 28);
  return facts;
}

} // namespace win32::debug
