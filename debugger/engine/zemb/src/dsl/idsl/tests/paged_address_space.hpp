// An address space over paged test memory: pages are readable or not, a
// read stops at the first byte of a page that is not, and every byte has a
// value until a write changes it.
#pragma once

#include "cul/cul_buffer.hpp"
#include "cul/unsigned_bits.hpp"
#include "idsl/address_space.hpp"

#include <map>
#include <set>
#include <utility>
#include <vector>

class Paged_Address_Space : public Address_Space {
public:
  static constexpr uint32_t page = 4096;

  Paged_Address_Space() : Address_Space(nullptr, IString("paged"), CUL_Buffer(1, 0xCC), nullptr) {}

  Watchpoint_Manager *watchpoint_manager() override { return nullptr; }
  Unsigned_Bits &os_page_size(Unsigned_Bits &out) override { return out = Unsigned_Bits(page); }
  uint32_t read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) override {
    reads.emplace_back(address.low_word(), length);
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < length && readable(address.low_word() + i); ++i)
      bytes.push_back(byte_at(address.low_word() + i));
    buffer = CUL_Buffer(bytes.data(), uint32_t(bytes.size()));
    return uint32_t(bytes.size());
  }
  uint32_t write_raw(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                     uint32_t length) override {
    for (uint32_t i = 0; i < length; ++i)
      if (!readable(address.low_word() + i))
        return 0;
    for (uint32_t i = 0; i < length; ++i)
      memory[address.low_word() + i] = buffer.bytes()[i];
    return length;
  }

  bool readable(uint32_t address) const { return readable_pages.count(address / page) != 0; }
  uint8_t byte_at(uint32_t address) const {
    auto it = memory.find(address);
    return it != memory.end() ? it->second : uint8_t(address * 7 + 3);
  }
  void make_readable(uint32_t first_page, uint32_t count = 1) {
    for (uint32_t i = 0; i < count; ++i)
      readable_pages.insert(first_page + i);
  }

  std::set<uint32_t> readable_pages;
  std::map<uint32_t, uint8_t> memory;
  std::vector<std::pair<uint32_t, uint32_t>> reads;
};
