// The host sort entries against a stand-in interface module loaded by name:
// return codes, the exit configuration, variable records and E35.
#include "orxws20.h"
#include "pli_sort.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using plitest::PliTestFrame;

// The module stays loaded while the test holds it.
struct Module {
  // dlopen counts references and gives the same copy for a module that is already loaded, so
  // answers set through this handle are seen by a sort that loads the same module.
  void *handle = dlopen(HOST_SORT_FAKE, RTLD_NOW);
  ~Module() { dlclose(handle); }
  // The caller supplies the function type and nothing checks it against the module; an unknown
  // name gives a null pointer.
  template <class T> T get(const char *name) { return reinterpret_cast<T>(dlsym(handle, name)); }
  void reset(int32_t answer) { get<void (*)(int32_t)>("fakeHostSortReset")(answer); }
  std::string trace() { return get<const char *(*)()>("fakeHostSortTrace")(); }
};

PLI_DESCRIPTOR character(const std::string &text) {
  return plitest::stringDesc(PLI_FORM_CHAR, static_cast<uint32_t>(text.size()));
}

const std::string kSort = " SORT FIELDS=(1,4,CH,A)";

// The answer of the interface is turned into the return code: 1 becomes 0 and 16 stays 16. The
// answer 12 raises ERROR with code 9207 instead.
TEST(HostSort, StartAnswers) {
  Module m;
  ASSERT_NE(m.handle, nullptr);
  const std::string record = " RECORD TYPE=F,LENGTH=(80)";
  // Only the two statements get descriptors; the rest of the array is zero, as are the pointers of
  // the arguments left out.
  PLI_DESCRIPTOR d[8] = {character(kSort), character(record)};
  for (auto [answer, rc] : {std::pair{1, 0}, {16, 16}}) {
    m.reset(answer);
    // -1 is none of the expected codes, so a return code that was never stored is noticed.
    int32_t got = -1;
    EXPECT_EQ(plitest::errorOncode([&] {
                ORXPSRTA(kSort.data(), record.data(), nullptr, &got, nullptr, nullptr, nullptr, d);
              }),
              0);
    EXPECT_EQ(got, rc);
    EXPECT_EQ(m.trace(), "1:havlin,8," + std::to_string(kSort.size()) + "," +
                             std::to_string(record.size()) + ",0,none\n");
  }
  m.reset(12);
  int32_t got = -1;
  EXPECT_EQ(plitest::errorOncode([&] {
              ORXPSRTA(kSort.data(), record.data(), nullptr, &got, nullptr, nullptr, nullptr, d);
            }),
            9207);
}

// The exits are plain functions called through a pointer, so they share their data with the tests
// through these variables. A test sets the ones its exit uses before each sort.
std::vector<std::string> g_records;
size_t g_next = 0;
int32_t g_e35_rc = 0;
std::vector<std::string> g_seen;

// Hands out the next record as a VARYING string: two bytes of length, then the text, so "AB" is
// stored as 2 and two characters. The return code set through ORXPBRCS tells the sort what
// happened: 0 for a record, 8 for no more, in which case the result is left alone.
void e15(void *result, void *) {
  if (g_next == g_records.size()) {
    ORXPBRCS(8);
    return;
  }
  const std::string &r = g_records[g_next++];
  const auto n = static_cast<uint16_t>(r.size());
  std::memcpy(result, &n, 2);
  std::memcpy(static_cast<char *>(result) + 2, r.data(), r.size());
  ORXPBRCS(0);
}

// The record has no terminator; its length comes from the descriptor. The code in g_e35_rc decides
// whether the sort goes on.
void e35(const void *record, const PLI_DESCRIPTOR *d, void *) {
  g_seen.emplace_back(static_cast<const char *>(record), d->str.length);
  ORXPBRCS(g_e35_rc);
}

TEST(HostSort, VariableRecordsFromE15) {
  Module m;
  m.reset(0);
  g_records = {"AB", "CDEF"};
  g_next = 0;
  const std::string record = " RECORD TYPE=V,LENGTH=(80)";
  PLI_DESCRIPTOR d[9] = {character(kSort), character(record)};
  // The descriptor of the result of E15 gives its maximum length, 100, which the records of this
  // test must not exceed.
  const PLI_DESCRIPTOR result = plitest::stringDesc(PLI_FORM_CHAR_VARYING, 100);
  PLI_SORT_EXIT exit{reinterpret_cast<void *>(&e15), nullptr, {&result}};
  int32_t rc = -1;
  ORXPSRTB(kSort.data(), record.data(), nullptr, &rc, exit, nullptr, nullptr, nullptr, d);
  EXPECT_EQ(rc, 0);
  const std::string trace = m.trace();
  // The start call carries the statement length negated and the exit
  // configuration 2; each record goes with its own length.
  EXPECT_EQ(trace.substr(0, trace.find('\n')),
            "1:havlin,8,-" + std::to_string(kSort.size()) + ",26,2,none");
  char out[100];
  auto passed = m.get<size_t (*)(size_t, char *)>("fakeHostSortPassed");
  // The call copies the record and returns its length, evaluated before the string is built from
  // the buffer only if it is an argument, as here.
  EXPECT_EQ(std::string(out, passed(0, out)), "AB");
  EXPECT_EQ(std::string(out, passed(1, out)), "CDEF");
  // Without LENGTH: ERROR 9204.
  const std::string bare = " RECORD TYPE=V, ";
  PLI_DESCRIPTOR b[9] = {character(kSort), character(bare)};
  EXPECT_EQ(plitest::errorOncode([&] {
              ORXPSRTB(kSort.data(), bare.data(), nullptr, &rc, exit, nullptr, nullptr, nullptr, b);
            }),
            9204);
}

TEST(HostSort, E35GetsTheSortedRecords) {
  Module m;
  m.reset(0);
  auto to_fetch = m.get<void (*)(const char *)>("fakeHostSortToFetch");
  to_fetch("AAAA");
  to_fetch("BBBB");
  const std::string record = " RECORD TYPE=F,LENGTH=(4) ";
  PLI_DESCRIPTOR d[9] = {character(kSort), character(record)};
  PLI_SORT_EXIT exit{reinterpret_cast<void *>(&e35), nullptr, {nullptr}};
  g_seen.clear();
  g_e35_rc = 0;
  int32_t rc = -1;
  ORXPSRTC(kSort.data(), record.data(), nullptr, &rc, exit, nullptr, nullptr, nullptr, d);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"AAAA", "BBBB"}));
  // E35 returning 12 ends the sort with 16.
  m.reset(0);
  to_fetch("CCCC");
  to_fetch("DDDD");
  g_seen.clear();
  // The code is returned for the first record, so DDDD is never delivered.
  g_e35_rc = 12;
  ORXPSRTC(kSort.data(), record.data(), nullptr, &rc, exit, nullptr, nullptr, nullptr, d);
  EXPECT_EQ(rc, 16);
  EXPECT_EQ(g_seen, (std::vector<std::string>{"CCCC"}));
}

} // namespace
