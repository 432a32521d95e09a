// A part's places for tests: part 7 of module 3 with scripted code, listing
// and source lines, and a mixed view for file 1 only.
#pragma once

#include "model/parts/part_places.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <utility>

using Record_Words = std::array<uint32_t, 7>;

inline Record_Words record_words(const Location_Record &r) {
  return {r.owner, r.part, r.module_word, r.file, r.source_line, r.disassembly_line, r.mixed_line};
}

class Scripted_Places : public Part_Places {
public:
  void load() override { ++loads; }
  uint32_t part_identifier() override { return identifier; }
  uint32_t module_identifier() override { return 3; }
  bool has_debug_info() override { return debug; }
  bool first_code_address(uint32_t file, uint32_t line, uint32_t &address) override {
    return find(code, std::make_pair(file, line), address);
  }
  bool listing_address(uint32_t listing_line, uint32_t &address) override {
    return find(listing, listing_line, address);
  }
  uint32_t exact_listing_line(uint32_t address) override {
    uint32_t line = 0;
    find(exact, address, line);
    return line;
  }
  bool source_line_at(uint32_t address, uint32_t &file, uint32_t &line) override {
    std::pair<uint32_t, uint32_t> at;
    if (!find(source, address, at))
      return false;
    file = at.first;
    line = at.second;
    return true;
  }
  bool view_line_of(uint32_t view, uint32_t address, uint32_t &line) override {
    if (view != 1)
      return false;
    line = 0;
    find(view_lines, address, line);
    return true;
  }
  bool view_address(uint32_t view, uint32_t view_line, uint32_t &address) override {
    return view == 1 && find(view_addresses, view_line, address);
  }

  int loads = 0;
  uint32_t identifier = 7;
  bool debug = true;
  // (file, line) -> first code address.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> code;
  // Listing line -> address, and instruction address -> listing line.
  std::map<uint32_t, uint32_t> listing;
  std::map<uint32_t, uint32_t> exact;
  // Address -> (file number, line).
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> source;
  // Address -> line of view 1, and back.
  std::map<uint32_t, uint32_t> view_lines;
  std::map<uint32_t, uint32_t> view_addresses;

private:
  template <class Map, class Key, class Value>
  static bool find(const Map &map, const Key &key, Value &out) {
    auto at = map.find(key);
    if (at == map.end())
      return false;
    out = at->second;
    return true;
  }
};
