#include "pefix.hpp"

#include "outfile.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace pefix {

void put16(Bytes &out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(Bytes &out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void set32(Bytes &out, size_t at, uint32_t value) {
  if (out.size() < at + 4)
    out.resize(at + 4);
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

namespace {

void set16(Bytes &out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t align(uint32_t value, uint32_t to) { return (value + to - 1) / to * to; }

uint32_t raw_size(const Section &section) {
  return section.raw_size != 0 ? section.raw_size
                               : align(static_cast<uint32_t>(section.data.size()), 0x200);
}

} // namespace

uint32_t Image::raw_offset_of(size_t index) const {
  uint32_t offset = headers_size;
  for (size_t i = 0; i < index; ++i)
    offset += raw_size(sections[i]);
  return offset;
}

uint32_t Image::overlay_offset() const { return raw_offset_of(sections.size()); }

Bytes build(const Image &image) {
  Bytes out(Image::headers_size, 0);
  out[0] = 'M';
  out[1] = 'Z';
  set32(out, 0x3C, Image::e_lfanew);
  uint32_t pe = Image::e_lfanew;
  out[pe] = 'P';
  out[pe + 1] = 'E';
  uint32_t file_header = pe + 4;
  set16(out, file_header, 0x14C);
  set16(out, file_header + 2, static_cast<uint16_t>(image.sections.size()));
  set16(out, file_header + 16, image.optional_size);
  set16(out, file_header + 18, image.characteristics);
  uint32_t optional = file_header + 20;
  Bytes header(std::max<size_t>(image.optional_size, 224), 0);
  set16(header, 0, 0x10B);
  set32(header, 16, image.entry_rva);
  set32(header, 28, image.image_base);
  set32(header, 32, 0x1000);
  set32(header, 36, 0x200);
  set32(header, 56, Image::rva_of(image.sections.size()));
  set32(header, 60, Image::headers_size);
  set32(header, 92, 16);
  set32(header, 96, image.export_rva);
  set32(header, 100, image.export_size);
  set32(header, 144, image.debug_rva);
  set32(header, 148, image.debug_size);
  header.resize(image.optional_size);
  std::copy(header.begin(), header.end(), out.begin() + optional);
  for (size_t i = 0; i < image.sections.size(); ++i) {
    const Section &section = image.sections[i];
    uint32_t at = image.section_header_offset(i);
    if (at + 40 > out.size())
      out.resize(at + 40);
    std::memcpy(&out[at], section.name.data(), std::min<size_t>(section.name.size(), 8));
    uint32_t size = section.virtual_size != 0 ? section.virtual_size
                                              : static_cast<uint32_t>(section.data.size());
    set32(out, at + 8, size);
    set32(out, at + 12, Image::rva_of(i));
    set32(out, at + 16, raw_size(section));
    set32(out, at + 20, image.raw_offset_of(i));
    set32(out, at + 36, section.characteristics);
  }
  for (const Section &section : image.sections) {
    Bytes raw = section.data;
    raw.resize(raw_size(section), 0);
    out.insert(out.end(), raw.begin(), raw.end());
  }
  out.insert(out.end(), image.overlay.begin(), image.overlay.end());
  return out;
}

void add_exports(Image &image, size_t index, const Exports &exports) {
  Section &section = image.sections[index];
  uint32_t base_rva = Image::rva_of(index);
  Bytes &data = section.data;
  data.resize(align(static_cast<uint32_t>(data.size()), 4));
  uint32_t directory = static_cast<uint32_t>(data.size());
  data.resize(data.size() + 40, 0);
  uint32_t functions = static_cast<uint32_t>(data.size());
  for (uint32_t rva : exports.function_rvas)
    put32(data, rva);
  uint32_t names = static_cast<uint32_t>(data.size());
  size_t name_pointers = data.size();
  data.resize(data.size() + 4 * exports.names.size(), 0);
  uint32_t ordinals = static_cast<uint32_t>(data.size());
  for (size_t i = 0; i < exports.names.size(); ++i)
    put16(data, i < exports.ordinals.size() ? exports.ordinals[i] : static_cast<uint16_t>(i));
  uint32_t dll_name = static_cast<uint32_t>(data.size());
  data.insert(data.end(), exports.dll_name.begin(), exports.dll_name.end());
  data.push_back(0);
  for (size_t i = 0; i < exports.names.size(); ++i) {
    set32(data, name_pointers + 4 * i, base_rva + static_cast<uint32_t>(data.size()));
    data.insert(data.end(), exports.names[i].begin(), exports.names[i].end());
    data.push_back(0);
  }
  set32(data, directory + 12, base_rva + dll_name);
  set32(data, directory + 16, 1);
  set32(data, directory + 20, static_cast<uint32_t>(exports.function_rvas.size()));
  set32(data, directory + 24, static_cast<uint32_t>(exports.names.size()));
  set32(data, directory + 28, base_rva + functions);
  set32(data, directory + 32, base_rva + names);
  set32(data, directory + 36, base_rva + ordinals);
  image.meant_exports.clear();
  for (size_t i = 0; i < exports.names.size(); ++i) {
    uint16_t ordinal = i < exports.ordinals.size() ? exports.ordinals[i] : static_cast<uint16_t>(i);
    if (ordinal < exports.function_rvas.size())
      image.meant_exports.push_back({exports.names[i], exports.function_rvas[ordinal]});
  }
  image.export_rva = base_rva + directory;
  image.export_size = static_cast<uint32_t>(data.size()) - directory;
}

void add_debug_content(Image &image, size_t index, const Bytes &content) {
  Bytes &data = image.sections[index].data;
  data.resize(align(static_cast<uint32_t>(data.size()), 4));
  image.debug_rva = Image::rva_of(index) + static_cast<uint32_t>(data.size());
  image.debug_size = static_cast<uint32_t>(content.size());
  data.insert(data.end(), content.begin(), content.end());
}

void add_debug_directory(Image &image, size_t index, const std::vector<Debug_Entry> &entries) {
  Bytes content;
  for (const Debug_Entry &entry : entries) {
    image.meant_debug_entries.push_back({entry.type, entry.pointer});
    Bytes one(28, 0);
    set32(one, 12, entry.type);
    set32(one, 24, entry.pointer);
    content.insert(content.end(), one.begin(), one.end());
  }
  add_debug_content(image, index, content);
}

Bytes nb_data(const std::string &signature, Layout layout, const std::vector<Subsection> &items,
              uint32_t gap) {
  Bytes out(signature.begin(), signature.end());
  out.resize(8, 0);
  std::vector<uint32_t> offsets;
  for (const Subsection &item : items) {
    offsets.push_back(static_cast<uint32_t>(out.size()) + gap);
    out.insert(out.end(), item.data.begin(), item.data.end());
    out.resize(align(static_cast<uint32_t>(out.size()), 4), 0);
  }
  set32(out, 4, static_cast<uint32_t>(out.size()) + gap);
  switch (layout) {
  case Layout::codeview:
    put16(out, 16);
    put16(out, 12);
    put32(out, static_cast<uint32_t>(items.size()));
    put32(out, 0);
    put32(out, 0);
    break;
  case Layout::hll:
    put16(out, 8);
    put16(out, 12);
    put32(out, static_cast<uint32_t>(items.size()));
    break;
  case Layout::old:
    put16(out, static_cast<uint16_t>(items.size()));
    break;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const Subsection &item = items[i];
    uint32_t size = item.zero_size ? 0 : static_cast<uint32_t>(item.data.size());
    put16(out, item.type);
    put16(out, item.module);
    put32(out, offsets[i]);
    if (layout == Layout::old)
      put16(out, static_cast<uint16_t>(size));
    else
      put32(out, size);
  }
  return out;
}

namespace {

void put_short_name(Bytes &out, const std::string &name) {
  out.push_back(static_cast<uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

// The fixed head of an HLL or old module record: the first segment, an unused
// word and the segment count.
void put_module_head(Bytes &out, const std::vector<Segment> &segments) {
  Segment first = segments.empty() ? Segment{} : segments[0];
  put16(out, first.section);
  put32(out, first.offset);
  put32(out, first.size);
  put32(out, 0);
  put16(out, static_cast<uint16_t>(segments.size()));
}

// The segments after the first, which follow the name.
void put_other_segments(Bytes &out, const std::vector<Segment> &segments) {
  for (size_t i = 1; i < segments.size(); ++i) {
    put16(out, segments[i].section);
    put32(out, segments[i].offset);
    put32(out, segments[i].size);
  }
}

} // namespace

Module_Record codeview_module(uint16_t style, const std::vector<Segment> &segments,
                              const std::string &name) {
  Bytes out;
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint16_t>(segments.size()));
  put16(out, style);
  for (const Segment &segment : segments) {
    put16(out, segment.section);
    put16(out, 0);
    put32(out, segment.offset);
    put32(out, segment.size);
  }
  put_short_name(out, name);
  return {out, name, segments};
}

Module_Record hll_module(uint16_t style, uint8_t version_high, uint8_t version_low,
                         const std::vector<Segment> &segments, const std::string &name,
                         bool long_name) {
  Bytes out;
  put_module_head(out, segments);
  put16(out, style);
  out.push_back(version_high);
  out.push_back(version_low);
  if (long_name && name.size() >= 0x80) {
    uint32_t size = static_cast<uint32_t>(name.size()) | 0x80000000u;
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<uint8_t>(size >> shift));
    out.insert(out.end(), name.begin(), name.end());
  } else {
    put_short_name(out, name);
  }
  put_other_segments(out, segments);
  return {out, name, segments};
}

Module_Record old_module(const std::vector<Segment> &segments, const std::string &name) {
  Bytes out;
  put_module_head(out, segments);
  put_short_name(out, name);
  put_other_segments(out, segments);
  return {out, name, segments};
}

Bytes nb0f_record(uint32_t check, const std::string &file_name) {
  Bytes out{'N', 'B', '0', 'F'};
  put32(out, check);
  out.insert(out.end(), file_name.begin(), file_name.end());
  out.push_back(0);
  return out;
}

Bytes companion(uint32_t check, const Bytes &debug_data) {
  Bytes out;
  put32(out, check);
  out.insert(out.end(), debug_data.begin(), debug_data.end());
  return out;
}

Bytes dbg_file(const std::vector<Section> &sections, const std::vector<uint32_t> &rvas,
               const std::vector<uint32_t> &raw_offsets) {
  Bytes out(48, 0);
  out[0] = 'D';
  out[1] = 'I';
  set32(out, 24, static_cast<uint32_t>(sections.size()));
  for (size_t i = 0; i < sections.size(); ++i) {
    Bytes header(40, 0);
    std::memcpy(header.data(), sections[i].name.data(),
                std::min<size_t>(sections[i].name.size(), 8));
    set32(header, 8, sections[i].virtual_size);
    set32(header, 12, rvas[i]);
    set32(header, 16, raw_size(sections[i]));
    set32(header, 20, raw_offsets[i]);
    set32(header, 36, sections[i].characteristics);
    out.insert(out.end(), header.begin(), header.end());
  }
  return out;
}

void note_nb(Image &image, uint32_t file_offset, const std::string &signature, Layout layout,
             const std::vector<Subsection> &items) {
  image.meant_nb.push_back({file_offset, signature, layout, items});
}

namespace {

std::string hex(const Bytes &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// A JSON string; bytes of 0x80 and up stand for the Latin-1 characters.
std::string quoted(const std::string &text) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      out += "\\u00";
      out += digits[byte >> 4];
      out += digits[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

} // namespace

std::string manifest(const Image &image) {
  std::string out = "{\n";
  out += "  \"characteristics\": " + std::to_string(image.characteristics) + ",\n";
  out += "  \"entry_rva\": " + std::to_string(image.entry_rva) + ",\n";
  out += "  \"image_base\": " + std::to_string(image.image_base) + ",\n";
  std::vector<Image::Read_Section> rows = image.read_sections;
  if (rows.empty())
    for (size_t i = 0; i < image.sections.size(); ++i) {
      const Section &s = image.sections[i];
      uint32_t size = s.virtual_size != 0 ? s.virtual_size : static_cast<uint32_t>(s.data.size());
      rows.push_back(
          {s.name, Image::rva_of(i), size, raw_size(s), image.raw_offset_of(i), s.characteristics});
    }
  out += "  \"sections\": [";
  for (size_t i = 0; i < rows.size(); ++i) {
    const Image::Read_Section &s = rows[i];
    out += std::string(i == 0 ? "" : ",") + "\n    {\"name\": " + quoted(s.name) +
           ", \"rva\": " + std::to_string(s.rva) +
           ", \"virtual_size\": " + std::to_string(s.virtual_size) +
           ", \"raw_size\": " + std::to_string(s.raw_size) +
           ", \"raw_pointer\": " + std::to_string(s.raw_pointer) +
           ", \"characteristics\": " + std::to_string(s.characteristics) + "}";
  }
  out += "],\n";
  if (image.read_sections.empty()) {
    out += "  \"exports\": [";
    for (size_t i = 0; i < image.meant_exports.size(); ++i)
      out += std::string(i == 0 ? "" : ", ") +
             "{\"name\": " + quoted(image.meant_exports[i].first) +
             ", \"rva\": " + std::to_string(image.meant_exports[i].second) + "}";
    out += "],\n";
  }
  out += "  \"debug_entries\": [";
  for (size_t i = 0; i < image.meant_debug_entries.size(); ++i)
    out += std::string(i == 0 ? "" : ", ") +
           "{\"type\": " + std::to_string(image.meant_debug_entries[i].first) +
           ", \"pointer\": " + std::to_string(image.meant_debug_entries[i].second) + "}";
  out += "],\n  \"nb\": [";
  for (size_t b = 0; b < image.meant_nb.size(); ++b) {
    const Nb_Block &block = image.meant_nb[b];
    const char *layout = block.layout == Layout::codeview ? "codeview"
                         : block.layout == Layout::hll    ? "hll"
                                                          : "old";
    out += std::string(b == 0 ? "" : ",") +
           "\n    {\"base\": " + std::to_string(block.file_offset) +
           ", \"signature\": " + quoted(block.signature) + ", \"layout\": \"" + layout +
           "\", \"entries\": [";
    for (size_t i = 0; i < block.items.size(); ++i) {
      const Subsection &item = block.items[i];
      out += std::string(i == 0 ? "" : ", ") + "{\"type\": " + std::to_string(item.type) +
             ", \"module\": " + std::to_string(item.module) +
             ", \"size\": " + std::to_string(item.zero_size ? 0 : item.data.size()) +
             ", \"data\": \"" + hex(item.zero_size ? Bytes() : item.data) + "\"";
      if (item.module_record && !item.zero_size) {
        out += ", \"module_name\": " + quoted(item.module_name) + ", \"segments\": [";
        for (size_t k = 0; k < item.segments.size(); ++k) {
          const Segment &segment = item.segments[k];
          out += std::string(k == 0 ? "" : ", ") + "[" + std::to_string(segment.section) + ", " +
                 std::to_string(segment.offset) + ", " + std::to_string(segment.size) + "]";
        }
        out += "]";
      }
      out += "}";
    }
    out += "]}";
  }
  out += "]\n}\n";
  return out;
}

namespace {

uint32_t get16(const Bytes &bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

uint32_t get32(const Bytes &bytes, size_t at) {
  return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

// The headers of an existing image as the manifest states them; false when
// they do not lie inside the bytes.
bool read_headers(const Bytes &bytes, Image &meant) {
  if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
    return false;
  size_t pe = get32(bytes, 0x3C);
  if (pe + 24 > bytes.size() || bytes[pe] != 'P' || bytes[pe + 1] != 'E')
    return false;
  uint32_t count = get16(bytes, pe + 6);
  meant.optional_size = static_cast<uint16_t>(get16(bytes, pe + 20));
  meant.characteristics = static_cast<uint16_t>(get16(bytes, pe + 22));
  size_t optional = pe + 24;
  size_t table = optional + meant.optional_size;
  if (meant.optional_size < 32 || table + 40 * size_t{count} > bytes.size())
    return false;
  meant.entry_rva = get32(bytes, optional + 16);
  meant.image_base = get32(bytes, optional + 28);
  meant.read_sections.clear();
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = table + 40 * i;
    std::string name(reinterpret_cast<const char *>(&bytes[at]), 8);
    name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
    meant.read_sections.push_back({name, get32(bytes, at + 12), get32(bytes, at + 8),
                                   get32(bytes, at + 16), get32(bytes, at + 20),
                                   get32(bytes, at + 36)});
  }
  return true;
}

} // namespace

Bytes graft(const Bytes &existing, uint32_t offset, const std::string &signature, Layout layout,
            const std::vector<Subsection> &items, Image &meant) {
  if (!read_headers(existing, meant) || size_t{offset} + 8 > existing.size())
    return {};
  uint32_t end = align(static_cast<uint32_t>(existing.size()), 4);
  Bytes data = nb_data(signature, layout, items, end - offset - 8);
  Bytes out = existing;
  std::copy(data.begin(), data.begin() + 8, out.begin() + offset);
  out.resize(end, 0);
  out.insert(out.end(), data.begin() + 8, data.end());
  note_nb(meant, offset, signature, layout, items);
  return out;
}

Bytes graft_codeview(const Bytes &existing, uint32_t entry_offset, const std::string &signature,
                     const std::vector<Subsection> &items, Image &meant) {
  if (!read_headers(existing, meant) || size_t{entry_offset} + 28 > existing.size())
    return {};
  uint32_t end = align(static_cast<uint32_t>(existing.size()), 4);
  Bytes data = nb_data(signature, Layout::codeview, items);
  Bytes out = existing;
  out.resize(end, 0);
  out.insert(out.end(), data.begin(), data.end());
  set32(out, entry_offset + 12, 2);
  set32(out, entry_offset + 16, static_cast<uint32_t>(data.size()));
  set32(out, entry_offset + 20, 0);
  set32(out, entry_offset + 24, end);
  note_nb(meant, end, signature, Layout::codeview, items);
  return out;
}

Bytes graft_section(const Bytes &existing, const std::string &section, const std::string &signature,
                    Layout layout, const std::vector<Subsection> &items, Image &meant) {
  if (!read_headers(existing, meant))
    return {};
  const size_t optional = get32(existing, 0x3C) + 24;
  // A PE32 optional header with a debug entry among its data directories.
  if (meant.optional_size < 96 + 8 * 7 || get16(existing, optional) != 0x10B ||
      get32(existing, optional + 92) < 7)
    return {};
  for (const Image::Read_Section &s : meant.read_sections) {
    if (s.name != section)
      continue;
    if (s.raw_size < 8 || s.virtual_size < 8)
      return {};
    Bytes out = graft(existing, s.raw_pointer, signature, layout, items, meant);
    if (out.empty())
      return {};
    set32(out, optional + 96 + 8 * 6, s.rva);
    set32(out, optional + 96 + 8 * 6 + 4, 8);
    meant.debug_rva = s.rva;
    meant.debug_size = 8;
    return out;
  }
  return {};
}

bool write_file(const std::string &path, const Bytes &bytes) {
  return orx::write_file(path, bytes.data(), bytes.size()) == 0;
}

} // namespace pefix
