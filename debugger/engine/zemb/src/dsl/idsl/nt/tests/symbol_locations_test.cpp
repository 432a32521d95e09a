// Debuggee locations of symbols found by name: the units of every module,
// and the image's own symbols while nothing was found, over images whose
// units and symbols the test gives.
#include "held_debuggee.hpp"
#include "test_images.hpp"

#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/section.hpp"
#include "images/module_image.hpp"
#include "images/pe_image_file.hpp"
#include "readers/debug_module.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class Listed_Unit : public Debug_Module {
public:
  explicit Listed_Unit(Executable_Image *image) : Debug_Module(image, nullptr) {}
  IString &copy_file_name(IString &result) override { return result = IString(); }
  const IString &file_name() override { return name_; }
  IString &copy_module_name(IString &result) override { return result = IString(); }
  const IString &module_name() override { return name_; }
  uint32_t has_debug_data() override { return 1; }
  Debug_Reader *choose_reader() override { return nullptr; }
  CUL_Pointer_List<Entry_Record> &publics() override { return symbols; }
  CUL_Pointer_List<Segment_Range> &segment_ranges() override { return ranges_; }

  CUL_Pointer_List<Entry_Record> symbols;

private:
  IString name_;
  CUL_Pointer_List<Segment_Range> ranges_;
};

// The image of a real file, with the units and own symbols the test lists.
class Listed_Image : public Module_Image {
public:
  explicit Listed_Image(PE_Image_File *file) : Module_Image(file, nullptr), unit_(this) {
    units_.append(&unit_);
  }
  CUL_Pointer_List<Debug_Module> &modules() override { return units_; }
  CUL_Pointer_List<Entry_Record> &exports() override { return own; }

  CUL_Pointer_List<Entry_Record> &unit_symbols() { return unit_.symbols; }
  CUL_Pointer_List<Entry_Record> own;

private:
  Listed_Unit unit_;
  CUL_Pointer_List<Debug_Module> units_;
};

class Listed_File : public PE_Image_File {
public:
  explicit Listed_File(const std::string &path)
      : PE_Image_File(IString(path), nullptr, IString(), nullptr, nullptr) {}
  ~Listed_File() override { image_.reset(); }
  Module_Image *module_image() override {
    if (image_ == nullptr)
      image_ = std::make_unique<Listed_Image>(this);
    return image_.get();
  }
  Listed_Image &image() { return static_cast<Listed_Image &>(*module_image()); }

private:
  std::unique_ptr<Listed_Image> image_;
};

win32::script::Script script() {
  win32::script::Script s;
  s.program = "PROG.EXE";
  s.threads.push_back(win32::script::Thread{501, {}, 0});
  return s;
}

class Symbol_Locations_Test : public ::testing::Test {
protected:
  Symbol_Locations_Test() : debuggee_(script()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orx-symbols-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    path_ = dir_ + "/a.dll";
    pefix::write_file(path_, test_images::image("", {}));
    code_.number = 1;
    code_.kind = Image_Section::code;
    data_.number = 2;
    data_.kind = Image_Section::data;
  }
  ~Symbol_Locations_Test() override { std::filesystem::remove_all(dir_); }

  Address_Space *space() { return debuggee_.process()->address_space(); }
  // A module at BASE with sections 1 (at + 0x1000) and 2 (at + 0x2000).
  Listed_File &add_module(uint32_t base) {
    files_.push_back(std::make_unique<Listed_File>(path_));
    auto *module = new Module(space(), files_.back().get(), 0, base);
    module->add_section(new Section(space(), 1, IString(".text"), 1, 32, 0x100, base, 0x1000));
    module->add_section(new Section(space(), 2, IString(".data"), 2, 32, 0x100, base, 0x2000));
    space()->add_module(module);
    return *files_.back();
  }
  Entry_Record *symbol(const std::string &name, Image_Section *section, uint32_t offset) {
    records_.push_back(std::make_unique<Entry_Record>());
    records_.back()->name = IString(name);
    records_.back()->section = section;
    records_.back()->offset = offset;
    return records_.back().get();
  }
  std::vector<uint32_t> found(const char *name) {
    std::vector<std::unique_ptr<Location>> out;
    debuggee_.process()->find_symbol_locations(IString(name), out);
    std::vector<uint32_t> addresses;
    for (const auto &location : out) {
      EXPECT_EQ(location->address_space(), space());
      addresses.push_back(location->address().low_word());
    }
    return addresses;
  }

  // The modules use the files and records: the debuggee goes first.
  std::vector<std::unique_ptr<Listed_File>> files_;
  std::vector<std::unique_ptr<Entry_Record>> records_;
  std::string dir_;
  std::string path_;
  Image_Section code_;
  Image_Section data_;
  Held_Debuggee debuggee_;
};

TEST_F(Symbol_Locations_Test, UnitsOfEveryModuleAndTheImageWhileNothingIsFound) {
  Listed_Image &a = add_module(0x10000000).image();
  Listed_Image &b = add_module(0x20000000).image();
  // "f" in the units of both modules, and in B's own symbols.
  a.unit_symbols().append(symbol("f", &code_, 0x10));
  b.unit_symbols().append(symbol("f", &code_, 0x20));
  b.own.append(symbol("f", &code_, 0x30));
  // "g": only A's own symbols, then B's units and own symbols.
  a.own.append(symbol("g", &code_, 0x40));
  b.unit_symbols().append(symbol("g", &code_, 0x50));
  b.own.append(symbol("g", &code_, 0x60));
  // "h": A's unit symbol lies in a section the module lacks, so A's own
  // symbols are searched too.
  Image_Section elsewhere;
  elsewhere.number = 7;
  elsewhere.kind = Image_Section::code;
  a.unit_symbols().append(symbol("h", &elsewhere, 0x10));
  a.own.append(symbol("h", &code_, 0x70));
  // Code only, and names as they are written.
  a.unit_symbols().append(symbol("d", &data_, 0x10));
  a.own.append(symbol("d", &data_, 0x14));
  a.unit_symbols().append(symbol("F", &code_, 0x80));

  struct Case {
    const char *name;
    std::vector<uint32_t> addresses;
  };
  const Case cases[] = {
      {"f", {0x10001010, 0x20001020}},
      {"g", {0x10001040, 0x20001050}},
      {"h", {0x10001070}},
      {"d", {}},
      {"x", {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(found(c.name), c.addresses) << c.name;
}

TEST_F(Symbol_Locations_Test, ASymbolLiesInTheSectionOfItsNumber) {
  add_module(0x10000000);
  CUL_Pointer_List<Entry_Record> symbols;
  symbols.append(symbol("in data", &data_, 0xFFC));
  symbols.append(symbol("in code", &code_, 4));
  std::vector<std::unique_ptr<Location>> out;
  debuggee_.process()->add_symbol_locations(space()->modules().at(0), symbols, out);
  ASSERT_EQ(out.size(), 2u);
  // Section by section: code first.
  EXPECT_EQ(out[0]->address(), Unsigned_Bits(0x10001004u));
  EXPECT_EQ(out[1]->address(), Unsigned_Bits(0x10002FFCu));
}

} // namespace
