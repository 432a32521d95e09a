// Symbol tables into W-code static data.
#include "plisym_wcode.hpp"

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
  size_t segment;
  uint32_t offset;
};

} // namespace

WcodeTables wcodeTables(Program &program, const std::string &prefix) {
  program.frames_below_base = true;
  RuntimeImage image;
  image.sfi_offset = 0;
  const std::vector<Segment> all = program.layout(image);
  // The frames are the procedures' own; everything else is static.
  const uint32_t outer_end =
      program.outer_frames + 0x1000 * static_cast<uint32_t>(program.blocks());
  std::vector<const Segment *> statics;
  for (const Segment &s : all)
    if (s.address != image.frame_base &&
        (s.address < program.outer_frames || s.address >= outer_end))
      statics.push_back(&s);
  auto find = [&](uint32_t address) -> std::optional<Place> {
    for (size_t k = 0; k < statics.size(); ++k)
      if (address >= statics[k]->address &&
          address - statics[k]->address < statics[k]->bytes.size())
        return Place{k, address - statics[k]->address};
    return std::nullopt;
  };
  auto name = [&](size_t k) { return prefix + "_" + std::to_string(k + 1); };

  WcodeTables out;
  for (size_t k = 0; k < statics.size(); ++k) {
    const Bytes &bytes = statics[k]->bytes;
    out.declarations.push_back("declare sym=$" + name(k) + " class=4 dtype=13 size=" +
                               std::to_string(bytes.size()) + " align=4 name=\"" + name(k) + "\"");
    // Runs of plain bytes between the words that address a segment. The
    // tables' own addresses lie far from any value the tables hold.
    size_t run = 0;
    auto flush = [&](size_t to) {
      if (to > run)
        out.initials.push_back("initial sym=$" + name(k) + " length=" + std::to_string(to - run) +
                               " offset=" + std::to_string(run) +
                               " dtype=13 tail=" + hex(bytes, run, to));
    };
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      const std::optional<Place> target = find(readWord(bytes, at));
      if (!target)
        continue;
      flush(at);
      out.initials.push_back("initial sym=$" + name(k) + " length=4 offset=" + std::to_string(at) +
                             " dtype=17 tail=[" + std::to_string(target->offset) + ",$" +
                             name(target->segment) + "]");
      run = at + 4;
    }
    flush(bytes.size());
  }
  for (int b = 0; b < program.blocks(); ++b) {
    const std::optional<Place> record = find(program.blockRecord(b));
    if (!record)
      throw std::logic_error("a block without its record");
    out.blocks.push_back({program.frameSize(b), name(record->segment), record->offset});
  }
  for (const Symbol &symbol : program.symbols()) {
    const std::optional<Place> place =
        symbol.automatic || symbol.data == 0 ? std::nullopt : find(symbol.data);
    out.static_places.emplace_back(place ? name(place->segment) : "", place ? place->offset : 0);
  }
  return out;
}

} // namespace plisym
