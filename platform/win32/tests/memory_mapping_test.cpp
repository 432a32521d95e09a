// File mappings and their views.
#include "process_child_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>

using kernel_test::child_variable;
using kernel_test::finish_child;
using kernel_test::start_child;

namespace {

// The shared-memory files of this test's namespace.
std::vector<std::string> segments() {
  // ORX_OBJECT_NAMESPACE must be set, as a std::string can't be built from a null pointer.
  std::string ns = std::getenv("ORX_OBJECT_NAMESPACE");
  std::vector<std::string> found;
  for (const auto &item : std::filesystem::directory_iterator("/dev/shm")) {
    std::string name = item.path().filename().string();
    // A mapping's segment is "<namespace>-m<index>-…"; other objects of the
    // namespace (the message capture's "-msgcapture") are not mappings.
    size_t at = name.find(ns + "-m");
    // For namespace "t" and file "orx-1000-t-m3-x" the match starts at 9, and index 9 + 1 + 2 = 12
    // is the digit 3, so it counts. In "orx-1000-t-msgcapture" the same index holds an s. The
    // length test keeps the index inside the name, and the cast is there because isdigit must not
    // get a negative char.
    if (at != std::string::npos && at + ns.size() + 2 < name.size() &&
        std::isdigit(static_cast<unsigned char>(name[at + ns.size() + 2])))
      found.push_back(item.path().string());
  }
  return found;
}

TEST(MemoryMapping, NewMappingIsZeroFilledAndSecondCreateOpensIt) {
  // Both a new and an existing mapping return a handle, and only the last error tells them apart.
  // Starting from ERROR_ALREADY_EXISTS shows that a creation sets it to 0.
  SetLastError(ERROR_ALREADY_EXISTS);
  HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr,
                         PAGE_READWRITE | SEC_COMMIT, 0, 100000, "trace-area");
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  auto *view = static_cast<unsigned char *>(
      MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  for (size_t i = 0; i < 100000; ++i)
    ASSERT_EQ(view[i], 0) << i;
  // The last byte of the area, far past the 8 bytes the second create asks for, so reading it back
  // shows which size that mapping has.
  view[99999] = 0x5A;

  HANDLE again =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr,
                         PAGE_READWRITE | SEC_COMMIT, 0, 8, "trace-area");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  auto *whole = static_cast<unsigned char *>(
      MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole[99999], 0x5A); // the whole existing size, not the 8 asked for

  // Two handles and two views of one name must share a single segment.
  auto files = segments();
  ASSERT_EQ(files.size(), 1u);
  struct stat info {};
  ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
  // Only the owner may read or write the segment; the mask leaves out the file type bits.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_TRUE(UnmapViewOfFile(whole));
  EXPECT_TRUE(UnmapViewOfFile(view));
  SetLastError(0);
  // The address no longer belongs to a view, so a second unmap must fail.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  CloseHandle(mapping);
  CloseHandle(again);
  // The segment goes only when both views are unmapped and both handles closed.
  EXPECT_TRUE(segments().empty());
}

TEST(MemoryMapping, ViewKeepsTheMappingAfterItsHandleCloses) {
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr,
                                      PAGE_READWRITE, 0, 4096, "viewed");
  auto *view = static_cast<char *>(
      MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4096));
  ASSERT_NE(view, nullptr);
  std::strcpy(view, "still here");
  // From here the view alone holds the mapping, and its name must still be found.
  CloseHandle(mapping);
  HANDLE opened = OpenFileMappingA(FILE_MAP_READ, FALSE, "viewed");
  ASSERT_NE(opened, nullptr);
  auto *other =
      static_cast<char *>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 0));
  EXPECT_STREQ(other, "still here");
  UnmapViewOfFile(other);
  UnmapViewOfFile(view);
  // This is the last hold: both views are already gone, so the name must be unknown afterwards.
  CloseHandle(opened);
  SetLastError(0);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "viewed"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(MemoryMapping, VirtualQueryGivesTheRestOfAView) {
  const auto page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
  // The 100 extra bytes make a third, partly used page. With 4096-byte pages the size is 8292
  // bytes, spread over 12288 bytes of pages.
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT,
                                      0, static_cast<DWORD>(2 * page + 100), nullptr);
  ASSERT_NE(mapping, nullptr);
  auto *view = static_cast<unsigned char *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  MEMORY_BASIC_INFORMATION info{};
  // The address is rounded down to its page and the region runs on from there. With 4096-byte
  // pages, offset 4106 gives a base of 4096 and a region of 12288 - 4096 = 8192 bytes.
  ASSERT_EQ(VirtualQuery(view + page + 10, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.BaseAddress, view + page);
  EXPECT_EQ(info.AllocationBase, view);
  EXPECT_EQ(info.RegionSize, 2 * page); // up to the end of the last, partly used page
  EXPECT_EQ(info.Protect, PAGE_READONLY);
  EXPECT_EQ(info.Type, MEM_MAPPED);
  // Past the view, on the stack, or with a short buffer: not answered.
  int local = 0;
  // Three pages on is the first byte after the view's last page, so this checks the exact end.
  for (const void *address : {static_cast<const void *>(view + 3 * page),
                              static_cast<const void *>(&local)}) {
    SetLastError(0);
    EXPECT_EQ(VirtualQuery(address, &info, sizeof info), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // One byte too few for the structure is enough to get no answer.
  EXPECT_EQ(VirtualQuery(view, &info, sizeof info - 1), 0u);
  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_EQ(VirtualQuery(view, &info, sizeof info), 0u);
  CloseHandle(mapping);
}

TEST(MemoryMapping, ConformanceOfFailures) {
  struct Case {
    HANDLE file;
    DWORD protect, high, low;
    DWORD error;
  };
  // With no file behind the mapping there is nothing to take a size from, so a size of 0 is
  // refused.
  const Case creates[] = {
      {INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, 0, ERROR_INVALID_PARAMETER},
      {INVALID_HANDLE_VALUE, 0x40 /* execute */, 0, 10,
       ERROR_INVALID_PARAMETER},
  };
  for (const auto &c : creates) {
    SetLastError(0);
    EXPECT_EQ(
        CreateFileMappingA(c.file, nullptr, c.protect, c.high, c.low, "bad"),
        nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, TRUE, "missing"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "an-event");
  SetLastError(0);
  // Events and mappings share one set of names. The name exists but is of another kind, hence
  // ERROR_INVALID_HANDLE and not ERROR_FILE_NOT_FOUND as for "missing".
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, TRUE, "an-event"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_EQ(MapViewOfFile(event, FILE_MAP_READ, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);

  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr,
                                      PAGE_READWRITE, 0, 200000, nullptr);
  ASSERT_NE(mapping, nullptr);
  struct View {
    DWORD low;
    SIZE_T length;
    DWORD error;
  };
  // Offsets must be multiples of 65536, which 4096 is not. The others are aligned but leave the
  // 200000 bytes: 200001 is one too many, 196608 + 8192 = 204800 ends too late, and 262144 starts
  // past the end.
  const View views[] = {
      {4096, 0, ERROR_MAPPED_ALIGNMENT},
      {0, 200001, ERROR_ACCESS_DENIED},
      {196608, 8192, ERROR_ACCESS_DENIED},
      {262144, 0, ERROR_ACCESS_DENIED},
  };
  for (const auto &v : views) {
    SetLastError(0);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, v.low, v.length),
              nullptr);
    EXPECT_EQ(GetLastError(), v.error);
  }
  // Offset 131072 is 2 * 65536, and length 0 means up to the end, here 68928 bytes.
  auto *tail =
      static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 131072, 0));
  ASSERT_NE(tail, nullptr);
  // Index 68927 of this view is byte 199999 of the mapping, which the view from offset 0 must show
  // at that index.
  tail[200000 - 131072 - 1] = 'z';
  auto *head =
      static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 200000));
  EXPECT_EQ(head[199999], 'z');
  UnmapViewOfFile(head);
  UnmapViewOfFile(tail);
  CloseHandle(mapping);

  // The protection given at creation limits later use: a writable view is refused even through the
  // creator's handle, and so is opening the name for writing.
  HANDLE read_only = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr,
                                        PAGE_READONLY, 0, 4096, "read-only");
  ASSERT_NE(read_only, nullptr);
  SetLastError(0);
  EXPECT_EQ(MapViewOfFile(read_only, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetLastError(0);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_WRITE, FALSE, "read-only"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(read_only);
}

// Child role: creates the mapping ORX_CHILD_MAPPING, writes a text into it,
// sets event ORX_CHILD_READY, waits for event ORX_CHILD_GO and exits without
// closing anything.
TEST(ChildRole, CreateMappingAndLeave) {
  // In an ordinary run of the whole program the variable is not set and the test ends at once; it
  // acts only when another test starts it as a child.
  const char *name = child_variable("ORX_CHILD_MAPPING");
  if (!name)
    return;
  HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr,
                         PAGE_READWRITE | SEC_COMMIT, 0, 65536, name);
  ASSERT_NE(mapping, nullptr);
  // Zero shows that the child created the mapping and did not open one left under that name.
  ASSERT_EQ(GetLastError(), 0u);
  auto *view =
      static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  std::strcpy(view + 1000, "written by the creator");
  HANDLE ready =
      OpenEventA(EVENT_ALL_ACCESS, FALSE, child_variable("ORX_CHILD_READY"));
  HANDLE go =
      OpenEventA(EVENT_ALL_ACCESS, FALSE, child_variable("ORX_CHILD_GO"));
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(go, nullptr);
  // Set only after the text is written, so a parent that wakes up finds it in the memory.
  SetEvent(ready);
  // Keeps the child's holds alive until the parent says go; the limit stops it from waiting
  // forever if the parent fails.
  ASSERT_EQ(WaitForSingleObject(go, 30000), WAIT_OBJECT_0);
}

TEST(MemoryMapping, SharedAcrossProcessesAndOutlivesItsCreator) {
  // Both events must exist before the child starts, because the child only opens them.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "mapping-ready");
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "mapping-go");
  auto child = start_child("ChildRole.CreateMappingAndLeave",
                           {{"ORX_CHILD_MAPPING", "project"},
                            {"ORX_CHILD_READY", "mapping-ready"},
                            {"ORX_CHILD_GO", "mapping-go"}});
  ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
  // Opened while the child still waits for "mapping-go", so the mapping has a second holder before
  // its creator exits.
  HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, TRUE, "project");
  ASSERT_NE(mapping, nullptr);
  auto *view =
      static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(view + 1000, "written by the creator");
  SetEvent(go);
  EXPECT_EQ(finish_child(child), 0u);

  // The creator is gone; this process still holds the mapping.
  UnmapViewOfFile(view);
  // The view is gone too, so the parent's first handle is now the only hold that keeps the name
  // and the text.
  HANDLE again = OpenFileMappingA(FILE_MAP_READ, FALSE, "project");
  ASSERT_NE(again, nullptr);
  auto *second =
      static_cast<char *>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second + 1000, "written by the creator");
  UnmapViewOfFile(second);
  CloseHandle(again);
  CloseHandle(mapping);

  // The last holder closed it: it is gone, and a new one starts with zeros.
  SetLastError(0);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "project"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(segments().empty());
  // The same name and size as before: error 0 shows a new mapping, and a zero at offset 1000,
  // where the text began, shows that no old content came back.
  HANDLE fresh = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr,
                                    PAGE_READWRITE, 0, 65536, "project");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  auto *zeros =
      static_cast<char *>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
  EXPECT_EQ(zeros[1000], 0);
  UnmapViewOfFile(zeros);
  CloseHandle(fresh);
  CloseHandle(ready);
  CloseHandle(go);
}

} // namespace

namespace {

// The namespace's table of named objects, for example /dev/shm/orx-1000-t for user 1000 and
// namespace "t". It has no "-m" and digit after the namespace, so segments() does not count it.
std::string table_file() {
  return "/dev/shm/orx-" + std::to_string(::getuid()) + "-" +
         std::getenv("ORX_OBJECT_NAMESPACE");
}

TEST(MemoryMapping, ExitWithoutClosingReleasesTheHolds) {
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "leaver-ready");
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "leaver-go");
  auto child = start_child("ChildRole.CreateMappingAndLeave",
                           {{"ORX_CHILD_MAPPING", "left-open"},
                            {"ORX_CHILD_READY", "leaver-ready"},
                            {"ORX_CHILD_GO", "leaver-go"}});
  ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
  // The parent never opens this mapping, so the child is its only holder and the segment depends
  // on the child's exit alone.
  EXPECT_EQ(segments().size(), 1u);
  SetEvent(go);
  EXPECT_EQ(finish_child(child), 0u);
  // The child's exit dropped its holds: the memory went with it.
  EXPECT_TRUE(segments().empty());
  // The two events are still open here, and they keep the table in place after the mapping has
  // gone.
  EXPECT_TRUE(std::filesystem::exists(table_file()));
  CloseHandle(ready);
  CloseHandle(go);
  // The last named object of the namespace closed: the table is gone too.
  EXPECT_FALSE(std::filesystem::exists(table_file()));
}

} // namespace
