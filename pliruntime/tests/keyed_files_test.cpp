// Record files of the ISAM and Btrieve access methods against the stand-in
// record managers loaded by name: the calls each statement makes, the
// statuses turned into conditions, the hidden keys of CONSECUTIVE and
// RELATIVE files, and the opener's checks.
#include "orxws20.h"
#include "pli_file_builder.h"
#include "pli_files.h"
#include "pli_test_support.h"
#include "win32/time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using plitest::FileWatch;
using plitest::PliEnvironment;
using plitest::PliFile;
using plitest::ScopedEnv;
using plitest::tempPath;

constexpr uint32_t kRecord = PLI_ATTR_RECORD;
constexpr uint32_t kSequential = PLI_ATTR_RECORD | PLI_ATTR_SEQUENTIAL;
constexpr uint32_t kKeyedDirect = PLI_ATTR_RECORD | PLI_ATTR_DIRECT | PLI_ATTR_KEYED;
// The high bit goes with the statement: 0x2000 for READ, 0x200 for WRITE, 0x800 for DELETE and,
// further down, 0x400 for REWRITE. The options of the statement are added to it.
constexpr uint32_t kInto = 0x2000 | PLI_STMT_INTO;
constexpr uint32_t kKeyInto = 0x2000 | PLI_STMT_INTO | PLI_STMT_KEY;
constexpr uint32_t kWriteFrom = 0x200 | PLI_STMT_FROM;
constexpr uint32_t kDeleteKey = 0x800 | PLI_STMT_KEY;
using Codes = std::vector<int32_t>;

// The stand-in manager of one access method, already loaded by the run time.
struct Manager : plitest::FakeLibrary {
  using FakeLibrary::FakeLibrary;
  // One line for each call to the manager: the operation number and then the key, record or open
  // mode. The numbers belong to the access method, so 5 opens a file in ISAM but reads by key in
  // Btrieve.
  std::string trace() { return get<const char *(*)()>("fakeKeyedTrace")(); }
  void clear() { get<void (*)()>("fakeKeyedClear")(); }
  // Makes a coming call of this operation answer with the status. Each forced status serves one
  // call, so three calls need three of them.
  void force(int op, int16_t status) { get<void (*)(int, int16_t)>("fakeKeyedForce")(op, status); }
  std::string records(const std::string &file) {
    return get<const char *(*)(const char *)>("fakeKeyedRecords")(file.c_str());
  }
};

// The tests use 0 for CONSECUTIVE, 32 for RELATIVE and 64 for INDEXED.
PliEnvironment organization(uint8_t org) {
  PliEnvironment e;
  e.organization = org;
  return e;
}

// Removes what an earlier run left behind, so that OPEN really has to create the file.
std::string fresh(const std::string &name) {
  const std::string path = tempPath(name);
  std::remove(path.c_str());
  return path;
}

// A CONSECUTIVE file has no key of its own, but the manager needs one. The run time puts a hidden
// key of seven characters before each record, ORX0001 and upwards, and takes it off again on READ.
TEST(KeyedFiles, BtrieveConsecutiveKeysAndCalls) {
  const std::string path = fresh("btrieve_seq.dat");
  ScopedEnv dd("DD:BS", path + ",amthd(btrieve),recsize(10)");
  PliFile f("BS", kSequential, organization(0));
  FileWatch watch(f);
  EXPECT_TRUE(watch.run([&] { f.open(PLI_ATTR_OUTPUT); }).empty());
  ASSERT_NE(f.fcb(), nullptr);
  // Created after the OPEN, which has loaded the manager, and the trace still holds the calls of
  // that OPEN.
  Manager m(KEYED_BTRIEVE);
  EXPECT_EQ(m.trace(), "14 #0\n0 #0\n15\n"); // create, open, specification
  m.clear();
  EXPECT_TRUE(watch
                  .run([&] {
                    f.write("FIRST");
                    f.write("SECOND");
                    f.write("THIRD");
                  })
                  .empty());
  f.close();
  // The first statement learns the last key of the empty file.
  EXPECT_EQ(m.trace(), "13\n2 ORX0001FIRST\n2 ORX0002SECOND\n2 ORX0003THIRD\n1\n");
  EXPECT_EQ(m.records(path), "ORX0001FIRST\nORX0002SECOND\nORX0003THIRD\n");

  // Appending continues the keys; reading returns the records in order.
  m.clear();
  // The file exists now, so the create call 14 is missing from the trace. The last key found is
  // ORX0003, so the new record gets ORX0004.
  f.open(PLI_ATTR_OUTPUT);
  watch.run([&] { f.write("FOURTH"); });
  f.close();
  EXPECT_EQ(m.trace(), "0 #0\n15\n13\n13\n2 ORX0004FOURTH\n1\n");
  f.open(PLI_ATTR_INPUT);
  std::vector<std::string> got;
  EXPECT_EQ(watch.run([&] {
    // Five reads for four records: the last one raises ENDFILE, code 70, and leaves an empty
    // string.
    for (int i = 0; i < 5; ++i) {
      std::string record = f.read(10);
      // The rest of the area holds 0x7F, so the text is cut at the first one.
      got.push_back(record.substr(0, record.find('\x7F')));
    }
  }),
            (Codes{70}));
  EXPECT_EQ(got, (std::vector<std::string>{"FIRST", "SECOND", "THIRD", "FOURTH", ""}));
  f.close(true);
}

TEST(KeyedFiles, IsamConsecutiveRecordsCarryTheirKey) {
  const std::string path = fresh("isam_seq.dat");
  ScopedEnv dd("DD:IS", path + ",amthd(isam),lrecl(80)");
  PliFile f("IS", kSequential, organization(0));
  FileWatch watch(f);
  f.open(PLI_ATTR_OUTPUT);
  ASSERT_NE(f.fcb(), nullptr);
  // The record of 80 bytes and the hidden key of 7 make 87.
  EXPECT_EQ(f.fcb()->logical_length, 87);
  const std::string data(80, 'D');
  EXPECT_TRUE(watch.run([&] { f.write(data); }).empty());
  f.close(true);
  Manager m(KEYED_ISAM);
  // ISAM keys of an empty file start after 1 1 1 0.
  EXPECT_EQ(m.records(path), "ORX\\x01\\x01\\x01\\x01" + data + "\n");
}

// A region's key is its number, right-aligned in ten characters. A region without a record still
// exists in the file as a dummy, so WRITE replaces a dummy and READ treats one as missing.
TEST(KeyedFiles, RelativeRegionsAreDummiesUntilWritten) {
  const std::string path = fresh("relative.dat");
  ScopedEnv dd("DD:RL", path + ",amthd(isam),recsize(6),reccount(3)");
  PliFile f("RL", kKeyedDirect, organization(32));
  FileWatch watch(f);
  f.open(PLI_ATTR_UPDATE | PLI_ATTR_OUTPUT);
  EXPECT_EQ(f.fcb(), nullptr); // UPDATE needs the file
  EXPECT_EQ(watch.run([&] { f.open(PLI_ATTR_UPDATE); }), (Codes{84}));
  Manager m(KEYED_ISAM);
  {
    // OPEN for OUTPUT creates the file with all regions that reccount asks for.
    PliFile out("RL", kKeyedDirect, organization(32));
    out.open(PLI_ATTR_OUTPUT);
    ASSERT_NE(out.fcb(), nullptr);
    out.close(true);
  }
  // Each line has the key of ten characters, the record of six and a newline, 17 in all. That is
  // why substr(17, 17) below picks out region 2.
  EXPECT_EQ(m.records(path), "         1FF    \n         2FF    \n         3FF    \n");
  f.open(PLI_ATTR_UPDATE);
  ASSERT_NE(f.fcb(), nullptr);
  m.clear();
  // Keys are taken as numbers, so "01" means region 1. Data shorter than the record is filled up
  // with blanks.
  std::string two = "2", one = "01", data = "TWO", again = "AGAIN";
  EXPECT_EQ(watch.run([&] {
    // Each WRITE first reads the region with operation 11. The first finds the dummy and rewrites
    // it with 7; the second finds a record, raises KEY with code 52 and changes nothing.
    f.keyed(PLI_OP_WRITE, two, &data, kWriteFrom | PLI_STMT_KEYFROM);
    f.keyed(PLI_OP_WRITE, two, &again, kWriteFrom | PLI_STMT_KEYFROM);
  }),
            (Codes{52}));
  EXPECT_EQ(m.trace(), "11          2\n7          2TWO   \n23\n11          2\n");
  // ONKEY gives the region number as it is stored, not the "2" of the statement.
  EXPECT_EQ(watch.onkeys, (std::vector<std::string>{"         2"}));
  std::string into(6, '#');
  EXPECT_TRUE(watch.run([&] { f.keyed(PLI_OP_READ, two, &into, kKeyInto); }).empty());
  EXPECT_EQ(into, "TWO   ");
  // DELETE keeps the region as a dummy: a READ misses it, a WRITE fills it.
  EXPECT_EQ(watch.run([&] {
    f.keyed(PLI_OP_DELETE, two, nullptr, kDeleteKey);
    f.keyed(PLI_OP_READ, two, &into, kKeyInto);
  }),
            (Codes{51}));
  EXPECT_EQ(m.records(path).substr(17, 17), "         2FF    \n");
  EXPECT_TRUE(
      watch.run([&] { f.keyed(PLI_OP_WRITE, one, &data, kWriteFrom | PLI_STMT_KEYFROM); }).empty());
  f.close(true);

  // Sequential reads skip the dummies.
  PliFile in("RL", PLI_ATTR_RECORD | PLI_ATTR_SEQUENTIAL | PLI_ATTR_KEYED, organization(32));
  FileWatch in_watch(in);
  in.open(PLI_ATTR_INPUT);
  std::vector<std::string> keys;
  EXPECT_EQ(in_watch.run([&] {
    // Regions 2 and 3 are dummies, so the second READ already meets the end of the file. It leaves
    // both areas as they were: 10 + 6 characters of '#'.
    for (int i = 0; i < 2; ++i) {
      std::string record(6, '#'), keyto(10, '#');
      in.keyed(PLI_OP_READ, keyto, &record, kInto | PLI_STMT_KEYTO);
      keys.push_back(keyto + record);
    }
  }),
            (Codes{70}));
  EXPECT_EQ(keys, (std::vector<std::string>{"         1TWO   ", std::string(16, '#')}));
  in.close(true);
}

PliEnvironment indexed() { return organization(64); }

// Follows an INDEXED file from its sequential creation to direct updates and a reopening with
// another key length.
TEST(KeyedFiles, IndexedFilesByKey) {
  const std::string path = fresh("indexed.dat");
  Manager m(KEYED_BTRIEVE);
  {
    // The inner block ends this DD setting before the next one for the same name is made.
    ScopedEnv dd("DD:IX", path + ",amthd(btrieve),recsize(12),keylength(4),keyloc(1)");
    PliFile out("IX", PLI_ATTR_RECORD | PLI_ATTR_SEQUENTIAL | PLI_ATTR_KEYED, indexed());
    FileWatch watch(out);
    out.open(PLI_ATTR_OUTPUT);
    ASSERT_NE(out.fcb(), nullptr);
    std::string k1 = "AAAA", k2 = "CCCC", k3 = "BBBB", r1 = "AAAA-one", r2 = "CCCC-two",
                r3 = "BBBB-three";
    // SEQUENTIAL OUTPUT wants ascending keys: BBBB after CCCC raises 53, and a second CCCC raises
    // 52. Neither record is written.
    EXPECT_EQ(watch.run([&] {
      out.keyed(PLI_OP_WRITE, k1, &r1, kWriteFrom | PLI_STMT_KEYFROM);
      out.keyed(PLI_OP_WRITE, k2, &r2, kWriteFrom | PLI_STMT_KEYFROM);
      out.keyed(PLI_OP_WRITE, k3, &r3, kWriteFrom | PLI_STMT_KEYFROM);
      out.keyed(PLI_OP_WRITE, k2, &r2, kWriteFrom | PLI_STMT_KEYFROM);
    }),
              (Codes{53, 52}));
    EXPECT_EQ(watch.onkeys, (std::vector<std::string>{"BBBB", "CCCC"}));
    out.close(true);
  }
  EXPECT_EQ(m.records(path), "AAAA-one\nCCCC-two\n");
  // A variable-length Btrieve file keeps only the key's end as its record
  // length: the program gives its own.
  ScopedEnv dd("DD:IX", path + ",amthd(btrieve),recsize(12)");
  PliFile f("IX", kKeyedDirect, indexed());
  FileWatch watch(f);
  f.open(PLI_ATTR_UPDATE);
  ASSERT_NE(f.fcb(), nullptr);
  // This DD names no key length; the 4 comes from the file itself.
  EXPECT_EQ(f.fcb()->key_length, 4);
  m.clear();
  std::string c = "CCCC", a = "AAAA", z = "ZZZZ", into(12, '#'), changed = "XXXX-TWO!";
  // REWRITE and DELETE first read the record by its key, operation 5, and then change it with 3 or
  // remove it with 4. The data starts with XXXX, but CCCC-TWO! is stored, because the key in the
  // record is kept.
  EXPECT_EQ(watch.run([&] {
    f.keyed(PLI_OP_READ, c, &into, kKeyInto);
    // REWRITE keeps the key.
    f.keyed(PLI_OP_REWRITE, c, &changed, 0x400 | PLI_STMT_FROM | PLI_STMT_KEY);
    f.keyed(PLI_OP_READ, z, &into, kKeyInto);
    f.keyed(PLI_OP_DELETE, a, nullptr, kDeleteKey);
  }),
            (Codes{51}));
  // The record has 8 bytes, and the rest of the area of 12 is left as it was.
  EXPECT_EQ(into, "CCCC-two####");
  EXPECT_EQ(watch.onkeys, (std::vector<std::string>{"ZZZZ"}));
  EXPECT_EQ(m.trace(), "5 CCCC\n5 CCCC\n3 CCCC-TWO!\n5 ZZZZ\n5 AAAA\n4\n");
  EXPECT_EQ(m.records(path), "CCCC-TWO!\n");
  f.close(true);

  // A key description that differs from the file's: UNDEFINEDFILE 91.
  ScopedEnv other("DD:IX", path + ",amthd(btrieve),recsize(12),keylength(8)");
  EXPECT_EQ(watch.run([&] { f.open(PLI_ATTR_INPUT); }), (Codes{91}));
  EXPECT_EQ(f.fcb(), nullptr);
}

TEST(KeyedFiles, GenericKeysAndRepositioning) {
  const std::string path = fresh("generic.dat");
  {
    ScopedEnv dd("DD:GK", path + ",amthd(isam),recsize(8),keylength(4),keyloc(1)");
    PliFile out("GK", PLI_ATTR_RECORD | PLI_ATTR_SEQUENTIAL | PLI_ATTR_KEYED, indexed());
    out.open(PLI_ATTR_OUTPUT);
    // The keys are listed in ascending order, as SEQUENTIAL OUTPUT demands.
    for (std::string k : {"AB10", "AB20", "CD10"}) {
      std::string r = k + "data";
      out.keyed(PLI_OP_WRITE, k, &r, kWriteFrom | PLI_STMT_KEYFROM);
    }
    out.close(true);
  }
  ScopedEnv dd("DD:GK", path + ",amthd(isam)");
  PliEnvironment e = indexed();
  e.flags[1] = 0x20; // GENKEY
  PliFile f("GK", PLI_ATTR_RECORD | PLI_ATTR_SEQUENTIAL | PLI_ATTR_KEYED, e);
  FileWatch watch(f);
  f.open(PLI_ATTR_INPUT);
  ASSERT_NE(f.fcb(), nullptr);
  std::string ab = "AB", bb = "BB", into(8, '#');
  std::vector<std::string> got;
  EXPECT_EQ(watch.run([&] {
    // Two characters against a key length of 4: with GENKEY the first record whose key starts with
    // AB is read, here AB10.
    f.keyed(PLI_OP_READ, ab, &into, kKeyInto);
    got.push_back(into);
    f.keyed(PLI_OP_READ, bb, &into, kKeyInto);
    // Refilled so that a READ that stores nothing cannot pass with old data.
    into = std::string(8, '#');
    // The options lack the KEY bit, so this is a sequential READ although a string is passed. The
    // failed READ for BB has set the position, and CD10 is next.
    f.keyed(PLI_OP_READ, bb, &into, kInto);
    got.push_back(into);
  }),
            (Codes{51}));
  // The generic key reads the first AB record; BB is missing and the next
  // sequential READ continues after where it would be.
  EXPECT_EQ(got, (std::vector<std::string>{"AB10data", "CD10data"}));
  f.close(true);
}

TEST(KeyedFiles, BusyFileIsRetriedWithTheDelay) {
  const std::string path = fresh("busy.dat");
  ScopedEnv create("DD:BZ", path + ",amthd(isam),recsize(8)");
  PliFile f("BZ", kSequential, organization(0));
  FileWatch watch(f);
  // Creates the file before any status is forced, so that the later failures come only from the
  // forced ones.
  f.open(PLI_ATTR_OUTPUT);
  f.close();
  Manager m(KEYED_ISAM);
  m.clear();
  ScopedEnv dd("DD:BZ", path + ",amthd(isam),retry(3),delay(100)");
  // The clock is driven by the test and a sleep merely moves it forward, so the waits can be
  // measured exactly and take no real time.
  OrxClockDrive(TRUE);
  OrxClockSleepAdvances(TRUE);
  const DWORD start = GetTickCount();
  // One busy status for each of the three tries. With two waits of 100 between them the clock
  // moves by 200, and using up all tries gives code 97.
  for (int i = 0; i < 3; ++i)
    m.force(5, 15);
  EXPECT_EQ(watch.run([&] { f.open(PLI_ATTR_INPUT); }), (Codes{97}));
  EXPECT_EQ(GetTickCount() - start, 200u); // no wait after the last try
  EXPECT_EQ(m.trace(), "5 #2\n5 #2\n5 #2\n");
  // Another status of the last try: UNDEFINEDFILE 93 with the status.
  m.clear();
  m.force(5, 15);
  m.force(5, 15);
  // The last try fails for another reason, so the result is no longer the busy code 97, and the
  // subcode is 51.
  m.force(5, 30);
  EXPECT_EQ(watch.run([&] { f.open(PLI_ATTR_INPUT); }), (Codes{93}));
  EXPECT_EQ(watch.subcode_value, 51);
  // The clock settings are global and would change the timing of later tests.
  OrxClockSleepAdvances(FALSE);
  OrxClockDrive(FALSE);
  // The statuses were used up: the next OPEN works.
  f.open(PLI_ATTR_INPUT);
  EXPECT_NE(f.fcb(), nullptr);
  f.close(true);
}

TEST(KeyedFiles, OpenerChecks) {
  Manager isam(KEYED_ISAM);
  // One line for each check of the opener: the DD options, the organization, the declared and the
  // OPEN attributes, and the codes expected. An empty list means that the OPEN succeeds.
  struct Case {
    std::string options;
    uint8_t organization;
    uint32_t attributes;
    uint32_t open;
    Codes codes;
  } cases[] = {
      {",amthd(isam)", 0, kSequential, PLI_ATTR_INPUT, {93}},  // INPUT file missing
      {",amthd(isam)", 0, kSequential, PLI_ATTR_OUTPUT, {83}}, // no record length
      {",amthd(isam),recsize(40000)", 0, kSequential, PLI_ATTR_OUTPUT, {87}},
      {",amthd(isam),recsize(8)", 64, kSequential, PLI_ATTR_OUTPUT, {83}}, // no key length
      {",amthd(isam),recsize(8),keylength(2)", 64, kKeyedDirect, PLI_ATTR_OUTPUT, {}},
      {",amthd(btrieve),recsize(8)", 0, kKeyedDirect, PLI_ATTR_OUTPUT, {82}}, // DIRECT CONSECUTIVE
      {",amthd(isam),recsize(8)", 0, PLI_ATTR_STREAM, PLI_ATTR_OUTPUT, {82}}, // a stream file
  };
  int n = 0;
  for (const Case &c : cases) {
    // Every case gets its own path, so a file created by one case cannot change the outcome of
    // another.
    const std::string path = fresh("checks" + std::to_string(n++) + ".dat");
    ScopedEnv dd("DD:CK", path + c.options);
    PliFile f("CK", c.attributes, organization(c.organization));
    FileWatch watch(f);
    EXPECT_EQ(watch.run([&] { f.open(c.open); }), c.codes) << c.options;
    // A refused OPEN must leave no control block behind, and a successful one must have it.
    if (c.codes.empty()) {
      EXPECT_NE(f.fcb(), nullptr);
    } else {
      EXPECT_EQ(f.fcb(), nullptr) << c.options;
    }
    // Subcode 50 stands for the missing file; the failed retry above gave 51 with the same code
    // 93.
    if (c.codes == Codes{93}) {
      EXPECT_EQ(watch.subcode_value, 50);
    }
    f.close(true);
  }
}

// One status of the manager against the conditions it raises.
struct StatusCase {
  // op is the manager operation that is made to answer with status. It has to be one that the
  // chosen statement really calls: read selects a READ of K1, otherwise a new record K2 is
  // written.
  const char *library;
  const char *amthd;
  int op;
  int16_t status;
  bool read;
  Codes codes;
};

TEST(KeyedFiles, StatusesBecomeConditions) {
  // The same number can mean different things to the two managers: status 15 gives 56 with ISAM
  // but 1011 with Btrieve, as does the ISAM status 77.
  const StatusCase cases[] = {
      {KEYED_ISAM, "isam", 11, 9, true, {51}},
      {KEYED_ISAM, "isam", 11, 4, true, {51}},
      {KEYED_ISAM, "isam", 4, 5, false, {52}},
      {KEYED_ISAM, "isam", 11, 15, true, {56}},
      {KEYED_ISAM, "isam", 11, 61, true, {56}},
      {KEYED_ISAM, "isam", 11, 2, true, {1003}},
      {KEYED_ISAM, "isam", 4, 11, false, {1022}},
      {KEYED_ISAM, "isam", 4, 29, false, {23}},
      {KEYED_ISAM, "isam", 11, 10, true, {42}},
      {KEYED_ISAM, "isam", 4, 82, false, {41}},
      {KEYED_ISAM, "isam", 11, 77, true, {1011}},
      {KEYED_BTRIEVE, "btrieve", 5, 46, true, {56}},
      {KEYED_BTRIEVE, "btrieve", 2, 18, false, {1022}},
      {KEYED_BTRIEVE, "btrieve", 5, 8, true, {42}},
      {KEYED_BTRIEVE, "btrieve", 5, 15, true, {1011}},
  };
  int n = 0;
  for (const StatusCase &c : cases) {
    const std::string path = fresh("status" + std::to_string(n++) + ".dat");
    ScopedEnv dd("DD:ST", path + ",amthd(" + c.amthd + "),recsize(8),keylength(2),keyloc(1)");
    PliFile f("ST", kKeyedDirect, indexed());
    FileWatch watch(f);
    f.open(PLI_ATTR_UPDATE | PLI_ATTR_OUTPUT);
    f.open(PLI_ATTR_OUTPUT);
    ASSERT_NE(f.fcb(), nullptr);
    std::string k = "K1", r = "K1record";
    // K1 has to exist, so that the READs below can fail only through the forced status or its
    // consequences.
    f.keyed(PLI_OP_WRITE, k, &r, kWriteFrom | PLI_STMT_KEYFROM);
    f.close();
    f.open(PLI_ATTR_UPDATE);
    Manager m(c.library);
    // Forced after the setup, since the first WRITE uses the same operation and would take the
    // status away.
    m.force(c.op, c.status);
    // K2 is not in the file, so a duplicate-key condition can come only from the forced status.
    std::string into(8, '#'), k2 = "K2", r2 = "K2record";
    const std::string label = std::string(c.amthd) + " " + std::to_string(c.status);
    EXPECT_EQ(watch.run([&] {
      if (c.read)
        f.keyed(PLI_OP_READ, k, &into, kKeyInto);
      else
        f.keyed(PLI_OP_WRITE, k2, &r2, kWriteFrom | PLI_STMT_KEYFROM);
    }),
              c.codes)
        << label;
    // A transmission error of a WRITE leaves the file unusable; one of a READ does not.
    const bool unusable = c.codes == Codes{41};
    // The forced status is used up by now. A plain READ therefore succeeds, unless the failed
    // WRITE has blocked the file, which then answers 1003.
    EXPECT_EQ(watch.run([&] { f.keyed(PLI_OP_READ, k, &into, kKeyInto); }),
              unusable ? Codes{1003} : Codes{})
        << label;
    f.close(true);
    m.clear();
  }
}

} // namespace
