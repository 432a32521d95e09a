// pefix DESCRIPTION OUTPUT: builds an image from a line-per-item description
// and writes it with OUTPUT.json, the manifest of what it means.
//
//   section NAME CHARACTERISTICS SIZE        a section of SIZE zero bytes
//   characteristics VALUE | entry RVA | base VALUE
//   exports SECTION NAME=RVA...              an export directory in a section
//   debug SECTION TYPE=POINTER...            debug directory entries
//   nb SECTION|overlay SIGNATURE LAYOUT      NB data (LAYOUT codeview, hll, old)
//   module INDEX NAME SECTION:OFFSET:SIZE... a module record of the last nb
//   sub TYPE INDEX SIZE                      a subsection of SIZE bytes
//   raw OFFSET HEX                           bytes laid over the built file
// Numbers are decimal or 0x-prefixed hexadecimal.
#include "pefix.hpp"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

uint32_t number(const std::string &text) {
  return static_cast<uint32_t>(std::stoul(text, nullptr, 0));
}

struct Pending_Nb {
  std::string where;
  std::string signature;
  pefix::Layout layout = pefix::Layout::hll;
  std::vector<pefix::Subsection> items;
};

void place(pefix::Image &image, const Pending_Nb &nb) {
  pefix::Bytes data = pefix::nb_data(nb.signature, nb.layout, nb.items);
  uint32_t offset;
  if (nb.where == "overlay") {
    offset = image.overlay_offset() + static_cast<uint32_t>(image.overlay.size());
    image.overlay.insert(image.overlay.end(), data.begin(), data.end());
  } else {
    size_t section = number(nb.where);
    pefix::add_debug_content(image, section, data);
    offset = image.raw_offset_of(section) + image.debug_rva - pefix::Image::rva_of(section);
  }
  pefix::note_nb(image, offset, nb.signature, nb.layout, nb.items);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: pefix DESCRIPTION OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "pefix: cannot read " << argv[1] << "\n";
    return 1;
  }
  pefix::Image image;
  std::vector<Pending_Nb> blocks;
  std::vector<std::pair<uint32_t, pefix::Bytes>> raw;
  std::string line;
  try {
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string verb;
      if (!(words >> verb) || verb[0] == '#')
        continue;
      if (verb == "section") {
        std::string name, flags, size;
        words >> name >> flags >> size;
        image.sections.push_back({name, number(flags), 0, pefix::Bytes(number(size), 0)});
      } else if (verb == "characteristics") {
        std::string value;
        words >> value;
        image.characteristics = static_cast<uint16_t>(number(value));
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
          exports.names.push_back(item.substr(0, equals));
          exports.function_rvas.push_back(number(item.substr(equals + 1)));
        }
        pefix::add_exports(image, number(section), exports);
      } else if (verb == "debug") {
        std::string section, item;
        words >> section;
        std::vector<pefix::Debug_Entry> entries;
        while (words >> item) {
          size_t equals = item.find('=');
          entries.push_back({number(item.substr(0, equals)), number(item.substr(equals + 1))});
        }
        pefix::add_debug_directory(image, number(section), entries);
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
          segments.push_back({static_cast<uint16_t>(number(item.substr(0, a))),
                              number(item.substr(a + 1, b - a - 1)), number(item.substr(b + 1))});
        }
        Pending_Nb &nb = blocks.back();
        pefix::Bytes record =
            nb.layout == pefix::Layout::codeview ? pefix::codeview_module(0, segments, name)
            : nb.layout == pefix::Layout::old    ? pefix::old_module(segments, name)
                                              : pefix::hll_module(0, 0, 4, segments, name, false);
        nb.items.push_back(
            {static_cast<uint16_t>(nb.layout == pefix::Layout::codeview ? 0x120 : 0x101),
             static_cast<uint16_t>(number(index)), record});
      } else if (verb == "sub" && !blocks.empty()) {
        std::string type, index, size;
        words >> type >> index >> size;
        blocks.back().items.push_back({static_cast<uint16_t>(number(type)),
                                       static_cast<uint16_t>(number(index)),
                                       pefix::Bytes(number(size), 0)});
      } else if (verb == "raw") {
        std::string offset, hex;
        words >> offset >> hex;
        pefix::Bytes bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
          bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        raw.push_back({number(offset), bytes});
      } else {
        std::cerr << "pefix: unknown line: " << line << "\n";
        return 1;
      }
    }
  } catch (const std::exception &) {
    std::cerr << "pefix: bad number in: " << line << "\n";
    return 1;
  }
  for (const Pending_Nb &nb : blocks)
    place(image, nb);
  pefix::Bytes bytes = pefix::build(image);
  for (auto &[offset, data] : raw) {
    if (bytes.size() < offset + data.size())
      bytes.resize(offset + data.size());
    std::copy(data.begin(), data.end(), bytes.begin() + offset);
  }
  std::string output = argv[2];
  std::string manifest = pefix::manifest(image);
  if (!pefix::write_file(output, bytes) ||
      !pefix::write_file(output + ".json", pefix::Bytes(manifest.begin(), manifest.end()))) {
    std::cerr << "pefix: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}
