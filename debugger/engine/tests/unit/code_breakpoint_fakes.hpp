// Function entries of scripted parts and modules, and breakpoint requests as
// the front end sends them, for the code breakpoint tests.
#pragma once

#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/parts/function_entry.hpp"
#include "model/parts/part_places.hpp"
#include "model_fakes.hpp"
#include "monitor_fakes.hpp"

#include <memory>
#include <string>
#include <vector>

// A request as the front end sends it.
class Wire_Request : public Engine_Breakpoint_Request {
public:
  // The answers are read from the public request fields at each call, so a test can build the
  // request first and fill in text_2, text_4 or thread_id afterwards.
  const IString &module_name() override { return text_2; }
  const IString &source_file_name() override { return text_4; }
  uint32_t thread_word() override { return thread_id; }
  bool engine_made() override { return false; }
  EPDC_Entry *entry() override { return nullptr; }
};

// A function at START whose debug start is 3 bytes further, on lines 10
// and 11 of file 1.
class Placed_Function : public Entry_Function {
public:
  Placed_Function(std::string name, uint32_t start) : name_(std::move(name)), start_(start) {}
  const IString &name() override { return name_; }
  uint32_t size() override { return 16; }
  // For a START of 0x402000 the entry address is 0x402000 and the debug start 0x402003. The tests
  // tell by these 3 bytes which of the two was planted.
  bool debuggee_address(bool debug_start, uint32_t &address) override {
    address = start_ + (debug_start ? 3 : 0);
    return true;
  }
  // The two lines differ so that a recorded line shows which place was asked for: 10 is the entry,
  // 11 the debug start.
  bool source_place(bool debug_start, uint32_t &file, uint32_t &line) override {
    file = 1;
    line = debug_start ? 11 : 10;
    return true;
  }

private:
  IString name_;
  uint32_t start_;
};

// A part whose name search takes every entry whose name starts with the
// name asked for.
class Entry_Part : public Contents_Part, public Part_Places {
public:
  Entry_Part(uint32_t identifier, EPDC_Module *module, std::string name,
             std::vector<std::string> files = {})
      : Contents_Part(identifier, module, std::move(files)) {
    name_ = name;
  }
  // The entry gets this object twice, as its part and as the source of its places. functions_ owns
  // the entry, and own, which the name search walks, holds the plain pointer. That pointer stays
  // valid as functions_ grows, since only the unique_ptr moves.
  Function_Entry *add_function(uint32_t number, std::string name, uint32_t start) {
    functions_.push_back(std::make_unique<Function_Entry>(
        number, std::make_unique<Placed_Function>(std::move(name), start), this, *this));
    own.push_back(functions_.back().get());
    return functions_.back().get();
  }
  // Matches are appended in the order the functions were added, and out is not cleared first.
  // "calc" finds calc1, calc2 and calc3, "calc1" finds one, and an empty name finds them all.
  void find_entries(std::vector<EPDC_Entry *> &out, const IString &wanted, uint32_t) override {
    for (EPDC_Entry *entry : own)
      if (entry->name().str().rfind(wanted.str(), 0) == 0)
        out.push_back(entry);
  }
  bool has_entry(const IString &wanted, uint32_t flag) override {
    std::vector<EPDC_Entry *> out;
    find_entries(out, wanted, flag);
    return !out.empty();
  }
  void load() override {}
  uint32_t part_identifier() override { return identifier(); }
  // Must agree with the identifier Entry_Module hands to Fake_Module; the location record test
  // expects 9 as the module word.
  uint32_t module_identifier() override { return 9; }
  bool has_debug_info() override { return true; }
  bool first_code_address(uint32_t, uint32_t, uint32_t &) override { return false; }
  bool listing_address(uint32_t, uint32_t &) override { return false; }
  uint32_t exact_listing_line(uint32_t address) override { return address & 0xFF; }
  bool source_line_at(uint32_t, uint32_t &, uint32_t &) override { return false; }
  bool view_line_of(uint32_t, uint32_t, uint32_t &) override { return false; }
  bool view_address(uint32_t, uint32_t, uint32_t &) override { return false; }

private:
  std::vector<std::unique_ptr<Function_Entry>> functions_;
};

// Every module made here has identifier 9, whatever its name, so a test that needs to tell modules
// apart must go by name.
class Entry_Module : public Fake_Module {
public:
  explicit Entry_Module(std::string name) : Fake_Module(9, nullptr) { name_ = name; }
  Entry_Part *add(uint32_t identifier, std::string name, std::vector<std::string> files = {}) {
    owned.push_back(
        std::make_unique<Entry_Part>(identifier, this, std::move(name), std::move(files)));
    list.push_back(owned.back().get());
    return owned.back().get();
  }
  // Both lists are the same vector, so a part added later shows up in either at once.
  std::vector<EPDC_Part *> &parts() override { return list; }
  std::vector<EPDC_Part *> &all_parts() override { return list; }

private:
  std::vector<std::unique_ptr<Entry_Part>> owned;
  std::vector<EPDC_Part *> list;
};
