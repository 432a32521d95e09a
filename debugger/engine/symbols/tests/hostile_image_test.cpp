// Truncated and mutated images through every reading operation: no sanitizer
// report and no exception may come out.
#include "image_fixture.hpp"
#include "images/pe_image_file.hpp"
#include "readers/debug_info.hpp"

#include <win32/file.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <random>

namespace {

using pefix::Bytes;

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// result, not an error.
Bytes read_all(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The order matters, because the test parameter is an index into this list: 0 and 1 are the files
// on disk, 2 the HLL image, 3 the CodeView image and 4 the old layout.
std::vector<Bytes> fixtures() {
  std::vector<Bytes> out;
  for (const char *name : {"a.exe", "d.dll"})
    out.push_back(read_all(std::string(ORX_PE_DIR) + "/" + name));
  // HLL data at the debug directory with units, regions and exports.
  pefix::Image hll = two_sections();
  // Names and addresses are parallel lists: "main" is at the start of the first section and "f@8"
  // eight bytes later.
  pefix::Exports exports;
  exports.names = {"main", "f@8"};
  exports.function_rvas = {pefix::Image::rva_of(0), pefix::Image::rva_of(0) + 8};
  pefix::add_exports(hll, 1, exports);
  pefix::add_debug_content(
      hll, 1,
      pefix::nb_data("NB04", pefix::Layout::hll,
                     {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 8}, {1, 8, 8}}, "a.c", false)},
                      {0x102, 1, Bytes(8, 1)},
                      {0x104, 1, Bytes(8, 2)},
                      {0x101, 2, pefix::hll_module(0, 0, 6, {{1, 16, 8}}, "b.c", true)},
                      {0x109, 2, Bytes(8, 3)}}));
  out.push_back(pefix::build(hll));
  // CodeView data behind a debug directory entry, with the global subsections.
  pefix::Image cv = two_sections();
  cv.overlay = pefix::nb_data("NB09", pefix::Layout::codeview,
                              {{0x120, 1, pefix::codeview_module(0, {{1, 0, 0x10}}, "m.c")},
                               {0x125, 1, Bytes(12, 4)},
                               {0x127, 1, Bytes(12, 5)},
                               {0x129, 0xFFFF, Bytes(8, 6)},
                               {0x12B, 0xFFFF, Bytes(8, 7)}});
  // The debug data sits in the overlay, and the directory entry gives its offset, so the reader
  // has to follow the entry to find it.
  pefix::add_debug_directory(cv, 1, {{2, cv.overlay_offset()}});
  out.push_back(pefix::build(cv));
  // The old layout.
  pefix::Image old = two_sections();
  pefix::add_debug_content(
      old, 1,
      pefix::nb_data("NB00", pefix::Layout::old,
                     {{0x101, 1, pefix::old_module({{1, 0, 4}}, "o.c")}, {0x105, 1, Bytes(4, 0)}}));
  out.push_back(pefix::build(old));
  return out;
}

class Hostile_Image_Test : public Image_Fixture {
protected:
  // Every reading operation; answers a checksum so nothing is optimised away.
  uint64_t exercise(const std::string &file) {
    uint64_t sum = 0;
    {
      // The file object is made anew on every call and destroyed at the end of this block, so a
      // run reads the bytes as they are now and has let go of the file before it is opened by
      // handle.
      std::unique_ptr<Image_File> image_file = factory_.make_owned_file(IString(file), nullptr);
      Module_Image *image = image_file->module_image();
      if (image != nullptr) {
        sum += image->sections().count();
        sum += image->exports().count();
        sum += image->entry_symbol(*image) != nullptr;
        CUL_Pointer_List<Debug_Module> &units = image->debug_units();
        for (uint32_t i = 0; i < units.count(); ++i) {
          auto *unit = static_cast<Debug_Info *>(units.at(i));
          sum += unit->segment_ranges().count() + unit->has_debug_data();
          sum += unit->choose_reader() != nullptr;
          for (File_Region *region : {unit->publics_region(), unit->symbols_region(),
                                      unit->types_region(), unit->lines_region()}) {
            if (region == nullptr)
              continue;
            // A zero length is skipped because length - 1 would wrap around. Touching the last
            // byte makes a sanitizer report a region whose stated length goes beyond its memory.
            uint32_t length = 0;
            const uint8_t *data = region->contents_and_length(length);
            if (data != nullptr && length != 0)
              sum += data[length - 1];
          }
        }
        CUL_Pointer_List<Debug_Module> &modules = image->modules();
        for (uint32_t i = 0; i < modules.count(); ++i)
          sum += modules.at(i)->publics().count() + modules.at(i)->entries().count();
      }
    }
    // The export name is read through a plain handle, separately from the image classes, and this
    // runs even when no module image could be made.
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      IString name;
      read_export_name(handle, name);
      sum += name.length();
      // The mutation test calls this function 10000 times in one process, so each handle has to be
      // closed.
      CloseHandle(handle);
    }
    return sum;
  }
};

// One fixture per test, so the runs go side by side.
class Hostile_Fixture_Test : public Hostile_Image_Test, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override { Hostile_Image_Test::SetUp(); }
  void TearDown() override { Hostile_Image_Test::TearDown(); }
};

// The file is written once and then cut shorter and shorter.
TEST_P(Hostile_Fixture_Test, EveryTruncation) {
  Bytes fixture = fixtures()[GetParam()];
  std::string file = write("hostile.exe", fixture);
  // The decrement happens in the condition, so the body sees the full size first and 0 last. For a
  // 3-byte file the lengths are 3, 2, 1 and 0.
  for (size_t length = fixture.size() + 1; length-- > 0;) {
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(length)), 0);
    ASSERT_NO_THROW(exercise(file)) << length;
  }
}

// One byte changed in place, exercised, and put back.
TEST_P(Hostile_Fixture_Test, SeededMutations) {
  Bytes fixture = fixtures()[GetParam()];
  std::string file = write("hostile.exe", fixture);
  int descriptor = ::open(file.c_str(), O_WRONLY);
  ASSERT_GE(descriptor, 0);
  // The seed is fixed for each fixture, so a failing mutation number comes up again with the same
  // position and byte on the next run.
  std::mt19937 random(20 + GetParam());
  for (uint32_t i = 0; i < 10000; ++i) {
    size_t at = random() % fixture.size();
    // Half the changes hit the headers, where most of the reading is.
    if (random() % 2 == 0)
      at = random() % std::min<size_t>(fixture.size(), 0x400);
    uint8_t byte = static_cast<uint8_t>(random());
    ASSERT_EQ(pwrite(descriptor, &byte, 1, static_cast<off_t>(at)), 1);
    ASSERT_NO_THROW(exercise(file)) << "mutation " << i << " at " << at;
    // The original byte is put back at the same position, so damage never adds up and each run
    // differs from the fixture in one byte at most.
    ASSERT_EQ(pwrite(descriptor, &fixture[at], 1, static_cast<off_t>(at)), 1);
  }
  ::close(descriptor);
}

// Range excludes its end, so this gives 0 to 4, one for each of the five images. A new fixture
// needs a higher limit to be run.
INSTANTIATE_TEST_SUITE_P(Fixtures, Hostile_Fixture_Test, ::testing::Range(0, 5));

} // namespace
