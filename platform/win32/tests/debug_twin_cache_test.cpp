// OrxDebugImageName: the twin of a program built here, made into the cache
// below the configuration folder once, and again when the program changes;
// OrxDebugImageNote: why a twin has no debug data.
#include "win32/base.h"
#include "win32/debug.h"

#include <dbgtwin.hpp>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string image_name(const std::string &program) {
  char buffer[4096];
  DWORD length = OrxDebugImageName(program.c_str(), buffer, sizeof buffer);
  return length == 0 || length >= sizeof buffer ? std::string() : std::string(buffer, length);
}

std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Debug_Twin_Cache : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "twin_cache";
    fs::create_directories(folder_);
    cache_ = fs::path(std::getenv("ORX_CONFIG_DIR")) / "dbgtwin";
    fs::remove_all(cache_);
    program_ = (folder_ / "list_O0").string();
    fs::copy_file(std::string(std::getenv("ORX_DWARF_CORPUS_DIR")) + "/list_O0", program_,
                  fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    fs::remove_all(cache_);
  }
  size_t cached_twins() const {
    size_t n = 0;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(cache_, error))
      n += fs::is_directory(entry.path()) ? 1 : 0;
    return n;
  }
  fs::path folder_, cache_;
  std::string program_;
};

// The twin is made once, is what dbgtwin writes, and is answered again
// without being made again.
TEST_F(Debug_Twin_Cache, TheTwinIsMadeOnceBelowTheConfigurationFolder) {
  const std::string twin = image_name(program_);
  ASSERT_FALSE(twin.empty());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(twin.rfind(cache_.string() + "/", 0), 0u) << twin;
  EXPECT_EQ(fs::path(twin).filename(), "list_O0.exe");
  const std::string written = (folder_ / "written.exe").string();
  ASSERT_TRUE(dbgtwin::write_twin(program_, written).written);
  EXPECT_EQ(contents(twin), contents(written));
  const auto made = fs::last_write_time(twin);
  fs::remove(written);
  EXPECT_EQ(image_name(program_), twin);
  EXPECT_EQ(fs::last_write_time(twin), made);
  EXPECT_EQ(cached_twins(), 1u);
  // Names as the Win32 calls take them find it too.
  std::string windows = program_;
  for (char &c : windows)
    c = c == '/' ? '\\' : c;
  EXPECT_EQ(image_name(windows), twin);
}

// A changed program gets a new twin, and its old one goes.
TEST_F(Debug_Twin_Cache, AChangedProgramGetsANewTwinAndTheOldOneGoes) {
  const std::string first = image_name(program_);
  ASSERT_FALSE(first.empty());
  struct stat info {};
  ASSERT_EQ(::stat(program_.c_str(), &info), 0);
  utimbuf later{info.st_atime, info.st_mtime + 10};
  ASSERT_EQ(::utime(program_.c_str(), &later), 0);
  const std::string second = image_name(program_);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(fs::path(first).parent_path()));
  EXPECT_EQ(cached_twins(), 1u);
}

// A new build of the writer (its file changed) writes the twin again: a twin an
// older writer left is not answered.
TEST_F(Debug_Twin_Cache, ANewBuildOfTheWriterGetsANewTwin) {
  const std::string first = image_name(program_);
  ASSERT_FALSE(first.empty());
  Dl_info writer{};
  ASSERT_NE(dladdr(reinterpret_cast<void *>(&dbgtwin::write_twin), &writer), 0);
  ASSERT_NE(writer.dli_fname, nullptr);
  struct stat info {};
  ASSERT_EQ(::stat(writer.dli_fname, &info), 0);
  // Its times are put back as they were, to the nanosecond, so the build sees no change.
  const timespec later[2] = {info.st_atim, {info.st_mtim.tv_sec + 10, info.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, writer.dli_fname, later, 0), 0);
  const std::string second = image_name(program_);
  const timespec before[2] = {info.st_atim, info.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, writer.dli_fname, before, 0), 0);
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(cached_twins(), 1u);
}

// What has no twin answers 0: a file that is no i386 program, a missing
// file. A buffer too small gets the size needed.
TEST_F(Debug_Twin_Cache, NoTwinForOtherFilesAndTheSizeForASmallBuffer) {
  std::ofstream(folder_ / "text") << "not a program\n";
  for (const std::string &file : {(folder_ / "text").string(), (folder_ / "missing").string()}) {
    SCOPED_TRACE(file);
    char buffer[16] = "untouched";
    EXPECT_EQ(OrxDebugImageName(file.c_str(), buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(OrxDebugImageNote(file.c_str(), buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_STREQ(buffer, "untouched");
  }
  EXPECT_EQ(cached_twins(), 0u);
  EXPECT_EQ(OrxDebugImageName(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  EXPECT_EQ(OrxDebugImageNote(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  char small[4] = "abc";
  const DWORD needed = OrxDebugImageName(program_.c_str(), small, sizeof small);
  EXPECT_EQ(needed, image_name(program_).size() + 1);
  EXPECT_STREQ(small, "abc");
}

// A program without DWARF has a twin without debug data, read at machine
// level; the note says why. A program with DWARF has no note.
TEST_F(Debug_Twin_Cache, AProgramWithoutDwarfHasATwinWithoutDebugDataAndANote) {
  const std::string plain = (folder_ / "plain").string();
  std::ofstream(folder_ / "plain.c") << "int main(void) { return 0; }\n";
  ASSERT_EQ(std::system(("gcc -m32 -O0 -o '" + plain + "' '" + plain + ".c'").c_str()), 0);
  const std::string twin = image_name(plain);
  ASSERT_FALSE(twin.empty());
  EXPECT_EQ(twin.rfind(cache_.string(), 0), 0u) << twin;
  dbgtwin::Report report = dbgtwin::write_twin(plain, (folder_ / "expected.exe").string(),
                                               dbgtwin::Without_Dwarf::machine_level);
  ASSERT_TRUE(report.written) << report.error;
  EXPECT_EQ(contents(twin), contents((folder_ / "expected.exe").string()));

  char note[512] = "";
  const DWORD length = OrxDebugImageNote(plain.c_str(), note, sizeof note);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::string(note, length), plain + " has no DWARF debug information");
  char small[4] = "abc";
  EXPECT_EQ(OrxDebugImageNote(plain.c_str(), small, sizeof small), length + 1);
  EXPECT_STREQ(small, "abc");
  char none[16] = "untouched";
  EXPECT_EQ(OrxDebugImageNote(program_.c_str(), none, sizeof none), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_STREQ(none, "untouched");
}

} // namespace
