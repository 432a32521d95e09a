// A debuggee thread over a fixture's memory image, with the two registers
// the evaluator reads ("Eip" and "Esp"), and a read that comes back short
// when asked to.
#pragma once

#include "cul/cul_buffer.hpp"
#include "cul/unsigned_bits.hpp"
#include "eval/tov_evaluator.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/address_location.hpp"
#include "idsl/address_range.hpp"
#include "idsl/address_space.hpp"
#include "idsl/thread_interface.hpp"
#include "tovfix.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace fakes {

class Fake_Memory final : public Address_Space_Interface {
public:
  explicit Fake_Memory(const tovfix::Memory_Image *image) : image_(image) {}

  uint32_t read(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) override {
    ++reads;
    if (image_ == nullptr || buffer.length() < length)
      return 0;
    uint32_t wanted = short_reads ? std::min<uint32_t>(length, 1) : length;
    if (fail_reads)
      return 0;
    return image_->read(address.low_word(), wanted, buffer.bytes());
  }

  uint32_t zero_query() override { return 0; }
  Patch_Trigger *plant_trigger(const Unsigned_Bits &, Trigger_Condition *) override {
    return nullptr;
  }
  CUL_Pointer_List<Module> &modules() override { return modules_; }
  CUL_Pointer_List<Section> &sections() override { return sections_; }
  std::unique_ptr<Address_Location> parse_address(const IString &, uint32_t) override {
    return nullptr;
  }
  std::unique_ptr<Address_Location> make_location(const Unsigned_Bits &) override {
    return nullptr;
  }
  std::unique_ptr<Location_Range> make_range(const Location &, const Unsigned_Bits &) override {
    return nullptr;
  }
  std::unique_ptr<Location_Range> make_range(const Unsigned_Bits &,
                                             const Unsigned_Bits &) override {
    return nullptr;
  }
  std::unique_ptr<Location_Range> readable_range(const Location &) override { return nullptr; }
  bool operator==(const Address_Space_Interface &other) const override { return this == &other; }
  bool operator!=(const Address_Space_Interface &other) const override { return this != &other; }
  Unsigned_Bits &page_size(Unsigned_Bits &out) override { return out = Unsigned_Bits(4096u); }
  Process *process() override { return nullptr; }
  void remove_patch_trigger(Patch_Trigger *) override {}
  std::unique_ptr<Address_Location> make_segmented_location(const Address_Range &) override {
    return nullptr;
  }
  const CUL_Byte_List &watchpoint_kinds() const override { return kinds_; }
  uint32_t write(const CUL_Buffer &, const Unsigned_Bits &, uint32_t, uint8_t) override {
    return 0;
  }

  const tovfix::Memory_Image *image_;
  bool short_reads = false;
  bool fail_reads = false;
  int reads = 0;

private:
  CUL_Pointer_List<Module> modules_;
  CUL_Pointer_List<Section> sections_;
  CUL_Byte_List kinds_;
};

// Two registers by name; any other name is none.
class Fake_Machine final : public HSL_Machine {
public:
  Fake_Machine() : HSL_Machine(nullptr) {}
  const HSL_Register *register_named(std::string_view name) const override {
    if (name == "Eip")
      return eip();
    if (name == "Esp")
      return esp();
    return nullptr;
  }
  static const HSL_Register *eip() { return reinterpret_cast<const HSL_Register *>(&cells[0]); }
  static const HSL_Register *esp() { return reinterpret_cast<const HSL_Register *>(&cells[1]); }

private:
  static inline const char cells[2] = {};
};

class Fake_Thread final : public Thread_Interface {
public:
  explicit Fake_Thread(const tovfix::Memory_Image *image) : memory(image) { record.thread = this; }
  Address_Space_Interface *memory_reader() override { return &memory; }
  HSL_Machine *machine() override { return &machine_; }
  uint16_t read_register_value(const HSL_Register *reg, Unsigned_Bits &value, uint8_t &) override {
    if (reg == Fake_Machine::eip())
      value = Unsigned_Bits(eip);
    else if (reg == Fake_Machine::esp())
      value = Unsigned_Bits(esp);
    else
      return 1;
    return 0;
  }

  Fake_Memory memory;
  uint32_t eip = 0;
  uint32_t esp = 0;
  Tov_Thread_Record record;

private:
  Fake_Machine machine_;
};

} // namespace fakes
