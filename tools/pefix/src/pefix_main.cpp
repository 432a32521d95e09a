// pefix DESCRIPTION OUTPUT: builds an image from a line-per-item description
// and writes it with OUTPUT.json, the manifest of what it means.
// pefix graft IMAGE OFFSET DESCRIPTION OUTPUT: writes the description's one
// nb block into a copy of IMAGE, its first eight bytes at the file OFFSET and
// the rest appended (the nb line's place word is not used).
//
//   section NAME CHARACTERISTICS SIZE        a section of SIZE zero bytes
//   characteristics VALUE | entry RVA | base VALUE
//   exports SECTION NAME=RVA...              an export directory in a section
//   debug SECTION TYPE=POINTER...            debug directory entries
//   nb SECTION|overlay SIGNATURE LAYOUT      NB data (LAYOUT codeview, hll, old)
//   module INDEX NAME SECTION:OFFSET:SIZE... a module record of the last nb
//   sub TYPE INDEX SIZE                      a subsection of SIZE bytes
//   raw OFFSET HEX                           bytes laid over the built file
// HLL units of the last nb block (their subsections follow the directory's
// other entries, publics, symbols and lines per unit in index order):
//   version LEVEL                            the level of later module lines (4)
//   files INDEX NAME...                      the unit's file-name table
//   proc INDEX OFFSET LENGTH NAME            a procedure record (code 0x01)
//   public INDEX OFFSET SEGMENT NAME         a public
//   lines INDEX ADDRESS LINE:FILE:OFFSET...  a kind-5 line table at a flat address
// CodeView units of the last nb block (a sstSrcModule per unit, one sstGlobalPub):
//   cvfile INDEX NAME                        a source file of the unit
//   cvblock INDEX SEGMENT START END OFFSET:LINE...  a line block of its last file
//   cvpublic OFFSET SEGMENT NAME             a public of the "NB09" layout
// pefix graft-section IMAGE SECTION DESCRIPTION OUTPUT: as graft, at the start
// of the named section's raw data, and points the debug directory there.
// pefix graft-cv IMAGE ENTRY DESCRIPTION OUTPUT: appends the description's one
// CodeView nb block to a copy of IMAGE and points the debug directory entry at
// the file offset ENTRY at it.
// Numbers are decimal or 0x-prefixed hexadecimal.
#include "pefix.hpp"
#include "pefix_codeview.hpp"
#include "pefix_hll.hpp"

#include "outfile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <new>
#include <sstream>
#include <stdexcept>

namespace {

uint32_t number(const std::string &text) {
  size_t used = 0;
  unsigned long value = std::stoul(text, &used, 0);
  if (used != text.size() || value > 0xFFFFFFFFul || text[0] == '-')
    throw std::invalid_argument(text);
  return static_cast<uint32_t>(value);
}

// A line the builder cannot take, with the reason; caught where the line is read.
struct Bad_Line : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The value of a 16-bit field.
uint16_t number16(const std::string &text) {
  const uint32_t value = number(text);
  if (value > 0xFFFF)
    throw Bad_Line(text + " does not fit in 16 bits");
  return static_cast<uint16_t>(value);
}

// ITEM added to a list that a 16-bit field counts.
template <typename T> void add16(std::vector<T> &list, T item) {
  if (list.size() == 0xFFFF)
    throw Bad_Line("more than 65535 items");
  list.push_back(std::move(item));
}

// An image stays a test fixture: at most the sections a loader takes and this many bytes of
// sizes and offsets in all.
constexpr size_t max_sections = 96;
constexpr uint64_t max_image_bytes = 32u << 20;

// The index of an existing section.
size_t section_index(const std::string &text, const pefix::Image &image) {
  uint32_t index = 0;
  try {
    index = number(text);
  } catch (const std::exception &) {
    throw Bad_Line("no section " + text);
  }
  if (index >= image.sections.size())
    throw Bad_Line("no section " + text);
  return index;
}

struct Hll_Unit {
  uint16_t level = 4;
  pefix::Bytes publics, symbols, lines;
};

struct Pending_Nb {
  std::string where;
  std::string signature;
  pefix::Layout layout = pefix::Layout::hll;
  std::vector<pefix::Subsection> items;
  uint16_t level = 4;
  std::map<uint16_t, Hll_Unit> units;
  std::map<uint16_t, std::vector<pefix::cv::Source>> cv_files;
  pefix::cv::Records cv_publics{false};

  // The directory's entries with the HLL units' subsections behind them.
  std::vector<pefix::Subsection> all_items() const {
    std::vector<pefix::Subsection> out = items;
    for (const auto &[index, unit] : units) {
      if (!unit.publics.empty())
        out.push_back({0x102, index, unit.publics});
      if (!unit.symbols.empty())
        out.push_back({0x104, index, unit.symbols});
      if (!unit.lines.empty())
        out.push_back({0x109, index, unit.lines});
    }
    for (const auto &[index, files] : cv_files)
      out.push_back({0x127, index, pefix::cv::src_module(files)});
    if (cv_publics.size() != 0)
      out.push_back({0x12A, 0xFFFF, pefix::cv::global_table(cv_publics)});
    return out;
  }
};

void append(pefix::Bytes &out, const pefix::Bytes &more) {
  out.insert(out.end(), more.begin(), more.end());
}

void place(pefix::Image &image, const Pending_Nb &nb) {
  std::vector<pefix::Subsection> items = nb.all_items();
  pefix::Bytes data = pefix::nb_data(nb.signature, nb.layout, items);
  uint32_t offset;
  if (nb.where == "overlay") {
    offset = image.overlay_offset() + static_cast<uint32_t>(image.overlay.size());
    image.overlay.insert(image.overlay.end(), data.begin(), data.end());
  } else {
    size_t section = section_index(nb.where, image);
    pefix::add_debug_content(image, section, data);
    offset = image.raw_offset_of(section) + image.debug_rva - pefix::Image::rva_of(section);
  }
  pefix::note_nb(image, offset, nb.signature, nb.layout, items);
}

struct Description {
  pefix::Image image;
  std::vector<Pending_Nb> blocks;
  std::vector<std::pair<uint32_t, pefix::Bytes>> raw;
};

// False with a message when a line cannot be understood.
bool read_description(std::istream &in, Description &description) {
  pefix::Image &image = description.image;
  std::vector<Pending_Nb> &blocks = description.blocks;
  std::vector<std::pair<uint32_t, pefix::Bytes>> &raw = description.raw;
  std::string line;
  uint64_t bytes = 0; // sizes and offsets so far
  auto size = [&bytes](const std::string &text) {
    uint32_t value = number(text);
    bytes += value;
    if (bytes > max_image_bytes)
      throw Bad_Line("the image would pass " + std::to_string(max_image_bytes >> 20) + " MB");
    return value;
  };
  try {
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string verb;
      if (!(words >> verb) || verb[0] == '#')
        continue;
      if (verb == "section") {
        std::string name, flags, bytes_text;
        words >> name >> flags >> bytes_text;
        if (image.sections.size() == max_sections)
          throw Bad_Line("more than " + std::to_string(max_sections) + " sections");
        image.sections.push_back({name, number(flags), 0, pefix::Bytes(size(bytes_text), 0)});
      } else if (verb == "characteristics") {
        std::string value;
        words >> value;
        image.characteristics = number16(value);
      } else if (verb == "entry" || verb == "base") {
        std::string value;
        words >> value;
        (verb == "entry" ? image.entry_rva : image.image_base) = number(value);
      } else if (verb == "exports") {
        std::string section, item;
        words >> section;
        pefix::Exports exports;
        while (words >> item) {
          size_t equals = item.find('=');
          add16(exports.names, item.substr(0, equals));
          exports.function_rvas.push_back(number(item.substr(equals + 1)));
        }
        pefix::add_exports(image, section_index(section, image), exports);
      } else if (verb == "debug") {
        std::string section, item;
        words >> section;
        std::vector<pefix::Debug_Entry> entries;
        while (words >> item) {
          size_t equals = item.find('=');
          entries.push_back({number(item.substr(0, equals)), number(item.substr(equals + 1))});
        }
        pefix::add_debug_directory(image, section_index(section, image), entries);
      } else if (verb == "nb") {
        Pending_Nb nb;
        std::string layout;
        words >> nb.where >> nb.signature >> layout;
        nb.layout = layout == "codeview" ? pefix::Layout::codeview
                    : layout == "old"    ? pefix::Layout::old
                                         : pefix::Layout::hll;
        blocks.push_back(nb);
      } else if (verb == "module" && !blocks.empty()) {
        std::string index, name, item;
        words >> index >> name;
        std::vector<pefix::Segment> segments;
        while (words >> item) {
          size_t a = item.find(':'), b = item.rfind(':');
          add16(segments,
                pefix::Segment{number16(item.substr(0, a)), number(item.substr(a + 1, b - a - 1)),
                               number(item.substr(b + 1))});
        }
        Pending_Nb &nb = blocks.back();
        uint16_t unit_index = number16(index);
        nb.units[unit_index].level = nb.level;
        pefix::Module_Record record =
            nb.layout == pefix::Layout::codeview ? pefix::codeview_module(0, segments, name)
            : nb.layout == pefix::Layout::old
                ? pefix::old_module(segments, name)
                : pefix::hll_module(0, static_cast<uint8_t>(nb.level >> 8),
                                    static_cast<uint8_t>(nb.level), segments, name, nb.level >= 6);
        nb.items.push_back(
            {static_cast<uint16_t>(nb.layout == pefix::Layout::codeview ? 0x120 : 0x101),
             number16(index), record});
      } else if (verb == "version" && !blocks.empty()) {
        std::string level;
        words >> level;
        blocks.back().level = number16(level);
      } else if ((verb == "files" || verb == "proc" || verb == "public" || verb == "lines") &&
                 !blocks.empty()) {
        std::string index;
        words >> index;
        Hll_Unit &unit = blocks.back().units[number16(index)];
        uint16_t level = unit.level;
        if (verb == "files") {
          std::vector<std::string> names;
          for (std::string name; words >> name;)
            names.push_back(name);
          append(unit.lines, pefix::hll::file_name_table(level, names));
        } else if (verb == "proc") {
          std::string offset, length, name;
          words >> offset >> length >> name;
          append(unit.symbols,
                 pefix::hll::procedure(level, 0x01, number(offset), number(length), name));
        } else if (verb == "public") {
          std::string offset, segment, name;
          words >> offset >> segment >> name;
          append(unit.publics,
                 pefix::hll::public_record(level, number(offset), number16(segment), name));
        } else {
          std::string address, item;
          words >> address;
          std::vector<pefix::hll::Line> lines;
          while (words >> item) {
            size_t a = item.find(':'), b = item.rfind(':');
            add16(lines, pefix::hll::Line{number(item.substr(0, a)),
                                          number16(item.substr(a + 1, b - a - 1)),
                                          number(item.substr(b + 1))});
          }
          append(unit.lines, pefix::hll::address_line_table(5, number(address), lines));
        }
      } else if (verb == "cvfile" && !blocks.empty()) {
        std::string index, name;
        words >> index >> name;
        add16(blocks.back().cv_files[number16(index)], pefix::cv::Source{name, {}});
      } else if (verb == "cvblock" && !blocks.empty()) {
        std::string index, segment, start, end, item;
        words >> index >> segment >> start >> end;
        auto &files = blocks.back().cv_files[number16(index)];
        if (files.empty()) {
          std::cerr << "pefix: cvblock before cvfile: " << line << "\n";
          return false;
        }
        pefix::cv::Line_Block block{number16(segment), number(start), number(end), {}};
        while (words >> item) {
          size_t colon = item.find(':');
          add16(block.rows,
                std::pair{number(item.substr(0, colon)), number16(item.substr(colon + 1))});
        }
        add16(files.back().blocks, block);
      } else if (verb == "cvpublic" && !blocks.empty()) {
        std::string offset, segment, name;
        words >> offset >> segment >> name;
        blocks.back().cv_publics.add(
            0x0203, pefix::cv::public16(number(offset), number16(segment), 0, name));
      } else if (verb == "sub" && !blocks.empty()) {
        std::string type, index, length;
        words >> type >> index >> length;
        blocks.back().items.push_back(
            {number16(type), number16(index), pefix::Bytes(size(length), 0)});
      } else if (verb == "raw") {
        std::string offset, hex;
        words >> offset >> hex;
        pefix::Bytes patch;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
          patch.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        // Beyond the built image the patch makes the file longer.
        uint32_t at = number(offset);
        if (uint64_t{at} + patch.size() > max_image_bytes)
          throw Bad_Line("raw bytes past " + std::to_string(max_image_bytes >> 20) + " MB");
        raw.push_back({at, patch});
      } else {
        std::cerr << "pefix: unknown line: " << line << "\n";
        return false;
      }
    }
  } catch (const Bad_Line &bad) {
    std::cerr << "pefix: " << bad.what() << " in: " << line << "\n";
    return false;
  } catch (const std::exception &) {
    std::cerr << "pefix: bad number in: " << line << "\n";
    return false;
  }
  return true;
}

// The image and its manifest, or neither: both are written whole before either replaces what
// its name held, so that a failure leaves the old pair.
bool write_outputs(const std::string &output, const pefix::Bytes &bytes,
                   const pefix::Image &image) {
  const std::string manifest = pefix::manifest(image);
  orx::OutputFile file, json;
  bool ok = file.open(output) == 0 && json.open(output + ".json") == 0 &&
            file.write(bytes.data(), bytes.size()) == 0 &&
            json.write(manifest.data(), manifest.size()) == 0;
  if (ok && file.commit() != 0) {
    ok = false;
  } else if (ok && json.commit() != 0) {
    std::remove(output.c_str()); // an image without the manifest that says what it means
    ok = false;
  }
  if (ok)
    return true;
  std::cerr << "pefix: cannot write " << output << "\n";
  return false;
}

bool read_file(const std::string &path, pefix::Bytes &bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

enum class Graft { at_offset, codeview, section };

int graft(char **argv, Graft kind) {
  pefix::Bytes existing;
  if (!read_file(argv[2], existing)) {
    std::cerr << "pefix: cannot read " << argv[2] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  uint32_t offset = 0;
  if (kind != Graft::section) {
    try {
      offset = number(argv[3]);
    } catch (const std::exception &) {
      std::cerr << "pefix: bad offset " << argv[3] << "\n";
      return 1;
    }
  }
  std::ifstream in(argv[4]);
  Description description;
  if (!in) {
    std::cerr << "pefix: cannot read " << argv[4] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  if (!read_description(in, description))
    return 1;
  if (description.blocks.size() != 1) {
    std::cerr << "pefix: graft takes one nb block\n";
    return 1;
  }
  const Pending_Nb &nb = description.blocks[0];
  pefix::Image meant;
  pefix::Bytes bytes;
  if (kind == Graft::codeview)
    bytes = pefix::graft_codeview(existing, offset, nb.signature, nb.all_items(), meant);
  else if (kind == Graft::section)
    bytes = pefix::graft_section(existing, argv[3], nb.signature, nb.layout, nb.all_items(), meant);
  else
    bytes = pefix::graft(existing, offset, nb.signature, nb.layout, nb.all_items(), meant);
  if (bytes.empty()) {
    std::cerr << "pefix: " << argv[2] << " has no readable headers or no "
              << (kind == Graft::section ? "section " : "offset ") << argv[3] << "\n";
    return 1;
  }
  return write_outputs(argv[5], bytes, meant) ? 0 : 1;
}

} // namespace

int run(int argc, char **argv) {
  if (argc == 6 && std::string(argv[1]) == "graft")
    return graft(argv, Graft::at_offset);
  if (argc == 6 && std::string(argv[1]) == "graft-cv")
    return graft(argv, Graft::codeview);
  if (argc == 6 && std::string(argv[1]) == "graft-section")
    return graft(argv, Graft::section);
  const bool help = argc == 2 && std::string(argv[1]) == "--help";
  // pefix has no option but --help: a file of a name that starts with "-" is given as ./-name.
  bool refused = false;
  for (int i = 1; i < argc && !help && !refused; ++i)
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::cerr << "pefix: unknown option " << argv[i] << "\n";
      refused = true;
    }
  if (argc != 3 || refused) {
    (help ? std::cout : std::cerr)
        << "usage: pefix DESCRIPTION OUTPUT\n       pefix graft IMAGE OFFSET DESCRIPTION "
           "OUTPUT\n       pefix graft-section IMAGE SECTION DESCRIPTION OUTPUT\n"
           "       pefix graft-cv IMAGE ENTRY DESCRIPTION OUTPUT\n";
    return help ? 0 : 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "pefix: cannot read " << argv[1] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  Description description;
  if (!read_description(in, description))
    return 1;
  pefix::Image &image = description.image;
  try {
    for (const Pending_Nb &nb : description.blocks)
      place(image, nb);
  } catch (const Bad_Line &bad) {
    std::cerr << "pefix: " << bad.what() << " for an nb block\n";
    return 1;
  }
  pefix::Bytes bytes = pefix::build(image);
  for (auto &[offset, data] : description.raw) {
    if (bytes.size() < offset + data.size())
      bytes.resize(offset + data.size());
    std::copy(data.begin(), data.end(), bytes.begin() + offset);
  }
  return write_outputs(argv[2], bytes, image) ? 0 : 1;
}

int main(int argc, char **argv) {
  orx::remove_pending_outputs_on_signals();
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc &) {
    std::cerr << "pefix: not enough memory to build the image\n";
    return 1;
  } catch (const std::exception &e) {
    std::cerr << "pefix: cannot build the image: " << e.what() << "\n";
    return 1;
  }
}
