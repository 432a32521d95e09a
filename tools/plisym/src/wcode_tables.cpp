// Symbol tables into W-code static data.
#include "plisym_wcode.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

namespace plisym {

namespace {

std::string hex(const Bytes &bytes, size_t from, size_t to) {
  std::string out = "x\"";
  char digits[3];
  for (size_t k = from; k < to; ++k) {
    std::snprintf(digits, sizeof digits, "%02x", bytes[k]);
    out += digits;
  }
  return out + "\"";
}

struct Place {
  size_t item;
  uint32_t offset;
};

// A static item: a segment, or a STATIC variable's part of the static storage.
struct Item {
  const Segment *segment;
  uint32_t from, size;
  std::string name;
  bool storage; // a variable's: values only, no addresses
};

} // namespace

WcodeTables wcodeTables(Program &program, const std::string &prefix) {
  program.frames_below_base = true;
  RuntimeImage image;
  image.sfi_offset = 0;
  image.classes = programClasses();
  const std::vector<Segment> all = program.layout(image);
  // The frames are the procedures' own; everything else is static. Each
  // level-1 STATIC variable is an item of its own under its name, its room
  // in the static storage up to the next one's.
  const uint32_t outer_end =
      program.outer_frames + 0x1000 * static_cast<uint32_t>(program.blocks());
  std::vector<Item> items;
  for (const Segment &s : all) {
    if (s.address == image.frame_base ||
        (s.address >= program.outer_frames && s.address < outer_end))
      continue;
    if (s.address != program.statics) {
      const size_t tables = static_cast<size_t>(
          std::count_if(items.begin(), items.end(), [](const Item &i) { return !i.storage; }));
      items.push_back({&s, 0, static_cast<uint32_t>(s.bytes.size()),
                       prefix + "_" + std::to_string(tables + 1), false});
      continue;
    }
    std::vector<std::pair<uint32_t, std::string>> starts;
    for (const Symbol &symbol : program.symbols())
      if (symbol.is_static && symbol.qualified.find('.') == std::string::npos)
        starts.emplace_back(symbol.data - s.address, symbol.qualified);
    std::sort(starts.begin(), starts.end());
    for (size_t k = 0; k < starts.size(); ++k) {
      const uint32_t end =
          k + 1 < starts.size() ? starts[k + 1].first : static_cast<uint32_t>(s.bytes.size());
      items.push_back({&s, starts[k].first, end - starts[k].first, starts[k].second, true});
    }
  }
  auto find = [&](uint32_t address) -> std::optional<Place> {
    for (size_t k = 0; k < items.size(); ++k) {
      const uint32_t start = items[k].segment->address + items[k].from;
      if (address >= start && address - start < items[k].size)
        return Place{k, address - start};
    }
    return std::nullopt;
  };

  WcodeTables out;
  for (const Item &item : items) {
    const Bytes bytes(item.segment->bytes.begin() + item.from,
                      item.segment->bytes.begin() + item.from + item.size);
    out.declarations.push_back("declare sym=$" + item.name +
                               " class=4 dtype=13 size=" + std::to_string(bytes.size()) +
                               " align=4 name=\"" + item.name + "\"");
    // Runs of plain bytes between the words that address a segment. The
    // tables' own addresses lie far from any value the tables hold.
    size_t run = 0;
    auto flush = [&](size_t to) {
      if (to > run)
        out.initials.push_back("initial sym=$" + item.name + " length=" + std::to_string(to - run) +
                               " offset=" + std::to_string(run) +
                               " dtype=13 tail=" + hex(bytes, run, to));
    };
    for (size_t at = 0; !item.storage && at + 4 <= bytes.size(); at += 4) {
      const std::optional<Place> target = find(readWord(bytes, at));
      if (!target)
        continue;
      flush(at);
      out.initials.push_back("initial sym=$" + item.name +
                             " length=4 offset=" + std::to_string(at) + " dtype=17 tail=[" +
                             std::to_string(target->offset) + ",$" + items[target->item].name +
                             "]");
      run = at + 4;
    }
    flush(bytes.size());
  }
  for (int b = 0; b < program.blocks(); ++b) {
    const std::optional<Place> record = find(program.blockRecord(b));
    if (!record)
      throw std::logic_error("a block without its record");
    out.blocks.push_back({program.frameSize(b), items[record->item].name, record->offset});
  }
  for (const Symbol &symbol : program.symbols()) {
    const std::optional<Place> place =
        symbol.automatic || symbol.data == 0 ? std::nullopt : find(symbol.data);
    out.static_places.emplace_back(place ? items[place->item].name : "", place ? place->offset : 0);
  }
  return out;
}

} // namespace plisym
