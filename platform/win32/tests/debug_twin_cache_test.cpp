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

#include <cstdio>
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

// The file of the twin writer's library, as the loader found it.
std::string writer_file() {
  Dl_info writer{};
  if (dladdr(reinterpret_cast<void *>(&dbgtwin::write_twin), &writer) == 0 ||
      writer.dli_fname == nullptr)
    return {};
  return writer.dli_fname;
}

// The build ID readelf reads from a file's notes.
std::string readelf_build_id(const std::string &file) {
  std::FILE *out = ::popen(("readelf -n '" + file + "'").c_str(), "r");
  if (out == nullptr)
    return {};
  std::string text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, out)) > 0;)
    text.append(chunk, n);
  ::pclose(out);
  const std::string label = "Build ID: ";
  const size_t at = text.find(label);
  if (at == std::string::npos)
    return {};
  const size_t from = at + label.size();
  return text.substr(from, text.find_first_of(" \n", from) - from);
}

// The last part of a twin's folder name: the writer's build.
std::string writer_part(const std::string &twin) {
  const std::string folder = fs::path(twin).parent_path().filename().string();
  return folder.substr(folder.rfind('-') + 1);
}

// The writer is named by its library's build ID (what readelf reads there), not by
// its file's time: a build beside the running program may touch or replace that file.
TEST_F(Debug_Twin_Cache, TheWriterIsNamedByItsBuildIdNotByItsFile) {
  const std::string library = writer_file();
  ASSERT_FALSE(library.empty());
  const std::string build_id = readelf_build_id(library);
  ASSERT_EQ(build_id.size(), 40u) << library;
  const std::string first = image_name(program_);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(writer_part(first), build_id) << first;
  const auto made = fs::last_write_time(first);

  struct stat info {};
  ASSERT_EQ(::stat(library.c_str(), &info), 0);
  // Its times are put back as they were, to the nanosecond, so the build sees no change.
  struct Put_Back {
    const std::string &file;
    const timespec times[2];
    ~Put_Back() { ::utimensat(AT_FDCWD, file.c_str(), times, 0); }
  } put_back{library, {info.st_atim, info.st_mtim}};
  const timespec later[2] = {info.st_atim, {info.st_mtim.tv_sec + 10, info.st_mtim.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, library.c_str(), later, 0), 0);
  EXPECT_EQ(image_name(program_), first);
  EXPECT_EQ(fs::last_write_time(first), made);
  EXPECT_EQ(cached_twins(), 1u);
}

// A twin an older writer left (another build in the folder's name) is not answered:
// the twin is written again and the old one goes.
TEST_F(Debug_Twin_Cache, ATwinAnOlderWriterLeftIsNotAnswered) {
  const std::string current = image_name(program_);
  ASSERT_FALSE(current.empty());
  const fs::path folder = fs::path(current).parent_path();
  std::string name = folder.filename().string();
  name.replace(name.rfind('-') + 1, std::string::npos, std::string(40, '0'));
  const fs::path older = folder.parent_path() / name;
  fs::rename(folder, older);
  std::ofstream(older / fs::path(current).filename(), std::ios::trunc) << "an older twin";
  EXPECT_EQ(image_name(program_), current);
  const std::string written = (folder_ / "written.exe").string();
  ASSERT_TRUE(dbgtwin::write_twin(program_, written).written);
  EXPECT_EQ(contents(current), contents(written));
  EXPECT_FALSE(fs::exists(older));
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
