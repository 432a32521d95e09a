// Loads ORXPCnv.so with dlopen and runs its readers on files.
#pragma once

#include "orxpcnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace orxpcnv::test {

// Gives the tests what they need to drive the built library: where it lies, scratch files on disk
// or in memory, its entry points, and a call that reads one file and checks the answer. readWith
// goes through a Library whose handle the test must already have found non-null. It checks the
// returned records while the buffer is alive, frees the buffer and hands back only plain values.
inline std::filesystem::path binDir() {
  if (const char *dir = std::getenv("ORX_BIN_DIR"))
    return dir;
  // Two levels up from the running program: /x/tests/t looks in /x/bin.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
}

// Deletes whatever an earlier run left under this name, so two tests running at once must not
// share a name.
inline std::filesystem::path tempDir(const std::string &name) {
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  auto dir = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("orxpcnv-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string readBytes(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeBytes(const std::filesystem::path &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file in memory, named through /proc so the readers open it like any other.
class MemoryFile {
public:
  // The path works only while this object lives, because it goes through the open descriptor. If
  // creation fails the descriptor is -1, so test valid() before use.
  MemoryFile() : fd_(::memfd_create("orxpcnv-test", 0)) {
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile &) = delete;
  MemoryFile &operator=(const MemoryFile &) = delete;

  bool valid() const { return fd_ >= 0; }
  const std::filesystem::path &path() const { return path_; }
  void set(std::string_view bytes) {
    // Emptied first, or a shorter text would keep the tail of the previous one: 40 bytes written
    // over 100 would still leave 100.
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
      ADD_FAILURE() << "cannot fill the memory file";
  }

private:
  int fd_;
  std::filesystem::path path_;
};

struct Library {
  using GetBitmap = void *(*)(const char *, ImageRecord *, int32_t *, int32_t *, int32_t *,
                              int32_t *);
  using GetIconPointer = void *(*)(const char *, int32_t, ImageRecord *, int32_t *, int32_t *,
                                   int32_t *, int32_t *);
  using Free = void (*)(void *);

  // When loading fails, handle and the function pointers stay null, so a test has to check handle
  // before calling through them. The library is not unloaded again.
  Library() {
    handle = ::dlopen((binDir() / "ORXPCnv.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
      return;
    getBitmap = reinterpret_cast<GetBitmap>(::dlsym(handle, "pbGetBitmap"));
    getIconPointer = reinterpret_cast<GetIconPointer>(::dlsym(handle, "pbGetIconPointer"));
    freeImage = reinterpret_cast<Free>(::dlsym(handle, "FreeImage"));
  }
  void *handle = nullptr;
  GetBitmap getBitmap = nullptr;
  GetIconPointer getIconPointer = nullptr;
  Free freeImage = nullptr;
};

struct ReadResult {
  bool ok = false;
  // Starts at -1 so that a reader which never sets the count can be told from one that reports 0.
  int32_t count = -1;
  std::string problem; // a record that points outside the buffer
};

// Every pointer and size of the first COUNT records lies inside the buffer.
inline std::string checkRecords(const unsigned char *buffer, const ImageRecord *records,
                                int32_t count) {
  // Needs a buffer that came from malloc. The usable size can be a little larger than what was
  // requested, so the bound is the allocated block.
  std::size_t size = ::malloc_usable_size(const_cast<unsigned char *>(buffer));
  // A null pointer passes whatever its length. A negative length is refused before the cast to
  // unsigned; in a buffer of 100 bytes, offset 90 with length 14 reaches 104 and fails.
  auto inside = [&](const unsigned char *p, std::int64_t length) {
    return p == nullptr ||
           (p >= buffer && length >= 0 &&
            static_cast<std::uint64_t>(p - buffer) + static_cast<std::uint64_t>(length) <= size);
  };
  for (int32_t i = 0; i < count; ++i) {
    const ImageRecord &r = records[i];
    if (!inside(r.colourHeader, 14) || !inside(r.colourBits, r.colourBitsSize) ||
        !inside(r.maskHeader, 14) || !inside(r.maskBits, r.maskBitsSize))
      return "record " + std::to_string(i) + " points outside the buffer";
    if (r.colourCount < 0 || r.colourCount > 256 || r.maskColourCount < 0 || r.maskColourCount > 2)
      return "record " + std::to_string(i) + " has a bad colour count";
  }
  return {};
}

// WANT: -1 pbGetBitmap, 1 icon, 0 pointer.
inline ReadResult readWith(const Library &lib, const std::filesystem::path &path, int want) {
  std::vector<ImageRecord> records(ORXPCNV_MAX_IMAGES);
  int32_t count = -1, isArray = -1, fromWindows = -1, header64 = -1;
  void *buffer = want < 0 ? lib.getBitmap(path.c_str(), records.data(), &count, &isArray,
                                          &fromWindows, &header64)
                          : lib.getIconPointer(path.c_str(), want, records.data(), &count, &isArray,
                                               &fromWindows, &header64);
  ReadResult result;
  result.ok = buffer != nullptr;
  result.count = count;
  if (buffer != nullptr) {
    // The count is checked before it is used to index the records. A buffer returned with a count
    // of 0 is a problem too.
    if (count < 1 || count > ORXPCNV_MAX_IMAGES)
      result.problem = "bad count " + std::to_string(count);
    else
      result.problem = checkRecords(static_cast<unsigned char *>(buffer), records.data(), count);
    // Freed last, as the records point into it.
    lib.freeImage(buffer);
  }
  return result;
}

} // namespace orxpcnv::test
