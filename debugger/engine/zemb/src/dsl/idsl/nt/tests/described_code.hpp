// Code its debug data describes, for the call-stack walks that follow the
// rules of such code: a module of one code section over a scripted page,
// whose image has one unit that covers the section and holds a line there,
// and no call-frame information.
#pragma once

#include "test_images.hpp"

#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/section.hpp"
#include "images/module_image.hpp"
#include "images/pe_image_file.hpp"
#include "readers/debug_module.hpp"
#include "readers/debug_reader.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace described_code {

// A unit's reader with one line record and nothing else.
class Line_Reader : public Debug_Reader {
public:
  explicit Line_Reader(const Image_Section *section) : Debug_Reader(nullptr) {
    line_.line = 1;
    line_.section = section;
    lines_.append(&line_);
  }
  Symbol_Node *global_symbols() override { return nullptr; }
  Reader_Symbol_Node *read_symbols(Reader_Symbol_Node *, uint32_t) override { return nullptr; }
  uint32_t reserved_query_4() override { return 0; }
  CUL_Pointer_List<Source_File> &source_files() override { return files_; }
  CUL_Pointer_List<Source_Node> &source_file_nodes() override { return nodes_; }
  Type_Record_Holder *type_at(uint32_t) override { return nullptr; }
  Reader_Type_Table *type_table() override { return nullptr; }
  uint32_t reserved_query_19() override { return 0; }
  uint8_t language() override { return 0; }
  CUL_Pointer_List<Line_Record> &line_records() override { return lines_; }
  CUL_Pointer_List<Segment_Range> &address_ranges() override { return ranges_; }

private:
  Line_Record line_;
  CUL_Pointer_List<Line_Record> lines_;
  CUL_Pointer_List<Source_File> files_;
  CUL_Pointer_List<Source_Node> nodes_;
  CUL_Pointer_List<Segment_Range> ranges_;
};

// A unit over the whole of section 1.
class Unit : public Debug_Module {
public:
  Unit(Executable_Image *image, uint32_t size) : Debug_Module(image, nullptr), reader_(&section_) {
    section_.number = 1;
    section_.kind = Image_Section::code;
    section_.size = size;
    range_.section = &section_;
    range_.size = size;
    ranges_.append(&range_);
  }
  IString &copy_file_name(IString &result) override { return result = name_; }
  const IString &file_name() override { return name_; }
  IString &copy_module_name(IString &result) override { return result = name_; }
  const IString &module_name() override { return name_; }
  uint32_t has_debug_data() override { return 1; }
  Debug_Reader *choose_reader() override { return &reader_; }
  CUL_Pointer_List<Entry_Record> &publics() override { return publics_; }
  CUL_Pointer_List<Segment_Range> &segment_ranges() override { return ranges_; }

private:
  IString name_{"walked.c"};
  Image_Section section_;
  Segment_Range range_;
  CUL_Pointer_List<Segment_Range> ranges_;
  CUL_Pointer_List<Entry_Record> publics_;
  Line_Reader reader_;
};

class Image : public Module_Image {
public:
  Image(PE_Image_File *file, uint32_t size) : Module_Image(file, nullptr), unit_(this, size) {
    units_.append(&unit_);
  }
  CUL_Pointer_List<Debug_Module> &debug_units() override { return units_; }

private:
  Unit unit_;
  CUL_Pointer_List<Debug_Module> units_;
};

class File : public PE_Image_File {
public:
  File(const std::string &path, uint32_t size)
      : PE_Image_File(IString(path), nullptr, IString(), nullptr, nullptr), size_(size) {}
  ~File() override { image_.reset(); }
  Module_Image *module_image() override {
    if (image_ == nullptr)
      image_ = std::make_unique<Image>(this, size_);
    return image_.get();
  }

private:
  uint32_t size_;
  std::unique_ptr<Image> image_;
};

// Owns the image file, which outlives the modules made with it: make it
// before the debuggee.
class Fixture {
public:
  Fixture() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/orx-described-XXXXXX";
    folder_ = mkdtemp(pattern.data());
    path_ = folder_ + "/walked.dll";
    pefix::write_file(path_, test_images::image("", {}));
  }
  Fixture(const Fixture &) = delete;
  Fixture &operator=(const Fixture &) = delete;
  ~Fixture() {
    file_.reset();
    std::filesystem::remove_all(folder_);
  }
  // A module of SPACE whose one code section of SIZE bytes at ADDRESS the
  // debug data describes.
  Module *add_module(Address_Space *space, uint32_t address, uint32_t size) {
    file_ = std::make_unique<File>(path_, size);
    auto *module = new Module(space, file_.get(), 0, address & ~0xFFFFu);
    module->add_section(new Section(space, 1, IString(".text"), 1, 0x20, size, address, 0));
    space->add_module(module);
    return module;
  }

private:
  std::string folder_;
  std::string path_;
  std::unique_ptr<File> file_;
};

} // namespace described_code
