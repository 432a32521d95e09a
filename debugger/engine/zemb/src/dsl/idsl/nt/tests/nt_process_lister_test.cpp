// The process lister over the performance data that tools/perfdata/make_perfdata.py
// writes into the test's registry tree (Toolhelp is judged against ps by the
// services' process list tests).
#include "nt/nt_process_lister.hpp"
#include "performance_data.hpp"

#include "win32/debug.h"
#include "win32/debug_script.h"
#include "win32/registry.h"
#include "win32/registry_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct Listed {
  uint32_t pid;
  uint32_t parent;
  std::string name;
  bool operator==(const Listed &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Listed &entry) {
  return out << "{" << entry.pid << ", " << entry.parent << ", \"" << entry.name << "\"}";
}

// Takes over the entries: each is deleted once copied, so the pointers left in ENTRIES are dead
// and the list must not be read again. The name is built from its length and not up to a NUL.
std::vector<Listed> take(CUL_Pointer_List<Process_Entry> &entries) {
  std::vector<Listed> listed;
  for (uint32_t i = 0; i < entries.count(); ++i) {
    std::unique_ptr<Process_Entry> entry(entries.at(i));
    listed.push_back({entry->process_id(), entry->parent_process_id(),
                      std::string(entry->program_name().data(), entry->program_name().length())});
  }
  return listed;
}

std::vector<Listed> list_processes() {
  CUL_Pointer_List<Process_Entry> entries;
  NT_Process_Lister lister;
  EXPECT_EQ(&lister.list(entries), &entries);
  return take(entries);
}

// ---- Performance data (every other platform id) -------------------------------

std::string test_folder() {
  const char *dir = std::getenv("ORX_TEST_TMPDIR");
  return dir != nullptr ? dir : "/tmp";
}

// Runs the block writer on TABLE (JSON) against this test's registry tree.
void write_performance_data(const std::string &table) {
  static int serial = 0;
  const std::string path = test_folder() + "/perfdata_" + std::to_string(++serial) + ".json";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // script reads it.
  std::ofstream(path) << table;
  const std::string command = std::string("/usr/bin/python3 '") + std::getenv("ORX_SOURCE_DIR") +
                              "/tools/perfdata/make_perfdata.py' '" +
                              std::getenv("ORX_CONFIG_DIR") + "' '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// "PROCESS" at 1000 matches "Process" at 230 when case is ignored, so the tables built on these
// titles depend on the lower index being chosen.
const char *const kTitles =
    R"("titles": {"2": "System", "6": "% Processor Time", "230": "Process", "232": "Thread",
                  "784": "ID Process", "1000": "PROCESS"})";

std::string instance(const std::string &name, uint32_t pid, const std::string &extra = "") {
  return R"({"name": ")" + name + R"(", "values": {"6": 77, "784": )" + std::to_string(pid) + "}" +
         (extra.empty() ? "" : ", " + extra) + "}";
}

// The id counter comes second, at offset 16 behind an 8-byte counter, so it must be found by its
// title 784. EXTRA comes last, and Python's JSON parser keeps the last of equal keys, so it can
// override the keys before it.
std::string process_object(const std::vector<std::string> &instances,
                           const std::string &extra = "") {
  std::string list;
  for (const auto &i : instances)
    list += (list.empty() ? "" : ", ") + i;
  return R"({"title": 230, "counters": [{"title": 6, "offset": 8, "size": 8},
                                        {"title": 784, "offset": 16}],
             "instances": [)" +
         list + "]" + (extra.empty() ? "" : ", " + extra) + "}";
}

// Thread instances carry their ids under the same counter title 784 as processes, which is what
// the parent lookup relies on. Each names process instance 0 as its parent.
std::string thread_object(const std::vector<uint32_t> &ids) {
  std::string list;
  for (uint32_t id : ids)
    list += std::string(list.empty() ? "" : ", ") + R"({"name": "t", "parent": [230, 0],
                                                         "values": {"784": )" +
            std::to_string(id) + "}}";
  return R"({"title": 232, "counters": [{"title": 784, "offset": 16}], "instances": [)" + list +
         "]}";
}

// The whole input for the block writer: titles, the name of the registry value, the objects in the
// given order, then EXTRA for settings beside them.
std::string table(const std::vector<std::string> &objects, const std::string &extra = "") {
  std::string list;
  for (const auto &o : objects)
    list += (list.empty() ? "" : ", ") + o;
  return std::string("{") + kTitles + R"(, "value": "230 232", "objects": [)" + list + "]" +
         (extra.empty() ? "" : ", " + extra) + "}";
}

// Id 0 occurs twice, for "Idle" and "_Total", and both are expected back: entries are neither
// merged nor dropped by id.
const std::vector<std::string> kSystemInstances = {instance("Idle", 0), instance("System", 4),
                                                   instance("smss", 312), instance("csrss", 400),
                                                   instance("_Total", 0)};
const std::vector<Listed> kSystemEntries = {
    {0, 0, "Idle"}, {4, 0, "System"}, {312, 0, "smss"}, {400, 0, "csrss"}, {0, 0, "_Total"}};

// The platform id and the registry log are not part of the fixture object, so TearDown() puts them
// back, even when an assertion ends a test early. Without that the next test could start on the
// wrong platform.
class ProcessListerPerformanceData : public ::testing::Test {
protected:
  void SetUp() override { win32::script::set_platform_id(VER_PLATFORM_WIN32_NT); }
  void TearDown() override {
    win32::script::set_platform_id(VER_PLATFORM_WIN32_WINDOWS);
    win32::registry_log::stop();
  }
};

TEST_F(ProcessListerPerformanceData, EntriesInOrderWithPseudoInstancesAndNoParents) {
  // Titles from the performance key ("Version" present) and from perflib\009.
  for (const bool version : {false, true}) {
    write_performance_data(table({process_object(kSystemInstances), thread_object({8, 12})},
                                 version ? R"("version": true)" : R"("version": false)"));
    win32::registry_log::start();
    EXPECT_EQ(list_processes(), kSystemEntries) << "version " << version;
    win32::registry_log::stop();

    // Every key opened is closed again; the performance key is not closed.
    int open = 0;
    for (const auto &call : win32::registry_log::entries()) {
      // A failed open gives no key to close, so just the successful ones count.
      if (call.call == "RegOpenKeyExA" && call.result == ERROR_SUCCESS)
        ++open;
      if (call.call == "RegCloseKey") {
        --open;
        EXPECT_NE(call.key, "HKEY_PERFORMANCE_DATA");
      }
    }
    EXPECT_EQ(open, 0) << "version " << version;
  }
}

TEST_F(ProcessListerPerformanceData, AnyPlatformIdButOneReadsThePerformanceData) {
  write_performance_data(table({process_object(kSystemInstances)}));
  // 0 and 3 stand beside the NT value 2. The one left out, 1, is tried below and goes to Toolhelp
  // instead.
  for (const DWORD id : {0u, 2u, 3u}) {
    win32::script::set_platform_id(id);
    EXPECT_EQ(list_processes(), kSystemEntries) << "platform " << id;
  }
  win32::script::set_platform_id(VER_PLATFORM_WIN32_WINDOWS);
  // The live process list changes from run to run, so only this test's own process is looked for.
  const std::vector<Listed> toolhelp = list_processes();
  bool self = false;
  for (const auto &entry : toolhelp)
    self = self || entry.pid == static_cast<uint32_t>(::getpid());
  EXPECT_TRUE(self) << "platform 1 lists this process through Toolhelp";
}

TEST_F(ProcessListerPerformanceData, NamesConvertedFromUtf16AndCutTo259) {
  const std::string long_name(300, 'n');
  write_performance_data(table({process_object(
      {instance(long_name, 10), instance("caf\\u00e9", 11), instance("smile\\ud83d\\ude00", 12),
       instance(std::string(258, 'a') + "\\u00e9", 13)})}));
  const std::vector<Listed> listed = list_processes();
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0], (Listed{10, 0, std::string(259, 'n')}));
  EXPECT_EQ(listed[1], (Listed{11, 0, "caf\xC3\xA9"}));
  EXPECT_EQ(listed[2], (Listed{12, 0, "smile\xF0\x9F\x98\x80"}));
  // A character that does not fit whole is left out.
  EXPECT_EQ(listed[3], (Listed{13, 0, std::string(258, 'a')}));
}

TEST_F(ProcessListerPerformanceData, ProcessFoundAmongTheObjectTypes) {
  struct Case {
    const char *what;
    std::string table;
    std::vector<Listed> entries;
  };
  // Objects are walked in order up to the stated count, so with a count of 1 the process object in
  // second place is not reached. In the last case the later "instances": null replaces the empty
  // list written before it, leaving an object with values of its own and no instance to list.
  const Case cases[] = {
      {"second object", table({thread_object({8}), process_object(kSystemInstances)}),
       kSystemEntries},
      {"third object",
       table({thread_object({8}), thread_object({9}), process_object(kSystemInstances)}),
       kSystemEntries},
      {"past the object count",
       table({thread_object({8}), process_object(kSystemInstances)}, R"("num_object_types": 1)"),
       {}},
      {"no process object", table({thread_object({8})}), {}},
      {"process object without instances",
       table({process_object({}, R"("instances": null, "values": {"784": 5})")}),
       {}},
  };
  for (const auto &c : cases) {
    write_performance_data(c.table);
    EXPECT_EQ(list_processes(), c.entries) << c.what;
  }
}

TEST_F(ProcessListerPerformanceData, MissingTitlesGiveAnEmptyList) {
  // The first three sets lack one title each: "ID Process", "Thread" and "Process". In the fourth
  // "Process" has index 0, which counts as not found.
  const char *const title_sets[] = {
      R"({"230": "Process", "232": "Thread"})",
      R"({"230": "Process", "784": "ID Process"})",
      R"({"232": "Thread", "784": "ID Process"})",
      R"({"0": "Process", "232": "Thread", "784": "ID Process"})",
      R"({})",
  };
  const std::string objects =
      R"("value": "230 232", "objects": [)" + process_object(kSystemInstances) + "]";
  for (const char *titles : title_sets) {
    write_performance_data(std::string(R"({"titles": )") + titles + ", " + objects + "}");
    EXPECT_EQ(list_processes(), std::vector<Listed>{}) << titles;
  }
  // Titles above the last index do not count.
  write_performance_data(table({process_object(kSystemInstances)}, R"("last_counter": 783)"));
  EXPECT_EQ(list_processes(), std::vector<Listed>{});
  // The same titles with the counter present list the processes.
  write_performance_data(table({process_object(kSystemInstances)}));
  EXPECT_EQ(list_processes(), kSystemEntries);
}

TEST_F(ProcessListerPerformanceData, TitleMatchIgnoresCaseAndTakesTheLowestIndex) {
  // "PROCESS" at 1000 and "process" at 230: the lower index names the object.
  write_performance_data(
      R"({"titles": {"1000": "PROCESS", "230": "process", "232": "THREAD", "784": "id process"},
          "value": "230 232", "objects": [)" +
      process_object(kSystemInstances) + "]}");
  EXPECT_EQ(list_processes(), kSystemEntries);
}

TEST_F(ProcessListerPerformanceData, TitleTextWithoutItsEndStopsAtTheEnd) {
  write_performance_data(table({process_object(kSystemInstances)},
                               R"("titles_unterminated": true, "last_counter": 1000)"));
  // The last pair ("1000", "PROCESS") lost its NUL and is not used; the rest stands.
  EXPECT_EQ(list_processes(), kSystemEntries);
}

TEST_F(ProcessListerPerformanceData, BufferGrowsBy1024Bytes) {
  write_performance_data(table({process_object(kSystemInstances)}, R"("size": 54000)"));
  win32::registry_log::start();
  EXPECT_EQ(list_processes(), kSystemEntries);
  win32::registry_log::stop();
  std::vector<DWORD> sizes;
  std::vector<LONG> results;
  for (const auto &call : win32::registry_log::entries())
    if (call.call == "RegQueryValueExA" && call.name == "230 232") {
      EXPECT_EQ(call.key, "HKEY_PERFORMANCE_DATA");
      ASSERT_TRUE(call.size.has_value());
      sizes.push_back(*call.size);
      results.push_back(call.result);
    }
  // Starting at 51200, three steps of 1024 give 54272, the first size that holds 54000 bytes;
  // 53248 is still too small.
  EXPECT_EQ(sizes, (std::vector<DWORD>{51200, 52224, 53248, 54272}));
  EXPECT_EQ(results,
            (std::vector<LONG>{ERROR_MORE_DATA, ERROR_MORE_DATA, ERROR_MORE_DATA, ERROR_SUCCESS}));
}

TEST_F(ProcessListerPerformanceData, MissingBlockGivesAnEmptyList) {
  // The titles are there, so it is the query for the block itself that finds nothing.
  write_performance_data(std::string("{") + kTitles + "}");
  RegDeleteValueA(HKEY_PERFORMANCE_DATA, "230 232"); // left by another test of this process
  EXPECT_EQ(list_processes(), std::vector<Listed>{});
}

TEST_F(ProcessListerPerformanceData, ParentNamedByTheInstance) {
  // The third instance names thread instance 1 as its parent: the parent id
  // is the same counter's value there. Numbers past the instance count, or
  // an object type that is not there, give 0.
  write_performance_data(
      table({process_object({instance("a", 20), instance("b", 21, R"("parent": [232, 5])"),
                             instance("c", 22, R"("parent": [232, 1])"),
                             instance("d", 23, R"("parent": [999, 0])")}),
             thread_object({70, 71, 72})}));
  // Instance numbers start at 0, so thread instance 1 is the one with id 71. Number 5 is past the
  // three threads, and no object has title 999.
  EXPECT_EQ(list_processes(),
            (std::vector<Listed>{{20, 0, "a"}, {21, 0, "b"}, {22, 71, "c"}, {23, 0, "d"}}));
}

// Records whose lengths point past the end of the block end the listing with
// the entries before them.
const std::vector<std::string> kFourInstances = {instance("one", 1), instance("two", 2),
                                                 instance("three", 3), instance("four", 4)};

// Puts the damage in the third of four instances. Two entries then mean that the third was
// rejected, three that it was listed but the way to the fourth was lost.
std::vector<std::string> with_third(const std::string &extra) {
  auto instances = kFourInstances;
  instances[2] = instance("three", 3, extra);
  return instances;
}

// A damaged block with the entries that must still come out of it, used both through the registry
// and on a guarded copy.
struct Hostile {
  const char *what;
  std::string table;
  std::vector<Listed> entries;
};

// The place of a bad length decides what is lost. In an object before the process object it hides
// that object, while the process object's own total length is not used. In the parent walk the way
// to thread instance 2 leads over a length of 3000000000, so "b" is left out rather than listed
// with parent 0.
std::vector<Hostile> hostile_tables() {
  // The wrapping case uses the largest 32-bit value: 360 + 4294967295 in 32 bits is 359, which
  // would look as if it lay inside the block.
  const std::vector<Listed> two = {{1, 0, "one"}, {2, 0, "two"}};
  const std::vector<Listed> three = {{1, 0, "one"}, {2, 0, "two"}, {3, 0, "three"}};
  // The cuts in numbers: "three" takes 12 bytes as UTF-16 with its NUL, 384 to 396, so 392 cuts
  // it. Its id is at 400 + 16 = 416, past a cut at 410. The fourth id is at 464 + 16 = 480, past a
  // cut at 470, so three entries stand.
  return {
      {"instance length", table({process_object(with_third(R"("byte_length": 4000000000)"))}), two},
      {"instance length wrapping",
       table({process_object(with_third(R"("byte_length": 4294967295)"))}), two},
      {"counter block length",
       table({process_object(with_third(R"("counter_block_length": 900000)"))}), three},
      {"name offset", table({process_object(with_third(R"("name_offset": 70000)"))}), two},
      // Instances start at 248, "three" at 360 (its name at 384, its counters
      // at 400), "four" at 424 (its counters at 464).
      {"name without its end", table({process_object(kFourInstances)}, R"("truncate": 392)"), two},
      {"cut inside the third counter block",
       table({process_object(kFourInstances)}, R"("truncate": 410)"), two},
      {"cut inside the fourth counter block",
       table({process_object(kFourInstances)}, R"("truncate": 470)"), three},
      {"more instances than the block holds",
       table({process_object(kFourInstances, R"("num_instances": 9)")}),
       {{1, 0, "one"}, {2, 0, "two"}, {3, 0, "three"}, {4, 0, "four"}}},
      // The length of the object found is not used: it stands.
      {"object length",
       table({process_object(kFourInstances, R"("total_length": 3000000000)")}),
       {{1, 0, "one"}, {2, 0, "two"}, {3, 0, "three"}, {4, 0, "four"}}},
      {"object before it",
       table({R"({"title": 232, "counters": [], "instances": [], "total_length": 123456})",
              process_object(kFourInstances)}),
       {}},
      {"more object types than the block holds",
       table({thread_object({1})}, R"("num_object_types": 40)"),
       {}},
      {"definition length",
       table({process_object(kFourInstances, R"("definition_length": 4000000000)")}),
       {}},
      {"counter definition length",
       table({R"({"title": 230, "counters": [{"title": 6, "offset": 8, "length": 2000000000},
                                              {"title": 784, "offset": 16}],
                  "instances": [{"name": "x", "values": {"784": 1}}]})"}),
       {}},
      {"more counters than the object holds",
       table({R"({"title": 230, "counters": [{"title": 6, "offset": 8}], "num_counters": 7000,
                  "instances": [{"name": "x", "values": {"6": 1}}]})"}),
       {}},
      {"counter offset",
       table({R"({"title": 230, "counters": [{"title": 784, "offset": 8,
                                               "stated_offset": 4000000000}],
                  "instances": [{"name": "x", "values": {"784": 1}}]})"}),
       {}},
      {"parent walk",
       table({process_object({instance("a", 1), instance("b", 2, R"("parent": [232, 2])")}),
              R"({"title": 232, "counters": [{"title": 784, "offset": 16}],
                  "instances": [{"name": "t", "values": {"784": 9}, "byte_length": 3000000000},
                                {"name": "u"}, {"name": "v"}]})"}),
       {{1, 0, "a"}}},
  };
}

TEST_F(ProcessListerPerformanceData, LengthsPastTheEndEndTheListing) {
  for (const auto &c : hostile_tables()) {
    write_performance_data(c.table);
    EXPECT_EQ(list_processes(), c.entries) << c.what;
  }
}

// A buffer whose last byte lies just before an inaccessible page, so that a
// read past the block's end faults even without a sanitizer.
class Guarded_Block {
public:
  explicit Guarded_Block(const std::vector<uint8_t> &bytes) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // The block's size rounded up to whole pages, plus one page as the guard. With 4096-byte pages
    // 100 bytes give 8192, and the data starts at 4096 - 100 = 3996. An empty block gets the guard
    // page alone, so even one byte read faults.
    length_ = (bytes.size() + page - 1) / page * page + page;
    void *base =
        ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(base, MAP_FAILED);
    base_ = static_cast<uint8_t *>(base);
    EXPECT_EQ(::mprotect(base_ + length_ - page, page, PROT_NONE), 0);
    // Set back from the guard page by the exact size, so the first byte past the block is the
    // first inaccessible one.
    data_ = base_ + length_ - page - bytes.size();
    if (!bytes.empty())
      std::memcpy(data_, bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  ~Guarded_Block() { ::munmap(base_, length_); }
  Guarded_Block(const Guarded_Block &) = delete;
  Guarded_Block &operator=(const Guarded_Block &) = delete;
  std::span<const uint8_t> span() const { return {data_, size_}; }

private:
  uint8_t *base_ = nullptr;
  size_t length_ = 0;
  uint8_t *data_ = nullptr;
  size_t size_ = 0;
};

// Reads the block back from the registry: the first query, without a buffer, just gives the size,
// and the second fills a buffer of that size.
std::vector<uint8_t> stored_block() {
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(HKEY_PERFORMANCE_DATA, "230 232", nullptr, nullptr, nullptr, &size),
            ERROR_SUCCESS);
  std::vector<uint8_t> bytes(size);
  EXPECT_EQ(
      RegQueryValueExA(HKEY_PERFORMANCE_DATA, "230 232", nullptr, nullptr, bytes.data(), &size),
      ERROR_SUCCESS);
  return bytes;
}

TEST_F(ProcessListerPerformanceData, NoReadPastTheEndOfTheBlock) {
  for (const auto &c : hostile_tables()) {
    write_performance_data(c.table);
    const Guarded_Block block(stored_block());
    CUL_Pointer_List<Process_Entry> entries;
    // Called directly with the title indices of "Process" and "ID Process", which leaves out the
    // registry and its larger buffer. The span ends exactly where the block does.
    list_performance_data_processes(block.span(), 230, 784, entries);
    EXPECT_EQ(take(entries), c.entries) << c.what;
  }
  // Every prefix of a sound block, down to nothing.
  write_performance_data(table({process_object(kFourInstances)}));
  const std::vector<uint8_t> whole = stored_block();
  size_t previous = 0;
  // Runs up to and including the full size, so the last round has the whole block and the count
  // after the loop must be 4.
  for (size_t length = 0; length <= whole.size(); ++length) {
    const Guarded_Block block(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
    CUL_Pointer_List<Process_Entry> entries;
    list_performance_data_processes(block.span(), 230, 784, entries);
    const size_t count = take(entries).size();
    EXPECT_GE(count, previous) << length; // a longer prefix never lists fewer
    previous = count;
  }
  EXPECT_EQ(previous, 4u);
}

} // namespace
