// Images linked by lld-link, read through the factory and judged by llvm-readobj.
#include "host/cul_os_services.hpp"
#include "host/engine_host_services.hpp"
#include "idsl/module_address.hpp"
#include "images/image_file.hpp"
#include "images/image_file_factory.hpp"
#include "images/module_image.hpp"
#include "images/pe_image_file.hpp"
#include "readers/debug_module.hpp"

#include <win32/file.h>

#include "readobj_oracle.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

using namespace readobj;

// Compares what the image reader reports for linked PE files with what llvm-readobj prints for the
// same files. The parameterised test takes a file name, makes an Image_File through the factory,
// and checks the Module_Image it gives: sections first, then entry point, exports, modules and
// export name. The .text section found in the section loop is the base for the later offset
// checks. Two further tests load through the host's image loader and feed the factory a text file
// that starts like an image. The image is used through a plain pointer, so the file object is held
// as long as the image is read.
class Real_Image_Test : public ::testing::TestWithParam<const char *> {
protected:
  Real_Image_Test() : services_(nullptr, IString()), factory_(IString(), &services_) {}
  Win32_OS_Services services_;
  Image_File_Factory factory_;
};

TEST_P(Real_Image_Test, AgreesWithLlvmReadobj) {
  std::string path = std::string(ORX_PE_DIR) + "/" + GetParam();
  Oracle oracle = read_oracle(path);
  ASSERT_FALSE(oracle.sections.empty()) << "llvm-readobj-14 gave no sections for " << path;
  std::unique_ptr<Image_File> file = factory_.make_owned_file(IString(path), nullptr);
  Module_Image *image = file->module_image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(file->module_image(), image) << "made once";
  EXPECT_EQ(image->is_dll() != 0, oracle.dll);
  EXPECT_EQ(image->image_base(), oracle.image_base);

  Section_List &sections = image->sections();
  // The loop indexes both lists with the same i, so unequal counts must end the test here.
  ASSERT_EQ(sections.count(), oracle.sections.size());
  const Oracle_Section *text = nullptr;
  for (uint32_t i = 0; i < sections.count(); ++i) {
    const Oracle_Section &o = oracle.sections[i];
    const Image_Section *s = sections.at(i);
    SCOPED_TRACE(o.name);
    EXPECT_EQ(s->number, o.number);
    EXPECT_EQ(s->name.str(), o.name);
    // A virtual size of zero falls back to the raw size; the gap module's range below follows the
    // same rule.
    EXPECT_EQ(s->size, o.virtual_size != 0 ? o.virtual_size : o.raw_size);
    EXPECT_EQ(s->rva, o.rva);
    EXPECT_EQ(s->address, o.rva + oracle.image_base);
    EXPECT_EQ(s->raw_offset, o.raw_pointer);
    EXPECT_EQ(s->kind, expected_kind(oracle, o));
    // This offset is counted from the image base, unlike the entry point's offset below, which is
    // counted from the start of .text.
    EXPECT_EQ(image->section_start(s->number)->offset().low_word(), s->rva);
    if (o.name == ".text")
      text = &o;
    // Both top bits must be set: 0xC0000040 passes the mask, 0x40000040 does not.
    if (s->kind == 2 && (o.characteristics & 0xC0000000u) == 0xC0000000u &&
        image->data_section() == nullptr)
      ADD_FAILURE() << "a writable data section should be the data section";
  }
  // Entry point, exports and range size are all worked out from text below, so the test can't go
  // on without it.
  ASSERT_NE(text, nullptr);
  if (oracle.dll) {
    EXPECT_EQ(image->entry_point(), nullptr) << "entry point 0 lies in no code section";
  } else {
    ASSERT_NE(image->entry_point(), nullptr);
    EXPECT_EQ(image->entry_point()->section(), 1u);
    // With .text at 0x1000 and an entry of 0x1010, the expected offset is 0x10.
    EXPECT_EQ(image->entry_point()->offset().low_word(), oracle.entry - text->rva);
    EXPECT_EQ(image->entry_point()->module_name().str(), path);
  }

  std::vector<std::pair<std::string, uint32_t>> expected;
  // The name is cut at its first '@', so "f@4" is expected as "f"; without one, find gives npos
  // and substr keeps the whole name. Subtracting text->rva takes for granted that the exports lie
  // in .text.
  for (auto [name, rva] : oracle.exports)
    expected.push_back({name.substr(0, name.find('@')), rva - text->rva});
  std::vector<std::pair<std::string, uint32_t>> got;
  CUL_Pointer_List<Entry_Record> &exports = image->exports();
  for (uint32_t i = 0; i < exports.count(); ++i) {
    got.push_back({exports.at(i)->name.str(), exports.at(i)->offset});
    EXPECT_EQ(exports.at(i)->length, 0u);
    EXPECT_EQ(exports.at(i)->stored_name.str(), exports.at(i)->name.str());
  }
  // Both lists are sorted by name, then offset, so the comparison doesn't depend on the order in
  // which either side lists the exports.
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
  Entry_Record *entry = image->entry_symbol(*image);
  if (oracle.dll) {
    EXPECT_EQ(entry, nullptr);
  } else {
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name.str(), "main");
  }

  // The lld-link "RSDS" entry is no debug data: one gap module per code section.
  EXPECT_EQ(image->debug_base(), 0u);
  EXPECT_EQ(image->signature_digits(), 0u);
  EXPECT_EQ(image->debug_units().count(), 0u);
  CUL_Pointer_List<Debug_Module> &modules = image->modules();
  ASSERT_EQ(modules.count(), 1u);
  std::string base = path.substr(path.rfind('/') + 1);
  EXPECT_EQ(modules.at(0)->module_name().str(), base + ":1");
  CUL_Pointer_List<Segment_Range> &ranges = modules.at(0)->segment_ranges();
  ASSERT_EQ(ranges.count(), 1u);
  EXPECT_EQ(ranges.at(0)->name.str(), "1");
  EXPECT_EQ(ranges.at(0)->offset, 0u);
  EXPECT_EQ(ranges.at(0)->size, text->virtual_size != 0 ? text->virtual_size : text->raw_size);
  // With a single gap module, every export has to turn up among its publics.
  EXPECT_EQ(modules.at(0)->publics().count(), exports.count());

  // The export name through a Win32 handle.
  HANDLE handle =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // CreateFileA reports failure as INVALID_HANDLE_VALUE, not as null.
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  // The preset text makes a call that leaves the name untouched fail the comparison below.
  IString name("unchanged");
  read_export_name(handle, name);
  CloseHandle(handle);
  std::string upper = base;
  // toupper is undefined for negative values, hence the cast to unsigned char first.
  for (char &c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(name.str(), upper);
  // pefile's reading of the same name.
  std::string pefile = tool_output("/usr/bin/python3 -c \"import pefile,sys; "
                                   "p=pefile.PE(sys.argv[1]); "
                                   "print(p.DIRECTORY_ENTRY_EXPORT.name.decode().upper())\" '" +
                                   path + "'");
  // Python's print ends its output with a newline, so one is added to the name.
  EXPECT_EQ(name.str() + "\n", pefile);
}

INSTANTIATE_TEST_SUITE_P(Linked, Real_Image_Test, ::testing::Values("a.exe", "d.dll"));

// The road of a module load: the host's image loader makes the file, the file
// makes its image.
TEST(Host_Image_Loader, MakesImageFiles) {
  Engine_Host_Services host(nullptr);
  Image_Loader *loader = host.image_loader();
  ASSERT_NE(loader, nullptr);
  for (const char *name : {"a.exe", "d.dll"}) {
    std::string path = std::string(ORX_PE_DIR) + "/" + name;
    // make_file hands back a plain pointer that the caller has to own; make_owned_file returns the
    // unique_ptr itself.
    std::unique_ptr<Image_File> file(loader->make_file(IString(path), nullptr));
    ASSERT_NE(file, nullptr);
    Module_Image *image = file->module_image();
    ASSERT_NE(image, nullptr) << name;
    EXPECT_EQ(image->sections().count(), read_oracle(path).sections.size());
    EXPECT_TRUE(loader->has_module_image(IString(path)));
  }
  std::unique_ptr<Image_File> missing(
      loader->make_file(IString(std::string(ORX_PE_DIR) + "/none.exe"), nullptr));
  // A path that doesn't exist still yields a file object; the failure shows as a null image.
  EXPECT_EQ(missing->module_image(), nullptr);
}

TEST(Real_Image_Factory, NotAnImage) {
  // Written in the test's own folder: the PE folder is the build's, shared by other runs.
  std::string path = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/mz.txt";
  {
    FILE *out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The first two bytes match a DOS header and the rest doesn't, so a check of "MZ" alone would
    // wrongly accept the file.
    fputs("MZ.......\n", out);
    fclose(out);
  }
  Win32_OS_Services services(nullptr, IString());
  Image_File_Factory factory(IString(), &services);
  EXPECT_FALSE(factory.has_module_image(IString(path)));
  // The count is shared by the whole process, so only the change from this point is compared.
  uint32_t parked = Image_File::parked_count();
  {
    std::unique_ptr<Image_File> file = factory.make_owned_file(IString(path), nullptr);
    EXPECT_EQ(file->module_image(), nullptr);
    EXPECT_EQ(Image_File::parked_count(), parked + 1) << "the use was ended and parked";
  }
  // The file object died at the closing brace, which must bring the count back to its starting
  // value.
  EXPECT_EQ(Image_File::parked_count(), parked) << "no descriptor left open";
  EXPECT_TRUE(factory.has_module_image(IString(std::string(ORX_PE_DIR) + "/a.exe")));
}

} // namespace
