#include "backend_records.hpp"

#include <gelf.h>

#include <cstring>
#include <string_view>

namespace dbgtwin {

namespace {

constexpr uint8_t backend_compile_record = 0x40;

Bytes section_bytes(Elf *elf, std::string_view wanted) {
  size_t names = 0;
  if (elf_getshdrstrndx(elf, &names) != 0)
    return {};
  for (Elf_Scn *section = elf_nextscn(elf, nullptr); section != nullptr;
       section = elf_nextscn(elf, section)) {
    GElf_Shdr header;
    if (gelf_getshdr(section, &header) == nullptr || header.sh_type != SHT_PROGBITS)
      continue;
    const char *name = elf_strptr(elf, names, header.sh_name);
    if (name == nullptr || wanted != name)
      continue;
    Bytes out;
    for (Elf_Data *data = elf_getdata(section, nullptr); data != nullptr;
         data = elf_getdata(section, data)) {
      const auto *bytes = static_cast<const uint8_t *>(data->d_buf);
      if (bytes != nullptr)
        out.insert(out.end(), bytes, bytes + data->d_size);
    }
    return out;
  }
  return {};
}

// A symbol record's length field: one byte below 0x80, else four big-endian
// bytes with the top bit set. False when it runs past END.
bool record_length(const Bytes &bytes, size_t at, size_t &head, size_t &length) {
  if (at >= bytes.size())
    return false;
  if ((bytes[at] & 0x80) == 0) {
    head = 1;
    length = bytes[at];
  } else {
    if (at + 4 > bytes.size())
      return false;
    head = 4;
    length = (size_t{bytes[at]} & 0x7F) << 24 | size_t{bytes[at + 1]} << 16 |
             size_t{bytes[at + 2]} << 8 | bytes[at + 3];
  }
  return length != 0 && at + head + length <= bytes.size();
}

} // namespace

std::optional<Backend_Records> read_backend_records(Elf *elf) {
  Bytes symbols = section_bytes(elf, "$$SYMBOLS");
  if (symbols.empty())
    return std::nullopt;
  Backend_Records out;
  out.types = section_bytes(elf, "$$TYPES");
  bool first = true;
  for (size_t at = 0, head = 0, length = 0; at < symbols.size(); at += head + length) {
    // No record is empty: a zero byte is the link's padding between pieces.
    if (symbols[at] == 0) {
      head = 1;
      length = 0;
      continue;
    }
    if (!record_length(symbols, at, head, length))
      return std::nullopt;
    const uint8_t *record = symbols.data() + at + head;
    if (record[0] != backend_compile_record) {
      out.symbols.insert(out.symbols.end(), symbols.begin() + static_cast<long>(at),
                         symbols.begin() + static_cast<long>(at + head + length));
      continue;
    }
    ++out.units;
    const uint8_t language = length > 1 ? record[1] : 0;
    out.language = first || out.language == language ? language : 0;
    first = false;
  }
  return out;
}

std::optional<std::vector<Bytes>> split_type_records(const Bytes &stream) {
  std::vector<Bytes> records;
  for (size_t at = 0; at < stream.size();) {
    if (at + 2 > stream.size())
      return std::nullopt;
    size_t head = 2, length = size_t{stream[at]} << 8 | stream[at + 1];
    if (length & 0x8000) {
      if (at + 4 > stream.size())
        return std::nullopt;
      head = 4;
      length = (length & 0x7FFF) << 16 | size_t{stream[at + 2]} << 8 | stream[at + 3];
    }
    if (at + head + length > stream.size())
      return std::nullopt;
    records.emplace_back(stream.begin() + static_cast<long>(at),
                         stream.begin() + static_cast<long>(at + head + length));
    at += head + length;
  }
  return records;
}

} // namespace dbgtwin
